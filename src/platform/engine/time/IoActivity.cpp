#include "platform/engine/time/IoActivity.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace rook::engine {
namespace {

// Constant-initialised: flags of other statics may end operations while the process exits.
constinit std::atomic<int> gPending{0};
std::atomic<int>& Pending() { return gPending; }

// Never closed: threads may still signal it while the process ends.
int WakeFd() {
    static const int fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    return fd;
}

}  // namespace

void IoActivity::Begin() { ++Pending(); }

void IoActivity::End() {
    --Pending();
    Wake();
}

void IoActivity::Wake() {
    const int fd = WakeFd();
    if (fd < 0) return;
    const uint64_t one = 1;
    // A full counter already wakes the loop; nothing is lost by a failed write.
    [[maybe_unused]] const ssize_t n = ::write(fd, &one, sizeof one);
}

int IoActivity::pending() { return Pending(); }

int IoActivity::fd() { return WakeFd(); }

void IoActivity::Drain() {
    const int fd = WakeFd();
    if (fd < 0) return;
    uint64_t count = 0;
    [[maybe_unused]] const ssize_t n = ::read(fd, &count, sizeof count);
}

}  // namespace rook::engine
