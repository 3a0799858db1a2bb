#pragma once
// A camera: a behaviour on a scene object whose transform gives the camera its position and
// rotation (its scale is ignored). Its geometry is real: the projection, screen and viewport
// mappings and the rays that picking and the map's input cast from screen points; the
// renderer (platform/render) draws what it sees when a picture is asked for.
//
// Camera space is the camera's own frame, left-handed like the world: x right, y up, z along
// the view (depth is positive in front of the camera). Screen points are pixels of
// engine::Screen with the origin at the bottom left; their z is the depth along the view in
// world units. Viewport points run from (0, 0) at the bottom left to (1, 1) at the top right.
// docs/cameras.md gives the formulas.

#include <memory>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/engine/math/Math.h"
#include "platform/engine/math/Ray.h"
#include "platform/engine/scene/Behaviour.h"

namespace rook::engine {

class Camera final : public Behaviour {
    ROOK_COMPONENT(Camera)

public:
    Camera() = default;

    // The main camera: among the enabled cameras on active objects, the first one marked main
    // (SetMainTagged), else the first of them; null when there is none. "First" is the order
    // of allCameras.
    static std::shared_ptr<Camera> main();
    // Every enabled camera on an object active in the hierarchy, in the order they became so.
    static std::vector<std::shared_ptr<Camera>> allCameras();
    static int allCamerasCount();

    // Whether main() prefers this camera (the engine's "MainCamera" tag). False by default.
    bool mainTagged() const;
    void SetMainTagged(bool tagged);

    bool orthographic() const;
    void SetOrthographic(bool orthographic);
    // Half the view's height in world units, for an orthographic camera. 5 by default;
    // positive and finite, other values are refused with an error.
    float orthographicSize() const;
    void SetOrthographicSize(float size);
    // The vertical field of view in degrees, for a perspective camera. 60 by default; inside
    // (0, 180), other values are refused with an error.
    float fieldOfView() const;
    void SetFieldOfView(float degrees);
    // Width / height. Follows the screen until set; ResetAspect follows it again.
    float aspect() const;
    void SetAspect(float aspect);
    void ResetAspect();
    // 0.3 and 1000 by default. Near must be positive, far finite; a far plane at or before the
    // near plane makes the projection treat it as a hair beyond near.
    float nearClipPlane() const;
    void SetNearClipPlane(float distance);
    float farClipPlane() const;
    void SetFarClipPlane(float distance);
    // Draw order among cameras (lower first). -1 by default; kept, not acted on, headless.
    float depth() const;
    void SetDepth(float depth);

    // The screen in pixels (the camera covers the whole screen).
    int pixelWidth() const;
    int pixelHeight() const;

    Vector3 position() const;
    Quaternion rotation() const;

    // World to camera space: the inverse of the camera's pose, without scale.
    Matrix4x4 worldToCameraMatrix() const;
    Matrix4x4 cameraToWorldMatrix() const;
    // Camera space to clip space: x and y in [-1, 1] across the view, z from -1 at the near
    // plane to 1 at the far plane, after the division by w.
    Matrix4x4 projectionMatrix() const;

    // A ray from the near plane through the screen point (z is ignored). Perspective rays
    // start on the near plane and spread from the camera's position; orthographic rays start
    // on the near plane and run along the camera's forward.
    Ray ScreenPointToRay(const Vector3& screenPoint) const;
    Ray ViewportPointToRay(const Vector3& viewportPoint) const;
    // The world point at depth z (world units along the view) under the screen point.
    Vector3 ScreenToWorldPoint(const Vector3& screenPoint) const;
    Vector3 ViewportToWorldPoint(const Vector3& viewportPoint) const;
    // The screen point of a world point; z is its depth along the view. A point at depth 0
    // of a perspective camera has no screen position (x and y are not finite).
    Vector3 WorldToScreenPoint(const Vector3& worldPoint) const;
    Vector3 WorldToViewportPoint(const Vector3& worldPoint) const;
    Vector3 ScreenToViewportPoint(const Vector3& screenPoint) const;
    Vector3 ViewportToScreenPoint(const Vector3& viewportPoint) const;

    // Template fields: "orthographic", "orthographicSize", "fieldOfView", "aspect",
    // "nearClipPlane", "farClipPlane", "depth", "mainTagged".
    void Deserialize(const nlohmann::json& fields) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    bool TakesFixedUpdate() const override { return false; }
    bool TakesUpdate() const override { return false; }
    bool TakesLateUpdate() const override { return false; }
    void CopyTo(Component& clone) const override;

private:
    // The point in camera space under a viewport point, at depth `depth`.
    Vector3 ViewportToCameraSpace(const Vector3& viewport, float depth) const;
    float HalfHeightAt(float depth) const;

    bool orthographic_ = false;
    float orthographicSize_ = 5.0f;
    float fieldOfView_ = 60.0f;
    float aspect_ = 0.0f;  // 0: follow the screen
    float near_ = 0.3f;
    float far_ = 1000.0f;
    float depth_ = -1.0f;
    bool mainTagged_ = false;
};

}  // namespace rook::engine
