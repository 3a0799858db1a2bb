#pragma once
// The frame loop. One frame, in this order (docs/engine.md):
//   0. the audio mixer renders the frame's step and runs its voices' end callbacks;
//   1. posted messages, the web view's answers and events, then due timed calls;
//   2. Start of components enabled since the last frame (Awake ran when they were added or
//      first activated);
//   3. as many fixed steps (FixedUpdate) as game time has room for;
//   4. Update;
//   5. routines waiting for the next frame, for seconds or for a condition;
//   6. LateUpdate;
//   7. routines waiting for the end of the frame;
//   8. deferred destruction.

#include <functional>
#include <optional>
#include <string>

#include "platform/engine/time/Clock.h"

namespace rook::engine {

struct RunOptions {
    std::optional<int> frames = std::nullopt;          // at most this many frames
    std::optional<double> gameSeconds = std::nullopt;  // until game time has advanced this much
    std::optional<double> realSeconds = std::nullopt;  // until the clock has advanced this much
    std::function<bool()> until = nullptr;             // until this answers true (asked before each frame)
};

enum class StopReason { Frames, GameTime, RealTime, Predicate, Quit };

struct RunResult {
    StopReason reason;
    int frames;
};

class Engine {
public:
    // Runs one frame. Throws std::logic_error when called from inside a frame.
    static void Frame();
    // Runs frames until a limit of `options` is reached or Application::Quit() was called.
    static RunResult Run(const RunOptions& options);
    // Destroys every object (their OnDestroy runs), stops all routines and timed calls, drops
    // queued messages and resets time and application state: a fresh world, same clock mode.
    static void Shutdown();

    // Any thread: queues the one-string message `method(arg)` for the active object named
    // `objectName`, delivered at the start of the next frame. A missing object or method is
    // reported on the warning channel and the message dropped, as is one past the queue's
    // bounds (MessageQueue).
    static void PostMessage(std::string objectName, std::string method, std::string arg);

    // Before the first frame this restarts the clock at 0 in that mode; later it switches
    // keeping the reading.
    static void SetClockMode(ClockMode mode);
    static ClockMode clockMode();
    static bool inFrame();
};

}  // namespace rook::engine
