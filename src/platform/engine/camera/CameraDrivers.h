#pragma once
// The frame's camera step. Components that place a camera (the rig's brain) register here
// while they are enabled on an active object; the frame runs them after every LateUpdate and
// before the end-of-frame routines, so they see the poses that the frame's updates produced,
// whatever order those components woke in. Drivers run in the order they registered.

#include <functional>

namespace rook::engine {

class Component;

class CameraDrivers {
public:
    // Registers `drive` for `host`, replacing an earlier registration of the same host (which
    // then moves to the end). The host must Remove itself before it goes (OnDisable).
    static void Add(const Component& host, std::function<void()> drive);
    static void Remove(const Component& host);
    static bool Contains(const Component& host);
    // Runs every driver once, guarded: one that throws is reported as "DriveCamera of <Type>
    // on '<name>' failed: <message>" and the others go on. A driver added during the step
    // runs from the next frame; one removed during it does not run.
    static void RunAll();
    static void Clear();
};

}  // namespace rook::engine
