#include "camera/CameraCopy.h"

#include <cmath>

#include "platform/engine/camera/Camera.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/scene/Transform.h"
#include "platform/engine/time/Wait.h"

namespace rook {

ROOK_REGISTER_COMPONENT(CameraCopy);

namespace {

// Lens values are written only when they really differ, so an unchanged lens costs nothing.
constexpr double kLensTolerance = 1e-10;

bool Differs(float a, float b) { return std::abs(static_cast<double>(a) - static_cast<double>(b)) > kLensTolerance; }

}  // namespace

void CameraCopy::Awake() { own_ = gameObject()->GetComponent<engine::Camera>(); }

// Routines go on while a behaviour is disabled, so the loop lives from OnEnable to OnDisable.
void CameraCopy::OnEnable() {
    if (!routine_.running()) routine_ = StartCoroutine(EveryFrame());
}

void CameraCopy::OnDisable() {
    if (routine_.running()) StopCoroutine(routine_);
    routine_ = {};
}

engine::Routine CameraCopy::EveryFrame() {
    for (;;) {
        co_await engine::WaitForEndOfFrame();
        Sync();
    }
}

void CameraCopy::SetCamera(std::shared_ptr<engine::Camera> camera) {
    source_ = std::move(camera);
    if (SyncTransform) CopyPose();
}

void CameraCopy::CopyPose() {
    if (!engine::IsAlive(source_)) return;
    const auto t = transform();
    t->SetPosition(source_->position());
    t->SetRotation(source_->rotation());
}

void CameraCopy::Sync() {
    if (!engine::IsAlive(source_)) return;
    if (SyncTransform) CopyPose();
    if (!engine::IsAlive(own_)) own_ = gameObject()->GetComponent<engine::Camera>();
    if (!engine::IsAlive(own_) || own_ == source_) return;
    engine::Camera& to = *own_;
    const engine::Camera& from = *source_;
    if (Differs(to.nearClipPlane(), from.nearClipPlane())) to.SetNearClipPlane(from.nearClipPlane());
    if (Differs(to.farClipPlane(), from.farClipPlane())) to.SetFarClipPlane(from.farClipPlane());
    if (Differs(to.fieldOfView(), from.fieldOfView())) to.SetFieldOfView(from.fieldOfView());
    if (Differs(to.aspect(), from.aspect())) to.SetAspect(from.aspect());
    if (Differs(to.orthographicSize(), from.orthographicSize())) to.SetOrthographicSize(from.orthographicSize());
    if (to.enabled() != from.enabled()) to.SetEnabled(from.enabled());
}

void CameraCopy::CopyTo(engine::Component& clone) const {
    auto& c = static_cast<CameraCopy&>(clone);
    c.SyncTransform = SyncTransform;
    c.source_ = source_;
}

}  // namespace rook
