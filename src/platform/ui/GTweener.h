#pragma once
// One running tween of the toolkit: a value moving from start to end over a duration after
// a delay. By default it runs on unscaled time; SetIgnoreEngineTimeScale(false) makes it
// follow the engine's time scale, so it stands still while the game is held at scale 0.

#include <functional>

namespace rook::ui {

class GTweener {
public:
    GTweener(float start, float end, float duration);

    GTweener& SetDelay(float seconds);
    GTweener& SetTarget(const void* target);
    GTweener& SetIgnoreEngineTimeScale(bool ignore);
    GTweener& OnUpdate(std::function<void(GTweener&)> callback);
    GTweener& OnComplete(std::function<void(GTweener&)> callback);

    float startValue() const { return start_; }
    float endValue() const { return end_; }
    float value() const { return value_; }
    float duration() const { return duration_; }
    float delay() const { return delay_; }
    // Seconds since the delay ended, at most the duration.
    float elapsedTime() const;
    const void* target() const { return target_; }
    bool ignoreEngineTimeScale() const { return ignoreTimeScale_; }
    bool completed() const { return completed_; }
    bool killed() const { return killed_; }

    // Stops the tween; `complete` first moves it to its end and runs the completion.
    void Kill(bool complete = false);

    // Advances by `scaledDelta` or `unscaledDelta` as the tween follows the time scale.
    void Advance(float scaledDelta, float unscaledDelta);

private:
    void Finish();

    float start_, end_, duration_, delay_ = 0, clock_ = 0, value_;
    const void* target_ = nullptr;
    bool ignoreTimeScale_ = true;
    bool completed_ = false, killed_ = false;
    std::function<void(GTweener&)> onUpdate_, onComplete_;
};

}  // namespace rook::ui
