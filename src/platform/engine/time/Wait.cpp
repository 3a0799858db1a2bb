/*
 * Connects co_await to the scheduler. Suspending on a Wait lets it set its start point through
 * Begin and then records it in the routine's context, where RunPass finds it and polls Ready. The
 * timed waits compare a clock with a deadline, and the coroutine wait asks the scheduler whether
 * an id is still running.
 */
#include "platform/engine/time/Wait.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/engine/time/RoutineScheduler.h"
#include "platform/engine/time/Time.h"

namespace rook::engine {
namespace {

// Sums of frame steps drift below round values; a deadline forgives that much.
constexpr double kEpsilon = 1e-9;

// Negative, NaN and infinite durations all become 0, so an infinite wait ends at its first poll.
double NonNegative(double seconds) { return std::isfinite(seconds) && seconds > 0 ? seconds : 0.0; }

// An empty predicate fails here, where the wait is built, and not later during a pass.
std::function<bool()> Required(std::function<bool()> predicate, const char* what) {
    if (!predicate) throw std::invalid_argument(std::string(what) + ": the predicate is empty");
    return predicate;
}

}  // namespace

void Wait::await_suspend(Routine::Handle routine) {
    RoutineContext* context = routine.promise().context;
    if (!context) throw std::logic_error("a routine can only wait when started with StartCoroutine");
    Begin();
    // In nested routines this is the innermost frame, so the next Resume continues here and not at
    // the root.
    context->leaf = routine;
    context->wait = this;
    // These stamps keep RunPass from polling the wait in the same frame or pass in which it began.
    context->frame = Time::frameCount();
    context->pass = RoutineScheduler::pass();
}

WaitForSeconds::WaitForSeconds(double seconds) : seconds_(NonNegative(seconds)) {}
// Set at each await rather than in the constructor, so one object can be awaited repeatedly.
void WaitForSeconds::Begin() { deadline_ = Time::timeAsDouble() + seconds_; }
bool WaitForSeconds::Ready() { return Time::timeAsDouble() + kEpsilon >= deadline_; }

WaitForSecondsRealtime::WaitForSecondsRealtime(double seconds) : seconds_(NonNegative(seconds)) {}
void WaitForSecondsRealtime::Begin() { deadline_ = Time::realtimeSinceStartupAsDouble() + seconds_; }
bool WaitForSecondsRealtime::Ready() { return Time::realtimeSinceStartupAsDouble() + kEpsilon >= deadline_; }

WaitUntil::WaitUntil(std::function<bool()> predicate) : predicate_(Required(std::move(predicate), "WaitUntil")) {}
WaitWhile::WaitWhile(std::function<bool()> predicate) : predicate_(Required(std::move(predicate), "WaitWhile")) {}

// A routine that has already ended, or an id of 0, does not suspend the waiter at all.
bool WaitForCoroutine::await_ready() const { return !RoutineScheduler::IsRunning(id_); }
bool WaitForCoroutine::Ready() { return !RoutineScheduler::IsRunning(id_); }

}  // namespace rook::engine
