#include "update/DownloadTask.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>
#include <utility>

#include "platform/engine/device/AtomicFile.h"
#include "platform/engine/time/IoActivity.h"
#include "platform/engine/time/Wait.h"
#include "platform/engine/web/WebRequest.h"
#include "update/BodyDigest.h"
#include "util/Excerpt.h"
#include "util/Log.h"
#include "util/Util/Util.h"

namespace rook {
namespace {

// Starts the disk writes of a large body while it arrives, a little behind the digest (which
// is behind the writer), so that the flush before the rename waits for the last megabytes
// only, not for a whole file's dirty pages. Runs on the digest's thread; a failure costs only
// the head start.
class WriteBehind {
public:
    explicit WriteBehind(std::string file) : file_(std::move(file)) {}
    WriteBehind(const WriteBehind&) = delete;
    WriteBehind& operator=(const WriteBehind&) = delete;
    ~WriteBehind() {
        if (fd_ >= 0) ::close(fd_);
    }

    void Hashed(uint64_t bytes) {
        constexpr uint64_t kLag = uint64_t{4} << 20;   // the writer's pending block and more
        constexpr uint64_t kStep = uint64_t{8} << 20;  // written back at a time
        if (bytes < started_ + kLag + kStep) return;
        if (fd_ < 0) fd_ = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0) return;
        const uint64_t end = bytes - kLag;
        ::sync_file_range(fd_, static_cast<off_t>(started_), static_cast<off_t>(end - started_), SYNC_FILE_RANGE_WRITE);
        started_ = end;
    }

private:
    std::string file_;
    int fd_ = -1;
    uint64_t started_ = 0;
};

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
    // Every transfer writes its temporary file from the first byte (a partial file of a stopped
    // run is never appended to), so a digest that starts empty covers the whole file.
    request->SetDownloadFile(temp_);
    const bool large = RemoteFile.Size >= BodyDigest::OwnThreadFrom;
    auto behind = large ? std::make_shared<WriteBehind>(temp_) : nullptr;
    auto digest = std::make_shared<BodyDigest>(
        large, behind ? BodyDigest::Hashed([behind](uint64_t bytes) { behind->Hashed(bytes); }) : BodyDigest::Hashed());
    request->SetBodyObserver([digest](std::string_view block) { digest->Update(block); });
    // The check of a body that arrived whole (its last digest blocks and, once the digest
    // matches, the flush) starts on a worker thread the moment the transfer ends, in the idle
    // time between frames, so a small file is checked by the time this routine looks again.
    auto checked = std::make_shared<std::future<Digest>>();
    auto check = [checked, digest, path = temp_, md5 = RemoteFile.MD5] {
        // In flight until checked: a fast run's clock keeps real pace while the file is
        // finished, and the frame loop wakes the moment it is.
        engine::IoActivity::Begin();
        try {
            *checked = std::async(std::launch::async, [digest, path, md5] {
                struct Ended {
                    ~Ended() { engine::IoActivity::End(); }
                } ended;
                return FinishAndFlush(*digest, path, md5);
            });
        } catch (...) {
            engine::IoActivity::End();
            throw;
        }
    };
    request->SetDoneObserver([check](engine::WebRequest::Result result) {
        if (result == engine::WebRequest::Result::Success) check();
    });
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
        // The body was hashed as it arrived; the check runs on its worker while the other
        // transfers go on, and its result is read, logged and acted on here, on the main thread.
        if (!checked->valid()) check();
        while (checked->wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            co_await engine::WaitForNextFrame();
        Error = Judge(checked->get(), WriteTo, RemoteFile.MD5);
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

DownloadTask::Digest DownloadTask::FinishAndFlush(BodyDigest& body, const std::string& file, const std::string& md5) {
    // The file is complete: a large one's flush (a good part of a second for a gigabyte) runs
    // beside the digest's last blocks, and is of use only once the digest matches.
    std::future<std::string> flushed;
    if (body.size() >= static_cast<uint64_t>(BodyDigest::OwnThreadFrom))
        flushed = std::async(std::launch::async, [&file] { return Flush(file); });
    Digest digest;
    try {
        digest.md5 = body.Finish();
    } catch (const std::exception& e) {
        return {"", e.what()};
    }
    // The digest covers the bytes written; the file must hold those and no others.
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) return {"", "file not found"};
    if (size != body.size()) {
        return {"", "the file holds " + std::to_string(size) + " bytes, " + std::to_string(body.size()) +
                        " were written"};
    }
    if (digest.md5 == md5) digest.problem = flushed.valid() ? flushed.get() : Flush(file);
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
