/*
 * Passes each call on to the static functions of TweenManager with its arguments unchanged, so
 * this class holds no tweens or other state itself.
 */
#include "platform/ui/GTween.h"

#include "platform/ui/TweenManager.h"

namespace rook::ui {

std::shared_ptr<GTweener> GTween::To(float start, float end, float duration) {
    return TweenManager::CreateTween(start, end, duration);
}

void GTween::Kill(const void* target, bool complete) { TweenManager::KillTweens(target, complete); }

bool GTween::IsTweening(const void* target) { return TweenManager::IsTweening(target); }

void GTween::Clean() { TweenManager::Clean(); }

}  // namespace rook::ui
