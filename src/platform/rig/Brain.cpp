#include "platform/rig/Brain.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/engine/camera/CameraDrivers.h"
#include "platform/engine/device/Console.h"
#include "platform/engine/scene/ComponentRegistry.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/time/Time.h"

namespace rook::rig {

using engine::Console;

// Scene templates add brains by name.
ROOK_REGISTER_COMPONENT(Brain);

namespace {

// Frame times are floats summed in a double; a blend of n frames must end on the n-th step
// even when the sum falls a rounding short of the blend time.
constexpr double kForgiven = 1e-6;

}  // namespace

float Brain::defaultBlend() const {
    CheckAlive();
    return defaultBlend_;
}
void Brain::SetDefaultBlend(float seconds) {
    CheckAlive();
    if (!std::isfinite(seconds) || seconds < 0.0f) {
        Console::Error("Brain.defaultBlend refused: " + std::to_string(seconds));
        return;
    }
    defaultBlend_ = seconds;
}

bool Brain::ignoreTimeScale() const {
    CheckAlive();
    return ignoreTimeScale_;
}
void Brain::SetIgnoreTimeScale(bool ignore) {
    CheckAlive();
    ignoreTimeScale_ = ignore;
}

std::shared_ptr<VirtualCamera> Brain::ActiveVirtualCamera() const {
    CheckAlive();
    return active_;
}

bool Brain::IsBlending() const {
    CheckAlive();
    return blending_;
}

float Brain::blendProgress() const {
    CheckAlive();
    return blending_ ? static_cast<float>(elapsed_ / duration_) : 1.0f;
}

float Brain::blendWeight() const { return EaseInOut(blendProgress()); }

float Brain::blendDuration() const {
    CheckAlive();
    return blending_ ? static_cast<float>(duration_) : 0.0f;
}

std::shared_ptr<engine::Camera> Brain::OutputCamera() const {
    CheckAlive();
    return gameObject()->GetComponent<engine::Camera>();
}

float Brain::EaseInOut(float t) {
    if (!(t > 0.0f)) return 0.0f;  // NaN too
    if (t >= 1.0f) return 1.0f;
    return t * t * (3.0f - 2.0f * t);
}

Brain::Pose Brain::PoseOf(const engine::Camera& camera) {
    return {camera.position(), camera.rotation(), LensSettings::FromCamera(camera)};
}

Brain::Pose Brain::PoseOf(const VirtualCamera& camera) {
    return {camera.position(), camera.rotation(), camera.m_Lens};
}

void Brain::Apply(const Pose& pose, engine::Camera& camera) {
    auto t = camera.transform();
    t->SetPosition(pose.position);
    t->SetRotation(pose.rotation);
    pose.lens.ApplyTo(camera);
}

void Brain::ManualUpdate() {
    CheckAlive();
    auto camera = OutputCamera();
    if (!camera) return;
    auto target = VirtualCamera::MostRecentlyActivated();
    if (!target) {
        // Nothing to follow: the camera stays where it is, and the next live camera is cut to.
        active_.reset();
        blending_ = false;
        return;
    }
    if (target != active_) {
        // The first camera followed is cut to: there is no earlier one to blend from.
        blending_ = active_ != nullptr && defaultBlend_ > 0.0f;
        if (blending_) {
            from_ = PoseOf(*camera);
            elapsed_ = 0.0;
            duration_ = defaultBlend_;
        }
        active_ = target;
    }
    target->UpdateCameraState();
    Pose to = PoseOf(*target);
    if (blending_) {
        // The frame in which the blend began counts: its time is the blend's first step.
        elapsed_ += ignoreTimeScale_ ? engine::Time::unscaledDeltaTime() : engine::Time::deltaTime();
        if (elapsed_ + kForgiven >= duration_) {
            blending_ = false;
        } else {
            float w = EaseInOut(static_cast<float>(elapsed_ / duration_));
            to = {glm::mix(from_.position, to.position, w), glm::slerp(from_.rotation, to.rotation, w),
                  LensSettings::Lerp(from_.lens, to.lens, w)};
        }
    }
    Apply(to, *camera);
}

void Brain::OnEnable() {
    engine::CameraDrivers::Add(*this, [this] { ManualUpdate(); });
}

void Brain::OnDisable() {
    engine::CameraDrivers::Remove(*this);
    // Enabled again later, the brain starts afresh: it cuts to the camera live then.
    active_.reset();
    blending_ = false;
}

void Brain::CopyTo(engine::Component& clone) const {
    auto& c = static_cast<Brain&>(clone);
    c.defaultBlend_ = defaultBlend_;
    c.ignoreTimeScale_ = ignoreTimeScale_;
}

void Brain::Deserialize(const nlohmann::json& fields) {
    if (auto it = fields.find("defaultBlend"); it != fields.end()) {
        if (it->is_number()) {
            SetDefaultBlend(it->get<float>());
        } else {
            Console::Warning("Brain: the template field defaultBlend is not a number");
        }
    }
    if (auto it = fields.find("ignoreTimeScale"); it != fields.end()) {
        if (it->is_boolean()) {
            ignoreTimeScale_ = it->get<bool>();
        } else {
            Console::Warning("Brain: the template field ignoreTimeScale is not true or false");
        }
    }
}

}  // namespace rook::rig
