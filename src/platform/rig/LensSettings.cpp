#include "platform/rig/LensSettings.h"

#include <cmath>

namespace rook::rig {

LensSettings LensSettings::FromCamera(const engine::Camera& camera) {
    return {camera.orthographicSize(), camera.fieldOfView(), camera.nearClipPlane(), camera.farClipPlane()};
}

void LensSettings::ApplyTo(engine::Camera& camera) const {
    // The camera's own rules, checked here first so that it never has to refuse.
    if (std::isfinite(OrthographicSize) && OrthographicSize > 0.0f) camera.SetOrthographicSize(OrthographicSize);
    if (std::isfinite(FieldOfView) && FieldOfView > 0.0f && FieldOfView < 180.0f) camera.SetFieldOfView(FieldOfView);
    if (std::isfinite(NearClipPlane) && NearClipPlane > 0.0f) camera.SetNearClipPlane(NearClipPlane);
    if (std::isfinite(FarClipPlane)) camera.SetFarClipPlane(FarClipPlane);
}

LensSettings LensSettings::Lerp(const LensSettings& a, const LensSettings& b, float t) {
    auto mix = [t](float x, float y) { return x + (y - x) * t; };
    return {mix(a.OrthographicSize, b.OrthographicSize), mix(a.FieldOfView, b.FieldOfView),
            mix(a.NearClipPlane, b.NearClipPlane), mix(a.FarClipPlane, b.FarClipPlane)};
}

}  // namespace rook::rig
