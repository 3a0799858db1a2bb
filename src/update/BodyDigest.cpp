/*
 * Computes a body's MD5 piece by piece, either on the caller's thread or on a worker fed through a
 * bounded queue. Update gathers small blocks for Hand, Work takes them out in order and digests
 * them, and Finish hands over the remainder, joins the worker and formats the result. One lock and
 * one condition variable serve both directions, while the digest context and error_ are the
 * worker's until it is joined.
 */
#include "update/BodyDigest.h"

#include <openssl/evp.h>

#include <stdexcept>
#include <utility>

namespace rook {
namespace {

// Blocks are handed over in pieces of this size: few enough to keep the lock cold, small
// enough to stay in cache between the copy and the digest.
constexpr size_t kHandOver = 1 << 20;
// At most this much waits for the hashing thread; past it the writer waits.
constexpr uint64_t kMaxQueued = uint64_t{32} << 20;

}  // namespace

struct BodyDigest::Ctx {
    EVP_MD_CTX* md = nullptr;
    ~Ctx() { EVP_MD_CTX_free(md); }
};

BodyDigest::BodyDigest(bool onOwnThread, Hashed hashed)
    : ctx_(std::make_unique<Ctx>()), hashed_(std::move(hashed)), own_(onOwnThread) {
    ctx_->md = EVP_MD_CTX_new();
    if (!ctx_->md || EVP_DigestInit_ex(ctx_->md, EVP_md5(), nullptr) != 1)
        throw std::runtime_error("MD5 is not available");
    if (own_) worker_ = std::thread([this] { Work(); });
}

BodyDigest::~BodyDigest() {
    if (worker_.joinable()) {
        {
            std::lock_guard<std::mutex> g(lock_);
            ended_ = true;
            // Blocks still waiting are dropped, so the worker completes only the one in hand.
            // Finish leaves the queue alone, and Work returns only once it is empty.
            queue_.clear();
        }
        changed_.notify_all();
        worker_.join();
    }
}

void BodyDigest::Hash(std::string_view block) {
    // After a first failure later blocks are skipped; Finish throws the stored text.
    if (error_.empty() && EVP_DigestUpdate(ctx_->md, block.data(), block.size()) != 1) error_ = "MD5 update failed";
}

void BodyDigest::Update(std::string_view block) {
    size_ += block.size();
    if (!own_) return Hash(block);
    gathering_.append(block);
    if (gathering_.size() >= kHandOver) Hand(std::exchange(gathering_, {}));
}

void BodyDigest::Hand(std::string block) {
    if (block.empty()) return;
    std::unique_lock<std::mutex> g(lock_);
    // Tested before the block is added, so the queue may pass the limit by one block: 31.5 MiB
    // waiting still admits another 1 MiB.
    changed_.wait(g, [this] { return queued_ < kMaxQueued; });
    queued_ += block.size();
    queue_.push_back(std::move(block));
    g.unlock();
    changed_.notify_all();
}

void BodyDigest::Work() {
    std::unique_lock<std::mutex> g(lock_);
    for (;;) {
        changed_.wait(g, [this] { return ended_ || !queue_.empty(); });
        if (queue_.empty()) return;
        std::string block = std::move(queue_.front());
        queue_.pop_front();
        g.unlock();
        Hash(block);
        hashedBytes_ += block.size();
        if (hashed_) hashed_(hashedBytes_);
        g.lock();
        // Subtracted only after hashing, so the block in work still counts against the limit.
        queued_ -= block.size();
        changed_.notify_all();
    }
}

std::string BodyDigest::Finish() {
    if (!hex_.empty()) return hex_;
    if (worker_.joinable()) {
        Hand(std::exchange(gathering_, {}));
        {
            std::lock_guard<std::mutex> g(lock_);
            ended_ = true;
        }
        changed_.notify_all();
        worker_.join();
    }
    if (!error_.empty()) throw std::runtime_error(error_);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned len = 0;
    if (EVP_DigestFinal_ex(ctx_->md, digest, &len) != 1) throw std::runtime_error("MD5 final failed");
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex(2 * len, '0');
    for (unsigned i = 0; i < len; ++i) {
        // High half first: 0xA7 becomes "a7".
        hex[2 * i] = kDigits[digest[i] >> 4];
        hex[2 * i + 1] = kDigits[digest[i] & 0xF];
    }
    hex_ = hex;
    return hex;
}

}  // namespace rook
