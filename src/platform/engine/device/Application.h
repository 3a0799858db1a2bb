#pragma once
// Application state the engine owns: frame-rate target, quit request, focus and pause. Focus
// and pause changes are delivered at once to the components of active objects
// (OnApplicationFocus, OnApplicationPause).

namespace rook::engine {

class Application {
public:
    // -1 (the default) means the engine default of 30 frames per second.
    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);

    // Asks the run loop to stop after the current frame.
    static void Quit();
    static bool isQuitRequested();
    // True while the world runs; false while Engine::Shutdown tears it down.
    static bool isPlaying();

    static bool isFocused();  // true at start
    static void SetFocus(bool focused);
    static bool isPaused();  // false at start
    static void SetPause(bool paused);

private:
    friend class Engine;
    static void SetPlaying(bool playing);
    static void Reset();
};

}  // namespace rook::engine
