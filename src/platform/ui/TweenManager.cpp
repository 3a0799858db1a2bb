#include "platform/ui/TweenManager.h"

#include <algorithm>
#include <vector>

#include "platform/engine/time/Time.h"

namespace rook::ui {
namespace {

std::vector<std::shared_ptr<GTweener>>& Tweens() {
    static std::vector<std::shared_ptr<GTweener>> tweens;
    return tweens;
}

void DropFinished() {
    std::erase_if(Tweens(), [](const auto& t) { return t->killed() || t->completed(); });
}

}  // namespace

std::shared_ptr<GTweener> TweenManager::CreateTween(float start, float end, float duration) {
    auto tween = std::make_shared<GTweener>(start, end, duration);
    Tweens().push_back(tween);
    return tween;
}

void TweenManager::Update() { Update(engine::Time::deltaTime(), engine::Time::unscaledDeltaTime()); }

void TweenManager::Update(float scaledDelta, float unscaledDelta) {
    // Callbacks may start or kill tweens: tweens started now wait for the next step.
    auto snapshot = Tweens();
    for (const auto& tween : snapshot) tween->Advance(scaledDelta, unscaledDelta);
    DropFinished();
}

bool TweenManager::KillTweens(const void* target, bool complete) {
    if (target == nullptr) return false;
    bool any = false;
    auto snapshot = Tweens();
    for (const auto& tween : snapshot) {
        if (tween->target() == target && !tween->killed()) {
            tween->Kill(complete);
            any = true;
        }
    }
    DropFinished();
    return any;
}

bool TweenManager::IsTweening(const void* target) {
    return target != nullptr && std::any_of(Tweens().begin(), Tweens().end(), [target](const auto& t) {
               return t->target() == target && !t->killed() && !t->completed();
           });
}

void TweenManager::Clean() {
    auto dropped = std::move(Tweens());
    Tweens().clear();
    for (const auto& tween : dropped) tween->Kill(false);
}

int TweenManager::activeTweenCount() {
    return static_cast<int>(std::count_if(Tweens().begin(), Tweens().end(),
                                          [](const auto& t) { return !t->killed() && !t->completed(); }));
}

}  // namespace rook::ui
