#pragma once
// The engine clock. Real mode paces frames to the target frame rate by waiting; virtual mode
// advances one fixed step per frame without waiting, so that seconds-long waits are
// deterministic and instant. Either way the clock reads seconds since start.
//
// The wait between frames is the engine's idle time: `Idle` spends it (the engine moves web
// transfers on there), and is also called with 0 in virtual mode, so that outside work still
// gets a moment every frame.

#include <functional>

namespace rook::engine {

enum class ClockMode { Real, Virtual };

class Clock {
public:
    explicit Clock(ClockMode mode = ClockMode::Real);

    ClockMode mode() const { return mode_; }
    // Switching keeps the reading continuous.
    void SetMode(ClockMode mode);

    // Seconds since start: live in real mode, the sum of the steps in virtual mode.
    double Now() const;
    // Begins a frame: in real mode sleeps until one frame period has passed since the previous
    // tick, in virtual mode advances by one period. Returns the seconds since the previous tick.
    double Tick(int targetFrameRate);

    // The frame period for a target frame rate; -1 (or any value below 1) is the engine
    // default of 30 frames per second.
    static double FramePeriod(int targetFrameRate);
    static constexpr int kDefaultFrameRate = 30;

    // Spends up to `seconds` (0: just a moment) and returns; the default sleeps.
    using IdleWait = std::function<void(double seconds)>;
    static void SetIdle(IdleWait idle);

private:
    double RealNow() const;

    ClockMode mode_;
    double realBase_ = 0;  // clock reading when real time was last rebased
    double realStart_;     // steady-clock seconds at that moment
    double virtualNow_ = 0;
    double lastTick_ = 0;
};

}  // namespace rook::engine
