#pragma once
// The handle StartCoroutine returns: names one started routine for StopCoroutine, for a
// "still running?" test, and for another routine to co_await its end.

#include <cstdint>

namespace rook::engine {

class Coroutine {
public:
    Coroutine() = default;

    // False for the empty handle of a routine that could not start.
    explicit operator bool() const noexcept { return id_ != 0; }
    uint64_t id() const noexcept { return id_; }
    // Neither finished nor stopped.
    bool running() const;

    bool operator==(const Coroutine&) const = default;

private:
    friend class RoutineScheduler;
    explicit Coroutine(uint64_t id) : id_(id) {}

    uint64_t id_ = 0;
};

}  // namespace rook::engine
