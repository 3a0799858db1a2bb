#include "update/DownloadTask.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <utility>

#include "platform/engine/AtomicFile.h"
#include "platform/engine/Wait.h"
#include "platform/engine/WebRequest.h"
#include "util/Log.h"
#include "util/Util.h"

namespace rook {
namespace {

// So that a power cut after the rename cannot leave an empty file under the target's name.
void FlushToDisk(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

DownloadTask::DownloadTask(FileVersion remoteFile, std::string writeTo)
    : RemoteFile(std::move(remoteFile)), WriteTo(std::move(writeTo)), temp_(WriteTo + std::string(TempSuffix)) {}

DownloadTask::~DownloadTask() {
    std::error_code ignored;
    std::filesystem::remove(temp_, ignored);
}

engine::Routine DownloadTask::Start(ProgressCallback progress) {
    const auto keep = weak_from_this().lock();
    auto report = [&progress](int64_t increment) {
        if (progress) progress(increment);
    };
    auto request = engine::WebRequest::Get(RemoteFile.Url);
    request->SetDownloadFile(temp_);
    request->SendWebRequest();
    int64_t lastReported = 0;
    while (!request->isDone()) {
        const float fraction = request->downloadProgress();
        if (fraction > 0) {
            DownloadedSize = static_cast<int64_t>(static_cast<double>(RemoteFile.Size) * fraction);
            if (DownloadedSize - lastReported > 0) {
                report(DownloadedSize - lastReported);
                lastReported = DownloadedSize;
            }
        }
        co_await engine::WaitForNextFrame();
    }
    Log::Info("download Task downloadFile: {0} ", RemoteFile.Url);
    report(RemoteFile.Size - DownloadedSize);
    DownloadedSize = RemoteFile.Size;

    if (request->result() != engine::WebRequest::Result::Success) {
        Error = request->error();
        Log::Info("UpdateRes failed: {0} err: {1}", RemoteFile.Url, Error);
    } else if (!Verify(temp_, WriteTo, RemoteFile.MD5)) {
        std::error_code ec;
        Error = std::filesystem::exists(temp_, ec) ? "md5 not match" : "file not found";
    } else {
        FlushToDisk(temp_);
        std::error_code ec;
        std::filesystem::rename(temp_, WriteTo, ec);
        if (ec) {
            Error = "cannot move the download into place: " + ec.message();
            Log::Info("Write file failed: {0}, {1}", WriteTo, Error);
        } else {
            Success = true;
        }
    }
    std::error_code ignored;
    if (!Success) std::filesystem::remove(temp_, ignored);
}

bool DownloadTask::Verify(const std::string& file, const std::string& shown, const std::string& md5) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        Log::Info("Write file failed: {0}, file not found", shown);
        return false;
    }
    std::string digest;
    try {
        digest = Util::md5file(file);
    } catch (const FileError& e) {
        Log::Info("Write file failed: {0}, {1}", shown, e.what());
        return false;
    }
    if (digest != md5) {
        Log::Info("Write file failed: {0}, md5 not match", shown);
        return false;
    }
    return true;
}

bool DownloadTask::CheckFile(const std::string& writeTo, const std::string& md5) { return Verify(writeTo, writeTo, md5); }

bool DownloadTask::WriteFile(const std::string& writeTo, std::string_view data, const std::string& md5) {
    // Checked before writing, so a damaged copy never replaces a good file.
    if (Util::MD5ForBytes(data) != md5) {
        Log::Info("Write file failed: {0}, md5 not match", writeTo);
        return false;
    }
    try {
        engine::AtomicFile::Write(writeTo, data);
    } catch (const std::exception& e) {
        Log::Info("Write file failed: {0}, {1}", writeTo, e.what());
        return false;
    }
    return CheckFile(writeTo, md5);
}

}  // namespace rook
