#pragma once
// What a virtual camera asks of the real camera's lens. The brain blends these values and
// writes them to the camera it drives.

#include "platform/engine/camera/Camera.h"

namespace rook::rig {

struct LensSettings {
    float OrthographicSize = 5.0f;  // half the view's height, for orthographic cameras
    float FieldOfView = 60.0f;      // vertical, degrees, for perspective cameras
    float NearClipPlane = 0.3f;
    float FarClipPlane = 1000.0f;

    static LensSettings FromCamera(const engine::Camera& camera);
    // Writes the values the camera accepts; one it would refuse (a size of 0, a field of view
    // of 180) is left out, so a bad lens cannot fill the console once a frame.
    void ApplyTo(engine::Camera& camera) const;
    // Each value from a (t = 0) to b (t = 1).
    static LensSettings Lerp(const LensSettings& a, const LensSettings& b, float t);

    bool operator==(const LensSettings&) const = default;
};

}  // namespace rook::rig
