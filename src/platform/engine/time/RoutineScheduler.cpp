/*
 * Keeps one process-wide list of runs, each tying a root coroutine frame to its host and to the
 * wait it is suspended on. Start appends a run and resumes it at once; RunPass later polls the
 * waits of one phase and resumes those that are ready. Finishing, failing and stopping all lead to
 * End, which destroys the frames but leaves the run in the list, marked as ended, until Compact
 * erases it. That delay lets loops and callers go on using a Run while destructors start or stop
 * other routines.
 */
#include "platform/engine/time/RoutineScheduler.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/scene/Component.h"
#include "platform/engine/scene/Guard.h"
#include "platform/engine/time/Time.h"

namespace rook::engine {

// root owns the outermost frame, while context.leaf is the innermost one, the frame that is
// actually resumed. running is true only while Resume is on the stack for this run.
struct RoutineScheduler::Run {
    uint64_t id = 0;
    std::shared_ptr<Component> host;
    Routine root;
    RoutineContext context;
    bool running = false;
    bool stopRequested = false;
    bool ended = false;
};

struct RoutineScheduler::State {
    // Boxed so that contexts keep their address while the list grows.
    std::vector<std::unique_ptr<Run>> runs;
    // Incremented before use, so the first id is 1 and 0 can stand for no routine.
    uint64_t nextId = 0;
    uint64_t pass = 0;
};

RoutineScheduler::State& RoutineScheduler::S() {
    // Allocated once and not deleted, so it stays usable while other statics are destroyed at
    // exit.
    static State* s = new State;
    return *s;
}

bool Coroutine::running() const { return RoutineScheduler::IsRunning(id_); }

Coroutine RoutineScheduler::Start(const std::shared_ptr<Component>& host, Routine routine) {
    if (!routine.valid() || routine.done()) return {};
    State& s = S();
    auto run = std::make_unique<Run>();
    run->id = ++s.nextId;
    run->host = host;
    run->root = std::move(routine);
    // Must be set before the first resume: Wait::await_suspend reads this pointer and throws when
    // it is null. It points into the boxed Run, so moving the unique_ptr into the list does not
    // change it.
    run->root.handle_.promise().context = &run->context;
    run->context.leaf = run->root.handle_;
    Run& r = *run;
    // Listed before it runs, so that the first step can already be found by Stop and IsRunning.
    s.runs.push_back(std::move(run));
    Resume(r);
    return Coroutine(r.id);
}

void RoutineScheduler::Resume(Run& run) {
    if (run.ended || run.running) return;
    // End drops the run's own reference; this copy keeps the host alive until Resume returns.
    std::shared_ptr<Component> keepHost = run.host;
    run.running = true;
    // Cleared first, so a wait that is still null afterwards means the routine suspended on
    // something other than a Wait.
    run.context.wait = nullptr;
    run.context.leaf.resume();
    run.running = false;
    const Routine::promise_type& root = run.root.handle_.promise();
    // Completion is tested before stopRequested, so an exception is reported even when a stop was
    // asked for in the same step.
    if (run.root.handle_.done()) {
        if (root.exception) Report(run, root.exception);
        End(run);
    } else if (run.stopRequested) {
        End(run);
    } else if (!run.context.wait) {
        Report(run, std::make_exception_ptr(std::logic_error("suspended without anything to wait for")));
        End(run);
    }
}

void RoutineScheduler::End(Run& run) {
    if (run.ended) return;
    // Set before the frames go, so a destructor that stops this routine again finds it ended and
    // does nothing.
    run.ended = true;
    run.context.wait = nullptr;
    // Frames first: their locals may still use the host.
    { Routine frames = std::move(run.root); }
    run.host.reset();
}

void RoutineScheduler::Report(const Run& run, const std::exception_ptr& error) {
    std::string message = "unknown exception";
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        message = e.what();
    } catch (...) {
    }
    if (run.host) {
        Guard::Report(*run.host, "Routine", message);
    } else {
        Guard::Report("Routine", message);
    }
}

void RoutineScheduler::Stop(const Component& host, const Coroutine& routine) {
    for (std::size_t i = 0; i < S().runs.size(); ++i) {
        Run& r = *S().runs[i];
        if (r.id != routine.id() || r.host.get() != &host || r.ended) continue;
        if (r.running) {
            // A frame that is executing cannot be destroyed; Resume ends the run once control
            // comes back.
            r.stopRequested = true;
        } else {
            End(r);
        }
        return;
    }
}

void RoutineScheduler::StopAll(const Component& host) {
    // Index loop: destroying a frame may start or stop other routines.
    for (std::size_t i = 0; i < S().runs.size(); ++i) {
        Run& r = *S().runs[i];
        if (r.host.get() != &host || r.ended) continue;
        if (r.running) {
            r.stopRequested = true;
        } else {
            End(r);
        }
    }
}

bool RoutineScheduler::IsRunning(uint64_t id) {
    if (id == 0) return false;
    for (const auto& r : S().runs) {
        // A routine asked to stop already counts as not running, though its code may go on to its
        // next suspension.
        if (r->id == id) return !r->ended && !r->stopRequested;
    }
    return false;
}

std::size_t RoutineScheduler::CountFor(const Component& host) {
    std::size_t n = 0;
    for (const auto& r : S().runs) n += r->host.get() == &host && !r->ended && !r->stopRequested;
    return n;
}

std::size_t RoutineScheduler::count() {
    std::size_t n = 0;
    for (const auto& r : S().runs) n += !r->ended && !r->stopRequested;
    return n;
}

uint64_t RoutineScheduler::pass() { return S().pass; }

void RoutineScheduler::RunPass(Wait::Phase phase) {
    State& s = S();
    uint64_t pass = ++s.pass;
    int frame = Time::frameCount();
    // Routines started during the pass wait for a later one.
    std::size_t n = s.runs.size();
    for (std::size_t i = 0; i < n; ++i) {
        Run& r = *s.runs[i];
        if (r.ended || r.running || !r.context.wait) continue;
        Wait& wait = *r.context.wait;
        if (wait.phase() != phase) continue;
        // Frame waits compare frame numbers, other phases pass numbers. A wait begun in pass 7 is
        // stamped 7, so 7 >= 7 skips it and pass 8 polls it first; a Frame wait begun in frame 4
        // is first polled in frame 5.
        if (phase == Wait::Phase::Frame ? r.context.frame >= frame : r.context.pass >= pass) continue;
        bool ready = false;
        try {
            ready = wait.Ready();
        } catch (...) {
            Report(r, std::current_exception());
            End(r);
            continue;
        }
        if (ready) Resume(r);
    }
    Compact();
}

void RoutineScheduler::Compact() {
    std::erase_if(S().runs, [](const std::unique_ptr<Run>& r) { return r->ended; });
}

void RoutineScheduler::Clear() {
    State& s = S();
    // A frame's destructors may start routines of their own; those go too. A routine that is
    // executing right now (it called the shutdown) goes when it next suspends.
    for (bool endedAny = true; endedAny;) {
        endedAny = false;
        // Sweeps repeat until one ends nothing. A running routine is only flagged and does not set
        // endedAny, so it cannot keep the outer loop going.
        for (std::size_t i = 0; i < s.runs.size(); ++i) {
            Run& r = *s.runs[i];
            if (r.ended) continue;
            if (r.running) {
                r.stopRequested = true;
            } else {
                End(r);
                endedAny = true;
            }
        }
        Compact();
    }
}

}  // namespace rook::engine
