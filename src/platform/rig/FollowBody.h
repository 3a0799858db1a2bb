#pragma once
// The body of a virtual camera: what places it. This one keeps the camera at a fixed offset
// from its follow target, in world axes (the camera's rotation is left alone). Without a live
// follow target the body does nothing and the camera stays where its transform is.

#include "platform/engine/math/Math.h"

namespace rook::rig {

struct FollowBody {
    // Camera position = follow target's position + offset.
    engine::Vector3 m_FollowOffset{0.0f, 0.0f, -10.0f};
};

}  // namespace rook::rig
