#include "platform/engine/Lifecycle.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Guard.h"
#include "platform/engine/InvokeScheduler.h"
#include "platform/engine/RoutineScheduler.h"

namespace rook::engine {
namespace {

std::vector<std::shared_ptr<Component>>& Awoken() {
    static auto* list = new std::vector<std::shared_ptr<Component>>;
    return *list;
}

}  // namespace

void Lifecycle::Refresh(Component& c) {
    if (!c.hasLifecycle_ || c.destroyed() || c.tornDown_) return;
    auto owner = c.gameObject_.lock();
    if (!owner || owner->destroyed()) return;
    bool active = owner->activeInHierarchy();
    if (active && !c.awoken_) {
        c.awoken_ = true;
        Awoken().push_back(std::static_pointer_cast<Component>(c.shared_from_this()));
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
    auto& list = Awoken();
    // Components that wake during this phase start in the next frame.
    std::size_t n = list.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = list[i].get();  // kept alive by the list until the end of the frame
        if (c->destroyed() || c->started_ || !c->enableNotified_) continue;
        c->started_ = true;
        Guard::Run(*c, "Start", [&c] { c->Start(); });
    }
}

void Lifecycle::Broadcast(Step step) {
    auto& list = Awoken();
    std::size_t n = list.size();
    for (std::size_t i = 0; i < n; ++i) {
        // The list keeps every entry alive until the end of the frame (Compact), so a plain
        // pointer is safe here and spares two atomic count changes per component and step.
        Component* c = list[i].get();
        if (c->destroyed() || !c->started_ || !c->enableNotified_) continue;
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
    std::erase_if(Awoken(), [](const std::shared_ptr<Component>& c) { return c->destroyed(); });
}

void Lifecycle::Clear() { Awoken().clear(); }

}  // namespace rook::engine
