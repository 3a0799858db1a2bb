/*
 * Passes control between nested routines by returning the handle to resume next, the child's when
 * it is awaited and the parent's when the child ends, while the chain's shared context follows the
 * innermost frame.
 */
#include "platform/engine/time/Routine.h"

#include "platform/engine/time/Coroutine.h"
#include "platform/engine/time/Wait.h"

namespace rook::engine {

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle finished) const noexcept {
    promise_type& p = finished.promise();
    // An outermost routine has no parent, so control goes back to whoever resumed it.
    if (!p.continuation) return std::noop_coroutine();
    if (p.context) p.context->leaf = p.continuation;
    return p.continuation;
}

std::coroutine_handle<> Routine::NestedAwaiter::await_suspend(Handle parent) const noexcept {
    promise_type& p = child.handle_.promise();
    p.continuation = parent;
    p.context = parent.promise().context;
    if (p.context) {
        p.context->leaf = child.handle_;
        // The parent's last wait is over and must not hold up the child.
        p.context->wait = nullptr;
    }
    return child.handle_;
}

void Routine::NestedAwaiter::await_resume() const {
    // The child's frame still exists here, so its stored exception can be rethrown inside the
    // parent.
    if (child.handle_ && child.handle_.promise().exception) std::rethrow_exception(child.handle_.promise().exception);
}

WaitForCoroutine Routine::promise_type::await_transform(const Coroutine& started) const {
    return WaitForCoroutine(started.id());
}

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        // Both handles are updated before the old frame is destroyed, so destructors of its locals
        // never meet a half-moved Routine.
        Handle old = std::exchange(handle_, std::exchange(other.handle_, {}));
        if (old) old.destroy();
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

}  // namespace rook::engine
