#include "platform/engine/time/Clock.h"

#include <chrono>
#include <thread>
#include <utility>

namespace rook::engine {
namespace {

Clock::IdleWait& Idle() {
    static auto* idle = new Clock::IdleWait;
    return *idle;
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

double Clock::FramePeriod(int targetFrameRate) {
    return 1.0 / (targetFrameRate >= 1 ? targetFrameRate : kDefaultFrameRate);
}

double Clock::Tick(int targetFrameRate) {
    double period = FramePeriod(targetFrameRate);
    if (mode_ == ClockMode::Virtual) {
        virtualNow_ += period;
        if (Idle()) Idle()(0.0);
    } else {
        // The idle hook may return early (work arrived); the frame still waits its period.
        for (double wait; (wait = lastTick_ + period - RealNow()) > 0;) {
            if (Idle()) {
                Idle()(wait);
            } else {
                std::this_thread::sleep_for(std::chrono::duration<double>(wait));
            }
        }
    }
    double now = Now();
    double delta = now - lastTick_;
    lastTick_ = now;
    return delta;
}

}  // namespace rook::engine
