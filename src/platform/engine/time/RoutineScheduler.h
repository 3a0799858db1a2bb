#pragma once
// Runs the routines of all components: starts them (up to their first wait), resumes them in
// the frame's two routine passes, and stops them, destroying their frames. Ended and stopped
// routines are reclaimed at the end of each pass. A routine that is running when it is stopped
// (it stopped itself, or destroyed its host) is destroyed as soon as it next suspends.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/engine/time/Coroutine.h"
#include "platform/engine/time/Routine.h"
#include "platform/engine/time/Wait.h"

namespace rook::engine {

class Component;

class RoutineScheduler {
public:
    // Runs `routine` at once up to its first wait; the host stays in memory while it runs.
    static Coroutine Start(const std::shared_ptr<Component>& host, Routine routine);
    static void Stop(const Component& host, const Coroutine& routine);
    static void StopAll(const Component& host);
    static bool IsRunning(uint64_t id);
    static std::size_t CountFor(const Component& host);
    static std::size_t count();

    // One pass over the routines waiting at `phase`.
    static void RunPass(Wait::Phase phase);
    // Counts passes, so that a wait begun during a pass is first polled by a later one.
    static uint64_t pass();
    // Destroys every routine (engine shutdown).
    static void Clear();

private:
    struct Run;
    struct State;
    static State& S();
    static void Resume(Run& run);
    static void End(Run& run);
    static void Report(const Run& run, const std::exception_ptr& error);
    static void Compact();
};

}  // namespace rook::engine
