#pragma once
// What a routine can wait for. Each wait is polled once per frame at its phase: `Frame` waits
// after Update (from the frame after the wait began), `EndOfFrame` waits after LateUpdate
// (from the first end-of-frame pass after the wait began).
//
// A custom awaitable derives from Wait and answers Ready(); it may hide await_ready (to skip
// the wait when already satisfied) and await_resume (to hand back a value):
//
//     class WaitForRequest : public Wait {
//     public:
//         explicit WaitForRequest(std::shared_ptr<Request> r) : request_(std::move(r)) {}
//         bool await_ready() const { return request_->isDone(); }
//         bool Ready() override { return request_->isDone(); }
//     private:
//         std::shared_ptr<Request> request_;
//     };

#include <cstdint>
#include <functional>

#include "platform/engine/time/Routine.h"

namespace rook::engine {

class Wait {
public:
    enum class Phase { Frame, EndOfFrame };

    virtual ~Wait() = default;

    Phase phase() const noexcept { return phase_; }
    virtual bool Ready() = 0;

    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle routine);
    void await_resume() const noexcept {}

protected:
    explicit Wait(Phase phase = Phase::Frame) : phase_(phase) {}
    Wait(const Wait&) = default;
    Wait& operator=(const Wait&) = default;

    // Called as a routine starts waiting; deadlines are measured from here, so one wait
    // object can be awaited again.
    virtual void Begin() {}

private:
    Phase phase_;
};

// Resumes in the next frame, after Update.
class WaitForNextFrame final : public Wait {
public:
    bool Ready() override { return true; }
};

// Resumes after LateUpdate of the current frame (the next one when already past it).
class WaitForEndOfFrame final : public Wait {
public:
    WaitForEndOfFrame() : Wait(Phase::EndOfFrame) {}
    bool Ready() override { return true; }
};

// Game-time seconds: follows the time scale, so it never ends while the scale is 0.
class WaitForSeconds final : public Wait {
public:
    explicit WaitForSeconds(double seconds);
    bool Ready() override;

private:
    void Begin() override;
    double seconds_;
    double deadline_ = 0;
};

// Real seconds (the clock's reading; virtual seconds under the virtual clock).
class WaitForSecondsRealtime final : public Wait {
public:
    explicit WaitForSecondsRealtime(double seconds);
    bool Ready() override;

private:
    void Begin() override;
    double seconds_;
    double deadline_ = 0;
};

// Polled once per frame; does not wait at all when already true.
class WaitUntil : public Wait {
public:
    explicit WaitUntil(std::function<bool()> predicate);
    bool await_ready() const { return predicate_(); }
    bool Ready() override { return predicate_(); }

private:
    std::function<bool()> predicate_;
};

class WaitWhile : public Wait {
public:
    explicit WaitWhile(std::function<bool()> predicate);
    bool await_ready() const { return !predicate_(); }
    bool Ready() override { return !predicate_(); }

private:
    std::function<bool()> predicate_;
};

// The end of a routine started with StartCoroutine (co_await on its Coroutine handle).
class WaitForCoroutine final : public Wait {
public:
    explicit WaitForCoroutine(uint64_t id) : id_(id) {}
    bool await_ready() const;
    bool Ready() override;

private:
    uint64_t id_;
};

}  // namespace rook::engine
