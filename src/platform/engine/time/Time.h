#pragma once
// Frame time as scripts read it. Game time (`time`, `deltaTime`) follows `timeScale`; unscaled
// time does not; `realtimeSinceStartup` is the clock's reading (in virtual mode it advances by
// the virtual step, so real-time waits are deterministic too). The engine advances it once per
// frame; readers see the values of the current frame.

#include "platform/engine/time/Clock.h"

namespace rook::engine {

class Time {
public:
    // Inside FixedUpdate, deltaTime is fixedDeltaTime.
    static float deltaTime();
    static float unscaledDeltaTime();
    static float time();
    static double timeAsDouble();
    static float unscaledTime();
    static double unscaledTimeAsDouble();
    static float realtimeSinceStartup();
    static double realtimeSinceStartupAsDouble();
    static float fixedTime();
    static bool inFixedTimeStep();
    // Frames begun so far: 0 before the first frame, 1 during it.
    static int frameCount();

    static float timeScale();
    // Negative or non-finite values are refused with an error on the console.
    static void SetTimeScale(float scale);
    static float fixedDeltaTime();  // 0.02 by default
    static void SetFixedDeltaTime(float seconds);
    // The longest frame game time will count (a stall does not become one huge step).
    static float maximumDeltaTime();  // 1/3 by default
    static void SetMaximumDeltaTime(float seconds);

    static Clock& clock();

private:
    friend class Engine;
    static void BeginFrame(double unscaledDelta);
    // Enters the next fixed step if game time has room for one; false ends the fixed phase.
    static bool NextFixedStep();
    static void Reset();
};

}  // namespace rook::engine
