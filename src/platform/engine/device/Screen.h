#pragma once
// The device screen: size in pixels, the safe area, and whether it may sleep.

#include "platform/engine/math/Rect.h"

namespace rook::engine {

class Screen {
public:
    // Screen.sleepTimeout values of such engines.
    static constexpr int NeverSleep = -1;
    static constexpr int SystemSetting = -2;

    static int width();
    static int height();
    // A phone held upright by default: 1080 x 1920, safe area the whole screen.
    static void SetResolution(int width, int height);
    static Rect safeArea();
    static void SetSafeArea(Rect area);
    static int sleepTimeout();
    static void SetSleepTimeout(int value);
    static float dpi();
};

}  // namespace rook::engine
