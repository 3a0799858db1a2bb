#pragma once
// The MD5 of a download's body, taken as the body is written, so that a finished file is
// hashed once, while it arrives, and never read back. A large body is hashed on a thread of
// its own: the thread that receives and writes the body only copies each block, and hashing
// goes on beside the disk writes instead of after them. A small body is hashed where it is
// written, which costs less than handing it over.
//
// Not for scripts: a step of DownloadTask.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace rook {

class BodyDigest {
public:
    // Bodies from this size on are hashed on a thread of their own.
    static constexpr int64_t OwnThreadFrom = int64_t{1} << 20;

    // Told on the hashing thread of its own, after each block, how many bytes are hashed so
    // far (the writer took them some time before).
    using Hashed = std::function<void(uint64_t bytes)>;

    explicit BodyDigest(bool onOwnThread, Hashed hashed = {});
    BodyDigest(const BodyDigest&) = delete;
    BodyDigest& operator=(const BodyDigest&) = delete;
    ~BodyDigest();

    // The next block of the body; from one thread at a time. Waits while the hashing thread is
    // far behind, so a fast network cannot fill the memory.
    void Update(std::string_view block);
    // After the last Update, on any thread: waits until every block is hashed and answers 32
    // lower-case hexadecimal digits (the same at a second call). Throws std::runtime_error
    // when the digest failed.
    std::string Finish();
    // The bytes taken so far (all of them once Finish has answered).
    uint64_t size() const { return size_; }

private:
    struct Ctx;
    void Hash(std::string_view block);
    void Hand(std::string block);
    void Work();

    std::unique_ptr<Ctx> ctx_;
    uint64_t size_ = 0;
    std::string error_;
    std::string hex_;  // once finished
    Hashed hashed_;
    uint64_t hashedBytes_ = 0;  // the hashing thread's count
    // The hashing thread's side.
    bool own_ = false;
    std::string gathering_;  // small blocks gathered into one hand-over
    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<std::string> queue_;
    uint64_t queued_ = 0;
    bool ended_ = false;
    std::thread worker_;
};

}  // namespace rook
