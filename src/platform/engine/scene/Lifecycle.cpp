#include "platform/engine/scene/Lifecycle.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/engine/scene/GameObject.h"
#include "platform/engine/scene/Guard.h"
#include "platform/engine/time/InvokeScheduler.h"
#include "platform/engine/time/RoutineScheduler.h"

namespace rook::engine {
namespace {

// Every awoken component, in the order it woke; the list keeps each one alive until the end of
// the frame in which it was destroyed (Compact), so the other lists can hold plain pointers.
struct Books {
    std::vector<std::shared_ptr<Component>> awoken;
    // Awoken but not started yet (disabled ones wait here until they are enabled).
    std::vector<Component*> pendingStart;
    // Started components that take part in each step, in waking order.
    std::vector<Component*> steps[3];
    std::uint64_t nextWakeOrder = 0;
    bool anyDestroyed = false;
};

Books& Lists() {
    static auto* books = new Books;
    return *books;
}

std::vector<std::shared_ptr<Component>>& Awoken() { return Lists().awoken; }

}  // namespace

void Lifecycle::Refresh(Component& c) {
    if (!c.hasLifecycle_ || c.destroyed() || c.tornDown_) return;
    auto owner = c.gameObject_.lock();
    if (!owner || owner->destroyed()) return;
    bool active = owner->activeInHierarchy();
    if (active && !c.awoken_) {
        c.awoken_ = true;
        auto& books = Lists();
        c.wakeOrder_ = books.nextWakeOrder++;
        books.awoken.push_back(std::static_pointer_cast<Component>(c.shared_from_this()));
        books.pendingStart.push_back(&c);
        Guard::Run(c, "Awake", [&c] { c.Awake(); });
        // Awake may have deactivated, disabled or destroyed it.
        if (c.destroyed() || c.tornDown_ || owner->destroyed()) return;
        active = owner->activeInHierarchy();
    }
    bool enabled = active && c.awoken_ && c.enabled_;
    // The flag changes before the callback, so a nested Refresh sees the new state.
    if (enabled && !c.enableNotified_) {
        c.enableNotified_ = true;
        Guard::Run(c, "OnEnable", [&c] { c.OnEnable(); });
    } else if (!enabled && c.enableNotified_) {
        c.enableNotified_ = false;
        Guard::Run(c, "OnDisable", [&c] { c.OnDisable(); });
    }
    if (!active && c.awoken_ && !c.destroyed()) RoutineScheduler::StopAll(c);
}

void Lifecycle::RefreshTree(GameObject& root) {
    std::vector<std::shared_ptr<GameObject>> tree;
    root.CollectTree(tree);
    for (const auto& g : tree) {
        if (g->destroyed()) continue;
        for (const auto& c : std::vector(g->components_)) Refresh(*c);
    }
}

void Lifecycle::Teardown(Component& c) {
    Lists().anyDestroyed = true;
    if (c.tornDown_ || c.destroyed()) return;
    c.tornDown_ = true;
    if (c.enableNotified_) {
        c.enableNotified_ = false;
        Guard::Run(c, "OnDisable", [&c] { c.OnDisable(); });
    }
    RoutineScheduler::StopAll(c);
    InvokeScheduler::Cancel(c);
    if (c.awoken_) Guard::Run(c, "OnDestroy", [&c] { c.OnDestroy(); });
}

void Lifecycle::RunStarts() {
    auto& books = Lists();
    // Components that wake during this phase start in the next frame.
    std::vector<Component*> pending;
    pending.swap(books.pendingStart);
    std::vector<Component*> waiting;
    // A component that started late (it was disabled when it woke) goes before those that
    // woke after it, so each step keeps waking order.
    const auto addTo = [](Step step, Component* c) {
        auto& list = Lists().steps[static_cast<int>(step)];
        auto at = std::upper_bound(list.begin(), list.end(), c->wakeOrder_,
                                   [](std::uint64_t order, const Component* other) { return order < other->wakeOrder_; });
        list.insert(at, c);
    };
    for (Component* c : pending) {
        if (c->destroyed() || c->started_) continue;
        if (!c->enableNotified_) {
            waiting.push_back(c);
            continue;
        }
        c->started_ = true;
        Guard::Run(*c, "Start", [&c] { c->Start(); });
        if (c->destroyed()) continue;
        if (c->TakesFixedUpdate()) addTo(Step::FixedUpdate, c);
        if (c->TakesUpdate()) addTo(Step::Update, c);
        if (c->TakesLateUpdate()) addTo(Step::LateUpdate, c);
    }
    // Those woken by a Start wait behind the ones still disabled, in waking order.
    waiting.insert(waiting.end(), books.pendingStart.begin(), books.pendingStart.end());
    books.pendingStart.swap(waiting);
}

void Lifecycle::Broadcast(Step step) {
    constexpr std::size_t kAhead = 6;
    // Only RunStarts adds to a step list, so the list cannot grow during the broadcast;
    // entries stay alive until Compact.
    const auto& list = Lists().steps[static_cast<int>(step)];
    const std::size_t n = list.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        // Components lie scattered in memory; fetching a few ahead hides most of the wait for
        // their flags and the derived type's first fields: the first five cache lines, as a
        // component need not start on a line.
        if (i + kAhead < n) {
            const char* next = reinterpret_cast<const char*>(list[i + kAhead]);
            __builtin_prefetch(next);
            __builtin_prefetch(next + 64);
            __builtin_prefetch(next + 128);
            __builtin_prefetch(next + 192);
            __builtin_prefetch(next + 256);
        }
        if (c->destroyed() || !c->enableNotified_) continue;
        switch (step) {
            case Step::FixedUpdate: Guard::Run(*c, "FixedUpdate", [&c] { c->FixedUpdate(); }); break;
            case Step::Update: Guard::Run(*c, "Update", [&c] { c->Update(); }); break;
            case Step::LateUpdate: Guard::Run(*c, "LateUpdate", [&c] { c->LateUpdate(); }); break;
        }
    }
}

namespace {

// Focus and pause reach every awoken component of an active object, enabled or not.
template <class F>
void ForEachActive(F&& deliver) {
    auto& list = Awoken();
    std::size_t n = list.size();
    for (std::size_t i = 0; i < n; ++i) {
        std::shared_ptr<Component> c = list[i];
        if (c->destroyed()) continue;
        auto owner = c->gameObject();
        if (owner->activeInHierarchy()) deliver(c);
    }
}

}  // namespace

void Lifecycle::BroadcastFocus(bool hasFocus) {
    ForEachActive([hasFocus](const std::shared_ptr<Component>& c) {
        if (c->tornDown_) return;
        Guard::Run(*c, "OnApplicationFocus", [&c, hasFocus] { c->OnApplicationFocus(hasFocus); });
    });
}

void Lifecycle::BroadcastPause(bool paused) {
    ForEachActive([paused](const std::shared_ptr<Component>& c) {
        if (c->tornDown_) return;
        Guard::Run(*c, "OnApplicationPause", [&c, paused] { c->OnApplicationPause(paused); });
    });
}

void Lifecycle::Compact() {
    auto& books = Lists();
    if (!books.anyDestroyed) return;
    books.anyDestroyed = false;
    const auto gone = [](const Component* c) { return c->destroyed(); };
    std::erase_if(books.pendingStart, gone);
    for (auto& list : books.steps) std::erase_if(list, gone);
    // Last, as it owns the components the other lists point to.
    std::erase_if(books.awoken, [](const std::shared_ptr<Component>& c) { return c->destroyed(); });
}

void Lifecycle::Clear() {
    auto& books = Lists();
    books.pendingStart.clear();
    for (auto& list : books.steps) list.clear();
    books.awoken.clear();
    books.anyDestroyed = false;
}

}  // namespace rook::engine
