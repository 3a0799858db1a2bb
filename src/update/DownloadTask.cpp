#include "update/DownloadTask.h"

#include <chrono>
#include <filesystem>
#include <future>
#include <utility>

#include "platform/engine/AtomicFile.h"
#include "platform/engine/Wait.h"
#include "platform/engine/WebRequest.h"
#include "util/Log.h"
#include "util/Util.h"

namespace rook {
namespace {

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
    // No limit on the whole transfer (large files take what they take), but a host that
    // stops sending mid-body fails the file, so that the next pass fetches it again.
    request->SetStallTimeout(StallSeconds);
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
    } else {
        // The digest is taken on a worker thread while the other transfers go on; the result
        // is read, logged and acted on here, on the main thread.
        auto digest = std::async(std::launch::async, [path = temp_] { return DigestOf(path); });
        // A small file's digest is there at once; a large one's is waited for a frame at a time.
        if (digest.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready) {
            while (digest.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
                co_await engine::WaitForNextFrame();
        }
        Error = Judge(digest.get(), WriteTo, RemoteFile.MD5);
        if (Error.empty()) {
            // Not flushed here: the hot update flushes the file system once before it records
            // the version, and every later check compares digests anyway.
            std::error_code ec;
            std::filesystem::rename(temp_, WriteTo, ec);
            if (ec) {
                Error = "cannot move the download into place: " + ec.message();
                Log::Info("Write file failed: {0}, {1}", WriteTo, Error);
            } else {
                Success = true;
            }
        }
    }
    std::error_code ignored;
    if (!Success) std::filesystem::remove(temp_, ignored);
}

DownloadTask::Digest DownloadTask::DigestOf(const std::string& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return {"", "file not found"};
    try {
        return {Util::md5file(file), ""};
    } catch (const std::exception& e) {
        return {"", e.what()};
    }
}

std::string DownloadTask::Judge(const Digest& digest, const std::string& shown, const std::string& md5) {
    const std::string problem = !digest.problem.empty() ? digest.problem : digest.md5 != md5 ? "md5 not match" : "";
    if (!problem.empty()) Log::Info("Write file failed: {0}, {1}", shown, problem);
    return problem;
}

bool DownloadTask::CheckFile(const std::string& writeTo, const std::string& md5) {
    return Judge(DigestOf(writeTo), writeTo, md5).empty();
}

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
