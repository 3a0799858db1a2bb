/*
 * Keeps a list of named calls with their deadlines in game time and runs the ones that have come
 * due. Add stamps a call with its deadline, the current frame and a rising number; RunDue picks
 * the due ones, sorts them and looks each up again before running it. That second look-up lets a
 * running method add or cancel calls freely. No lock guards the list, so it has to be used from
 * one thread.
 */
#include "platform/engine/time/InvokeScheduler.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/engine/scene/Component.h"
#include "platform/engine/device/Console.h"
#include "platform/engine/scene/Guard.h"
#include "platform/engine/time/Time.h"

namespace rook::engine {
namespace {

// Sums of frame steps drift below round values; a deadline forgives that much.
constexpr double kEpsilon = 1e-9;

struct Call {
    std::weak_ptr<Component> host;
    // Only compared, never dereferenced, so calls can be matched to a host without locking the
    // weak pointer.
    const Component* hostId;
    std::string method;
    double due;
    int frame;
    uint64_t order;
};

struct State {
    std::vector<Call> calls;
    uint64_t nextOrder = 0;
};

State& S() {
    static State* s = new State;
    return *s;
}

}  // namespace

void InvokeScheduler::Add(const std::shared_ptr<Component>& host, const std::string& method, double seconds) {
    // NaN, infinite and negative delays count as 0, so the call runs in the next frame.
    if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
    State& s = S();
    s.calls.push_back({host, host.get(), method, Time::timeAsDouble() + seconds, Time::frameCount(), ++s.nextOrder});
}

void InvokeScheduler::Cancel(const Component& host) {
    std::erase_if(S().calls, [&host](const Call& c) { return c.hostId == &host; });
}

void InvokeScheduler::Cancel(const Component& host, const std::string& method) {
    std::erase_if(S().calls, [&](const Call& c) { return c.hostId == &host && c.method == method; });
}

bool InvokeScheduler::IsPending(const Component& host) {
    return std::any_of(S().calls.begin(), S().calls.end(), [&host](const Call& c) { return c.hostId == &host; });
}

bool InvokeScheduler::IsPending(const Component& host, const std::string& method) {
    return std::any_of(S().calls.begin(), S().calls.end(),
                       [&](const Call& c) { return c.hostId == &host && c.method == method; });
}

void InvokeScheduler::RunDue() {
    State& s = S();
    int frame = Time::frameCount();
    double now = Time::timeAsDouble();
    // Holds keys, not pointers into the list, because the methods run below may grow or shrink it.
    std::vector<std::pair<double, uint64_t>> due;
    for (const Call& c : s.calls) {
        // The frame test keeps a zero-delay call made in this frame from running before the next
        // one.
        if (c.frame < frame && now + kEpsilon >= c.due) due.emplace_back(c.due, c.order);
    }
    std::sort(due.begin(), due.end());
    for (const auto& [deadline, order] : due) {
        // An earlier call of this pass may have cancelled this one.
        auto it = std::find_if(s.calls.begin(), s.calls.end(), [order = order](const Call& c) { return c.order == order; });
        if (it == s.calls.end()) continue;
        // Taken off the list before it runs, so the method may invoke itself again and doesn't see
        // this call as pending.
        Call call = std::move(*it);
        s.calls.erase(it);
        // The locked pointer keeps the host alive until its method returns.
        std::shared_ptr<Component> host = call.host.lock();
        if (!host || host->destroyed()) continue;
        const auto* m = host->FindMethod(call.method);
        if (!m || !m->plain) {
            Console::Warning("Trying to Invoke method: " + std::string(host->TypeName()) + "." + call.method +
                             " couldn't be called.");
            continue;
        }
        auto method = m->plain;  // the call may replace the method while it runs
        Guard::Run(*host, "Invoke " + call.method, [&method] { method(); });
    }
}

void InvokeScheduler::Clear() { S().calls.clear(); }

}  // namespace rook::engine
