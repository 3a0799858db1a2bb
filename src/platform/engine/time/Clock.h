#pragma once
// The engine clock. Real mode paces frames to the target frame rate by waiting; virtual mode
// advances one fixed step per frame without waiting, so that seconds-long waits are
// deterministic and instant. Either way the clock reads seconds since start.
//
// The wait between frames is the engine's idle time: `Idle` spends it (the engine moves web
// transfers on there), and is also called with 0 in virtual mode, so that outside work still
// gets a moment every frame.
//
// Virtual time and real I/O: virtual time jumps only while nothing but timers is pending.
// While outside I/O is in flight (`InFlight`: web requests and downloads, socket connects,
// answers a game connection awaits), virtual time runs no faster than real time, measured
// from the moment the I/O began, so that a fast run reaches the outcome a real one does
// whatever its servers' latency. A frame then starts when real time has caught up with its
// step, or earlier when the I/O has news (a socket ready, a transfer done), as long as the
// clock stays within kMaxLead of real time: an answer that arrives after a millisecond is
// handled after a millisecond.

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

    // Spends up to `seconds` (0: just a moment) and returns, early when outside I/O has news;
    // answers whether it had. The default sleeps.
    using IdleWait = std::function<bool(double seconds)>;
    static void SetIdle(IdleWait idle);
    // Whether outside I/O is in flight; none is without a hook.
    using InFlightQuery = std::function<bool()>;
    static void SetInFlight(InFlightQuery query);
    // How far virtual time may run ahead of real time while I/O is in flight: frames with
    // news may start before real time has caught up, by at most this much.
    static constexpr double kMaxLead = 0.25;

private:
    double RealNow() const;
    // Virtual mode, I/O in flight: waits until the step to `next` keeps pace with real time.
    void PaceWithIo(double next);

    ClockMode mode_;
    double realBase_ = 0;  // clock reading when real time was last rebased
    double realStart_;     // steady-clock seconds at that moment
    double virtualNow_ = 0;
    double lastTick_ = 0;
    // While I/O is in flight: the readings, real and virtual, when it began.
    bool ioAnchored_ = false;
    double ioRealStart_ = 0;
    double ioVirtualStart_ = 0;
};

}  // namespace rook::engine
