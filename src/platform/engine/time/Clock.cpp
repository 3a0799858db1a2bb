/*
 * Measures engine time and decides how long a frame waits. Tick drives it: real mode waits through
 * SpendIdle until the period is over, while virtual mode adds one period, held back by PaceWithIo
 * when outside I/O is in flight. The two hooks are shared by all clocks; the readings and the I/O
 * anchor belong to one.
 */
#include "platform/engine/time/Clock.h"

#include <chrono>
#include <thread>
#include <utility>

namespace rook::engine {
namespace {

// Built on first use, so a hook can be installed during another source file's static
// initialization, and not deleted, so it outlasts static destruction.
Clock::IdleWait& Idle() {
    static auto* idle = new Clock::IdleWait;
    return *idle;
}

Clock::InFlightQuery& InFlight() {
    static auto* query = new Clock::InFlightQuery;
    return *query;
}

bool IoInFlight() { return InFlight() && InFlight()(); }

bool SpendIdle(double seconds) {
    if (Idle()) return Idle()(seconds);
    if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    return false;
}

double SteadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

Clock::Clock(ClockMode mode) : mode_(mode), realStart_(SteadySeconds()) {}

double Clock::RealNow() const { return realBase_ + (SteadySeconds() - realStart_); }

double Clock::Now() const { return mode_ == ClockMode::Real ? RealNow() : virtualNow_; }

void Clock::SetMode(ClockMode mode) {
    if (mode == mode_) return;
    // Read before mode_ changes, because Now picks its source by mode_.
    double now = Now();
    mode_ = mode;
    if (mode == ClockMode::Real) {
        realBase_ = now;
        realStart_ = SteadySeconds();
    } else {
        virtualNow_ = now;
    }
}

void Clock::SetIdle(IdleWait idle) { Idle() = std::move(idle); }

void Clock::SetInFlight(InFlightQuery query) { InFlight() = std::move(query); }

void Clock::PaceWithIo(double next) {
    if (!ioAnchored_) {
        ioAnchored_ = true;
        ioRealStart_ = SteadySeconds();
        ioVirtualStart_ = virtualNow_;
    }
    for (;;) {
        // Anchored at virtual 10.0, with next at 10.1 and 0.03 s of real time gone, the lead is
        // 0.07 s.
        const double lead = (next - ioVirtualStart_) - (SteadySeconds() - ioRealStart_);
        if (lead <= 0) return;
        const bool news = SpendIdle(lead);
        if (!IoInFlight()) {
            ioAnchored_ = false;  // the next I/O is paced from its own start
            return;
        }
        if (news && (next - ioVirtualStart_) - (SteadySeconds() - ioRealStart_) <= kMaxLead) return;
    }
}

double Clock::FramePeriod(int targetFrameRate) {
    return 1.0 / (targetFrameRate >= 1 ? targetFrameRate : kDefaultFrameRate);
}

double Clock::Tick(int targetFrameRate) {
    double period = FramePeriod(targetFrameRate);
    if (mode_ == ClockMode::Virtual) {
        const double next = virtualNow_ + period;
        if (IoInFlight()) {
            PaceWithIo(next);
        } else {
            ioAnchored_ = false;
            SpendIdle(0.0);
        }
        // Advanced only after pacing: PaceWithIo anchors on the previous reading, so the first
        // step counts towards the lead.
        virtualNow_ = next;
    } else {
        ioAnchored_ = false;
        // The idle hook may return early (work arrived); the frame still waits its period.
        for (double wait; (wait = lastTick_ + period - RealNow()) > 0;) SpendIdle(wait);
    }
    // Read after the wait, so delta includes any overrun and the next period counts from here,
    // without a burst of catch-up frames.
    double now = Now();
    double delta = now - lastTick_;
    lastTick_ = now;
    return delta;
}

}  // namespace rook::engine
