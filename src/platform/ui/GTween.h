#pragma once
// The toolkit's tween facade, as scripts reach it: start a value tween, kill or ask about the
// tweens of a target, clean all.

#include <memory>

#include "platform/ui/GTweener.h"

namespace rook::ui {

class GTween {
public:
    static std::shared_ptr<GTweener> To(float start, float end, float duration);
    static void Kill(const void* target, bool complete = false);
    static bool IsTweening(const void* target);
    static void Clean();
};

}  // namespace rook::ui
