#pragma once
// The lifecycle moments of components. A component wakes (Awake) the first time its object is
// active in the hierarchy, is enabled (OnEnable) while it is also enabled, starts (Start)
// at the start phase of the next frame, and from then on takes part in the per-frame steps.
// Awoken components are listed in the order they woke; every broadcast follows that order.

#include <cstdint>

namespace rook::engine {

class Component;
class GameObject;

class Lifecycle {
public:
    enum class Step : std::uint8_t { FixedUpdate, Update, LateUpdate };

    // Brings the component's callbacks up to date with its object's activation and its own
    // enabled flag: Awake, OnEnable or OnDisable as due. Deactivation stops its routines.
    static void Refresh(Component& component);
    // Refresh for every component of the subtree, parents before children.
    static void RefreshTree(GameObject& root);
    // The callbacks of destruction: OnDisable (if enabled), then routines and timed calls
    // stop, then OnDestroy (if it ever woke). Runs once per component.
    static void Teardown(Component& component);

    // Start for every enabled component that has not started yet.
    static void RunStarts();
    static void Broadcast(Step step);
    static void BroadcastFocus(bool hasFocus);
    static void BroadcastPause(bool paused);

    // Drops destroyed components from the list (end of frame).
    static void Compact();
    static void Clear();
};

}  // namespace rook::engine
