#pragma once
// A transition: timed steps on a component and its children, played by one toolkit tween over
// the whole timeline. Like the tween, it runs on unscaled time unless told to follow the
// engine's time scale.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/PackageItem.h"

namespace rook::ui {

class GComponent;
class GObject;
class GTweener;

class Transition {
public:
    Transition(GComponent& owner, TransitionDesc desc);
    ~Transition();
    Transition(const Transition&) = delete;
    Transition& operator=(const Transition&) = delete;

    const std::string& name() const { return desc_.name; }
    // The end of the last step, in seconds.
    float totalDuration() const { return length_; }
    bool playing() const;
    bool ignoreEngineTimeScale() const { return ignoreTimeScale_; }
    // Takes effect from the next Play.
    void SetIgnoreEngineTimeScale(bool ignore) { ignoreTimeScale_ = ignore; }

    // Starts from the beginning (a playing transition restarts); `onComplete` runs when the
    // last step has been applied.
    void Play(std::function<void()> onComplete = {});
    // `setToComplete` applies every step's final value; `processCallback` runs the completion.
    void Stop(bool setToComplete = true, bool processCallback = false);

private:
    struct StepState {
        bool started = false;
        bool done = false;
        float from = 0;
    };
    void ApplyUntil(float elapsed);
    std::shared_ptr<GObject> Target(const TransitionStepDesc& step) const;
    void Complete();

    GComponent& owner_;
    TransitionDesc desc_;
    std::vector<StepState> states_;
    float length_ = 0;
    bool ignoreTimeScale_ = true;
    std::shared_ptr<GTweener> tweener_;
    std::function<void()> onComplete_;
};

}  // namespace rook::ui
