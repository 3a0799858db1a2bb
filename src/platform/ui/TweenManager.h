#pragma once
// The toolkit's running tweens, class-wide. The stage advances them once a frame; the
// restart advances them once more and then cleans them all.

#include <memory>

#include "platform/ui/GTweener.h"

namespace rook::ui {

class TweenManager {
public:
    static std::shared_ptr<GTweener> CreateTween(float start, float end, float duration);
    // One step with the engine's frame times.
    static void Update();
    static void Update(float scaledDelta, float unscaledDelta);
    // Kills every tween of `target`; `complete` moves each to its end first.
    static bool KillTweens(const void* target, bool complete = false);
    static bool IsTweening(const void* target);
    // Drops every tween without completing it.
    static void Clean();
    static int activeTweenCount();
};

}  // namespace rook::ui
