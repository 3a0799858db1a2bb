/*
 * Runs one value tween on its own clock, which counts the delay as well as the duration. Advance
 * adds a frame's time, and once the delay is over sets the value and reports it; Finish, reached
 * from Advance or Kill, sets the exact end value and calls the update callback before the
 * completion one.
 */
#include "platform/ui/GTweener.h"

#include <algorithm>
#include <cmath>

namespace rook::ui {

GTweener::GTweener(float start, float end, float duration)
    : start_(start), end_(end), duration_(std::isfinite(duration) ? std::max(0.0f, duration) : 0.0f), value_(start) {}

GTweener& GTweener::SetDelay(float seconds) {
    delay_ = std::isfinite(seconds) ? std::max(0.0f, seconds) : 0.0f;
    return *this;
}

GTweener& GTweener::SetTarget(const void* target) {
    target_ = target;
    return *this;
}

GTweener& GTweener::SetIgnoreEngineTimeScale(bool ignore) {
    ignoreTimeScale_ = ignore;
    return *this;
}

GTweener& GTweener::OnUpdate(std::function<void(GTweener&)> callback) {
    onUpdate_ = std::move(callback);
    return *this;
}

GTweener& GTweener::OnComplete(std::function<void(GTweener&)> callback) {
    onComplete_ = std::move(callback);
    return *this;
}

float GTweener::elapsedTime() const { return std::clamp(clock_ - delay_, 0.0f, duration_); }

void GTweener::Kill(bool complete) {
    if (killed_) return;
    if (complete && !completed_) {
        clock_ = delay_ + duration_;
        Finish();
    }
    killed_ = true;
}

void GTweener::Advance(float scaledDelta, float unscaledDelta) {
    if (killed_ || completed_) return;
    float dt = ignoreTimeScale_ ? unscaledDelta : scaledDelta;
    // A zero or negative step is ignored, except that a tween of no duration whose delay is over
    // still finishes.
    if (!(dt > 0) && !(duration_ == 0 && clock_ >= delay_)) return;
    clock_ += std::max(0.0f, dt);
    if (clock_ < delay_) return;
    if (clock_ >= delay_ + duration_) {
        Finish();
        return;
    }
    value_ = start_ + (end_ - start_) * (elapsedTime() / duration_);
    if (onUpdate_) onUpdate_(*this);
}

void GTweener::Finish() {
    // Set before the callbacks run, so one that calls Kill(true) does not finish the tween twice.
    completed_ = true;
    value_ = end_;
    if (onUpdate_) onUpdate_(*this);
    if (onComplete_) onComplete_(*this);
}

}  // namespace rook::ui
