/*
 * Keeps the engine's time values in one shared state and moves them on a frame at a time.
 * BeginFrame adds the real delta to unscaled time and a capped, scaled delta to game time.
 * NextFixedStep is then called until it returns false, each true result using up one fixed step of
 * game time. Sums are kept as doubles, and the float getters narrow them only on reading.
 */
#include "platform/engine/time/Time.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/engine/device/Console.h"

namespace rook::engine {
namespace {

// Sums of 1/30 s steps drift below round values; comparisons forgive that much.
constexpr double kEpsilon = 1e-9;

struct State {
    Clock clock{ClockMode::Real};
    int frameCount = 0;
    double time = 0, unscaledTime = 0, fixedTime = 0;
    double deltaTime = 0, unscaledDeltaTime = 0;
    float timeScale = 1.0f;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f;
    bool inFixedStep = false;
};

State& S() {
    static State* s = new State;
    return *s;
}

// Returns true when the value must not be stored. Zero is fine as a time scale, but a fixed step
// of zero would let NextFixedStep succeed without end. The finite test is needed for NaN, for
// which the comparisons are false.
bool Refuse(const char* what, float value, bool allowZero) {
    bool bad = !std::isfinite(value) || value < 0.0f || (!allowZero && value == 0.0f);
    if (bad) Console::Error(std::string("Time.") + what + " refused: " + std::to_string(value));
    return bad;
}

}  // namespace

float Time::deltaTime() {
    const State& s = S();
    return s.inFixedStep ? s.fixedDeltaTime : static_cast<float>(s.deltaTime);
}
float Time::unscaledDeltaTime() { return static_cast<float>(S().unscaledDeltaTime); }
float Time::time() { return static_cast<float>(S().time); }
double Time::timeAsDouble() { return S().time; }
float Time::unscaledTime() { return static_cast<float>(S().unscaledTime); }
double Time::unscaledTimeAsDouble() { return S().unscaledTime; }
float Time::realtimeSinceStartup() { return static_cast<float>(S().clock.Now()); }
double Time::realtimeSinceStartupAsDouble() { return S().clock.Now(); }
float Time::fixedTime() { return static_cast<float>(S().fixedTime); }
bool Time::inFixedTimeStep() { return S().inFixedStep; }
int Time::frameCount() { return S().frameCount; }

float Time::timeScale() { return S().timeScale; }
void Time::SetTimeScale(float scale) {
    if (!Refuse("timeScale", scale, true)) S().timeScale = scale;
}
float Time::fixedDeltaTime() { return S().fixedDeltaTime; }
void Time::SetFixedDeltaTime(float seconds) {
    if (!Refuse("fixedDeltaTime", seconds, false)) S().fixedDeltaTime = seconds;
}
float Time::maximumDeltaTime() { return S().maximumDeltaTime; }
void Time::SetMaximumDeltaTime(float seconds) {
    if (!Refuse("maximumDeltaTime", seconds, false)) S().maximumDeltaTime = seconds;
}

Clock& Time::clock() { return S().clock; }

void Time::BeginFrame(double unscaledDelta) {
    State& s = S();
    ++s.frameCount;
    s.unscaledDeltaTime = unscaledDelta;
    s.unscaledTime += unscaledDelta;
    // The cap comes before the scale: a 1 s frame with a 0.5 s maximum and a scale of 2 adds 1 s
    // of game time.
    s.deltaTime = std::min(unscaledDelta, static_cast<double>(s.maximumDeltaTime)) * s.timeScale;
    s.time += s.deltaTime;
}

bool Time::NextFixedStep() {
    State& s = S();
    double step = s.fixedDeltaTime;
    // After one frame of 1/30 s, a step of 0.02 fits once, since 0.04 is past 0.033; the remainder
    // carries over, so the second frame fits two. The failing call also clears inFixedStep, which
    // turns deltaTime back to the frame's value.
    s.inFixedStep = s.fixedTime + step <= s.time + kEpsilon;
    if (s.inFixedStep) s.fixedTime += step;
    return s.inFixedStep;
}

// Everything except the clock's mode returns to its default, including the time scale and the step
// settings.
void Time::Reset() {
    State& s = S();
    ClockMode mode = s.clock.mode();
    s = State{};
    // The mode is the runner's choice (virtual for tests and --fast); a fresh world keeps it.
    s.clock = Clock(mode);
}

}  // namespace rook::engine
