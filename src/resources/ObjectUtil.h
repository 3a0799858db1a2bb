#pragma once
// Thin class-level operations scripts call to act on scene objects and the main camera without
// going through the engine's object model themselves: each is one engine call, apart from the
// smoothed camera move. A null or destroyed object gives the neutral result (nothing happens,
// false, null), as engine calls on a missing object would in a script's eyes.

#include <memory>

#include "platform/engine/math/Math.h"

namespace rook::engine {
class GameObject;
class Sprite;
class Transform;
}  // namespace rook::engine

namespace rook {

class ObjectUtil {
public:
    static void SetActive(const std::shared_ptr<engine::GameObject>& obj, bool isActice);
    // Active in the scene hierarchy: itself and all its parents.
    static bool GetObjectActive(const std::shared_ptr<engine::GameObject>& obj);
    static std::shared_ptr<engine::Transform> GetTransform(const std::shared_ptr<engine::GameObject>& obj);
    // Local position.
    static void SetObjectTransform(const std::shared_ptr<engine::GameObject>& obj, float x, float y, float z);
    // Local scale.
    static void SetScale(const std::shared_ptr<engine::GameObject>& obj, float x, float y, float z);
    // World rotation from Euler angles in degrees.
    static void SetObjectRotation(const std::shared_ptr<engine::Transform>& trans, float x, float y, float z);
    // The sprite of the object's sprite renderer; an object without one is logged and left.
    static void SetTexture(const std::shared_ptr<engine::GameObject>& obj, const std::shared_ptr<engine::Sprite>& sp);
    // A new copy of `templ` as a child of `parent`.
    static std::shared_ptr<engine::GameObject> AttachChild(const std::shared_ptr<engine::GameObject>& parent,
                                                           const std::shared_ptr<engine::GameObject>& templ);
    // Destroyed at the end of the frame.
    static void Destroy(const std::shared_ptr<engine::GameObject>& gameObject);
    // Debug log of the object's world position.
    static void LogPos(const std::shared_ptr<engine::GameObject>& obj);

    // The main camera's transform; null without a main camera.
    static std::shared_ptr<engine::Transform> GetCameraTran();
    // Debug log of the main camera, then its world position is set.
    static void SetCameraPos(float x, float y, float z);
    // One smoothing step of the main camera towards (x, its current height, z): it moves by
    // the frame's delta time x 5 (at most all the way) of what is left. Called once a frame,
    // it glides the camera there.
    static void LerpCameraPos(float x, float z);

    // Scratch of LerpCameraPos: its last target, (0, 0, 0) at start.
    static inline engine::Vector3 vec3{0.0f};
};

}  // namespace rook
