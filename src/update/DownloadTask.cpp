#include "update/DownloadTask.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>
#include <utility>

#include "platform/engine/device/AtomicFile.h"
#include "platform/engine/time/Wait.h"
#include "platform/engine/web/WebRequest.h"
#include "util/Excerpt.h"
#include "util/Log.h"
#include "util/Util/Util.h"

namespace rook {
namespace {

// fsync of `file`; why it failed, "" when it did not.
std::string Flush(const std::string& file) {
    const int err = engine::AtomicFile::Flush(file);
    return err == 0 ? "" : std::string("cannot flush to disk: ") + std::strerror(err);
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
    // No limit on the whole transfer (large files take what they take), but a host that
    // stalls or trickles mid-body fails the file, so that the next pass fetches it again.
    request->SetMinimumRate(MinimumRate, RateWindowSeconds);
    // Never more than the list names: a host that sends (or announces) more fails the file at
    // once instead of filling the disk. A cap of 0 would mean none, so a listed empty file
    // says so explicitly.
    if (RemoteFile.Size > 0) {
        request->SetMaxBodyBytes(static_cast<uint64_t>(RemoteFile.Size));
    } else {
        request->RequireEmptyBody();
    }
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
        Log::Info("UpdateRes failed: {0} err: {1}", RemoteFile.Url, Excerpt(Error));
    } else {
        // The digest and the flush run on a worker thread while the other transfers go on;
        // the result is read, logged and acted on here, on the main thread.
        auto digest = std::async(std::launch::async,
                                 [path = temp_, md5 = RemoteFile.MD5] { return DigestAndFlush(path, md5); });
        // A small file's digest is there at once; a large one's is waited for a frame at a time.
        if (digest.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready) {
            while (digest.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
                co_await engine::WaitForNextFrame();
        }
        Error = Judge(digest.get(), WriteTo, RemoteFile.MD5);
        if (Error.empty()) {
            // The file is on disk already; making the rename durable is the hot update's part
            // (it flushes the folders before it records the version).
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

DownloadTask::Digest DownloadTask::DigestAndFlush(const std::string& file, const std::string& md5) {
    Digest digest = DigestOf(file);
    if (digest.problem.empty() && digest.md5 == md5) digest.problem = Flush(file);
    return digest;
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
        // Flushes the file and its folder before it returns: the staged transfer records the
        // version right after its last file.
        engine::AtomicFile::Write(writeTo, data);
    } catch (const std::exception& e) {
        Log::Info("Write file failed: {0}, {1}", writeTo, e.what());
        return false;
    }
    return CheckFile(writeTo, md5);
}

}  // namespace rook
