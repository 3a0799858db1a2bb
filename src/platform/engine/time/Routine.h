#pragma once
// Routines: C++20 coroutines hosted by a component (Component::StartCoroutine). A routine
// suspends only on the engine's awaitables (Wait.h) or on another routine, which then runs
// nested at once and resumes the awaiting one when it ends:
//
//     Routine Main::PlayTips() {
//         co_await WaitForSeconds(2);
//         co_await Fade();            // a nested routine
//     }
//
// A member-function routine keeps `this`; a lambda routine must not capture, because the
// lambda object is gone before the routine resumes. Destroying a Routine destroys its frame
// and, through the frame's locals, every nested routine it is waiting for.

#include <concepts>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <type_traits>
#include <utility>

namespace rook::engine {

class Wait;
class Coroutine;
class WaitForCoroutine;

// Where a running chain of routines stands: its innermost suspended frame and what it waits
// for. The scheduler owns one per started routine; every frame of the chain points to it.
struct RoutineContext {
    std::coroutine_handle<> leaf;
    Wait* wait = nullptr;
    int frame = 0;      // Time::frameCount() when the wait began
    uint64_t pass = 0;  // RoutineScheduler::pass() when the wait began
};

class [[nodiscard]] Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle finished) const noexcept;
        void await_resume() const noexcept {}
    };

    struct NestedAwaiter {
        Routine& child;
        bool await_ready() const noexcept { return !child.handle_ || child.handle_.done(); }
        std::coroutine_handle<> await_suspend(Handle parent) const noexcept;
        // Passes on an exception that ended the nested routine.
        void await_resume() const;
    };

    struct promise_type {
        Routine get_return_object() noexcept { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() const noexcept { return {}; }
        FinalAwaiter final_suspend() const noexcept { return {}; }
        void return_void() const noexcept {}
        void unhandled_exception() noexcept { exception = std::current_exception(); }

        // Only the engine's awaitables: anything else would suspend with nobody to resume it.
        template <class W>
            requires std::derived_from<std::remove_cvref_t<W>, Wait>
        W&& await_transform(W&& wait) const noexcept {
            return std::forward<W>(wait);
        }
        NestedAwaiter await_transform(Routine&& child) const noexcept { return {child}; }
        NestedAwaiter await_transform(Routine& child) const noexcept { return {child}; }
        // Waits for a routine started elsewhere to end.
        WaitForCoroutine await_transform(const Coroutine& started) const;

        RoutineContext* context = nullptr;
        std::coroutine_handle<> continuation;
        std::exception_ptr exception;
    };

    Routine() noexcept = default;
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept;
    ~Routine();

    bool valid() const noexcept { return static_cast<bool>(handle_); }
    bool done() const noexcept { return handle_ && handle_.done(); }

private:
    friend class RoutineScheduler;
    explicit Routine(Handle handle) noexcept : handle_(handle) {}

    Handle handle_;
};

}  // namespace rook::engine
