#include "resources/ObjectUtil.h"

#include <algorithm>

#include "platform/engine/assets/Sprite.h"
#include "platform/engine/camera/Camera.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/scene/SpriteRenderer.h"
#include "platform/engine/scene/Transform.h"
#include "platform/engine/time/Time.h"
#include "util/Log.h"

namespace rook {

namespace {

bool Alive(const std::shared_ptr<engine::GameObject>& obj) { return engine::IsAlive(obj); }

std::shared_ptr<engine::Transform> MainCameraTransform() {
    auto camera = engine::Camera::main();
    return camera ? camera->transform() : nullptr;
}

}  // namespace

void ObjectUtil::SetActive(const std::shared_ptr<engine::GameObject>& obj, bool isActice) {
    if (Alive(obj)) obj->SetActive(isActice);
}

bool ObjectUtil::GetObjectActive(const std::shared_ptr<engine::GameObject>& obj) {
    return Alive(obj) && obj->activeInHierarchy();
}

std::shared_ptr<engine::Transform> ObjectUtil::GetTransform(const std::shared_ptr<engine::GameObject>& obj) {
    return Alive(obj) ? obj->transform() : nullptr;
}

void ObjectUtil::SetObjectTransform(const std::shared_ptr<engine::GameObject>& obj, float x, float y, float z) {
    if (Alive(obj)) obj->transform()->SetLocalPosition({x, y, z});
}

void ObjectUtil::SetScale(const std::shared_ptr<engine::GameObject>& obj, float x, float y, float z) {
    if (Alive(obj)) obj->transform()->SetLocalScale({x, y, z});
}

void ObjectUtil::SetObjectRotation(const std::shared_ptr<engine::Transform>& trans, float x, float y, float z) {
    if (engine::IsAlive(trans)) trans->SetRotation(engine::Euler(x, y, z));
}

void ObjectUtil::SetTexture(const std::shared_ptr<engine::GameObject>& obj, const std::shared_ptr<engine::Sprite>& sp) {
    if (!Alive(obj)) return;
    auto renderer = obj->GetComponent<engine::SpriteRenderer>();
    if (!renderer) {
        Log::Warning("ObjectUtil.SetTexture: {0} has no SpriteRenderer", obj->name());
        return;
    }
    renderer->SetSprite(sp);
}

std::shared_ptr<engine::GameObject> ObjectUtil::AttachChild(const std::shared_ptr<engine::GameObject>& parent,
                                                            const std::shared_ptr<engine::GameObject>& templ) {
    if (!Alive(parent) || !Alive(templ)) return nullptr;
    return engine::GameObject::Instantiate(templ, parent->transform());
}

void ObjectUtil::Destroy(const std::shared_ptr<engine::GameObject>& gameObject) {
    if (Alive(gameObject)) engine::Object::Destroy(gameObject);
}

void ObjectUtil::LogPos(const std::shared_ptr<engine::GameObject>& obj) {
    if (!Alive(obj)) return;
    const engine::Vector3 p = obj->transform()->position();
    Log::Debug("{0} position: ({1}, {2}, {3})", obj->name(), p.x, p.y, p.z);
}

std::shared_ptr<engine::Transform> ObjectUtil::GetCameraTran() { return MainCameraTransform(); }

void ObjectUtil::SetCameraPos(float x, float y, float z) {
    auto camera = MainCameraTransform();
    if (!camera) {
        Log::Warning("ObjectUtil.SetCameraPos: there is no main camera");
        return;
    }
    const engine::Vector3 p = camera->position();
    Log::Debug("main camera {0} at ({1}, {2}, {3}) moves to ({4}, {5}, {6})", camera->gameObject()->name(), p.x, p.y,
               p.z, x, y, z);
    camera->SetPosition({x, y, z});
}

void ObjectUtil::LerpCameraPos(float x, float z) {
    auto camera = MainCameraTransform();
    if (!camera) return;
    const engine::Vector3 p = camera->position();
    vec3 = {x, p.y, z};
    const float t = std::clamp(engine::Time::deltaTime() * 5.0f, 0.0f, 1.0f);
    // All the way is the target itself, not p + (target - p), which rounding can leave short.
    camera->SetPosition(t >= 1.0f ? vec3 : p + (vec3 - p) * t);
}

}  // namespace rook
