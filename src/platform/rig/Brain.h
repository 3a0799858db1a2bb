#pragma once
// The brain: a component on the real camera's object that puts that camera where the rig's
// virtual cameras say. At the frame's camera step (after every LateUpdate) it follows the most
// recently activated live virtual camera. When that camera changes it blends the real camera's
// position, rotation and lens from where they are to the new camera's over defaultBlend
// seconds of game time, eased in and out; the step that ends a blend puts the camera exactly
// on the target. A change during a blend starts a new blend from the current pose.
// docs/cameras.md gives the rules.

#include <memory>

#include <nlohmann/json_fwd.hpp>

#include "platform/engine/camera/Camera.h"
#include "platform/engine/math/Math.h"
#include "platform/engine/scene/Behaviour.h"
#include "platform/rig/LensSettings.h"
#include "platform/rig/VirtualCamera.h"

namespace rook::rig {

class Brain final : public engine::Behaviour {
    ROOK_COMPONENT(Brain)

public:
    static constexpr float kDefaultBlendSeconds = 2.0f;

    Brain() = default;

    // Seconds a blend to a newly followed camera takes; 0 cuts. Negative or non-finite values
    // are refused with an error. A blend under way keeps the time it started with.
    float defaultBlend() const;
    void SetDefaultBlend(float seconds);
    // Blends count game time (scaled, so they stand still at time scale 0) unless this is set;
    // then they count unscaled time.
    bool ignoreTimeScale() const;
    void SetIgnoreTimeScale(bool ignore);

    // The virtual camera followed (blended to, during a blend); null before the first step
    // that found a live one, and while none is live.
    std::shared_ptr<VirtualCamera> ActiveVirtualCamera() const;
    bool IsBlending() const;
    // The blend's elapsed share of its time, in [0, 1); 1 when no blend is under way.
    float blendProgress() const;
    // The curve's value at that share: how far the pose has gone from the start to the target.
    float blendWeight() const;
    // The blend's total time in seconds; 0 when no blend is under way.
    float blendDuration() const;
    // The camera on this object, which the brain drives; null when there is none.
    std::shared_ptr<engine::Camera> OutputCamera() const;

    // The blend curve, smoothstep: 3t² − 2t³ for t in [0, 1] (clamped outside).
    static float EaseInOut(float t);

    // One step of the brain, as the frame's camera step runs it.
    void ManualUpdate();

    // Template fields: "defaultBlend" (number), "ignoreTimeScale" (true or false).
    void Deserialize(const nlohmann::json& fields) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    bool TakesFixedUpdate() const override { return false; }
    bool TakesUpdate() const override { return false; }
    bool TakesLateUpdate() const override { return false; }
    void CopyTo(engine::Component& clone) const override;

private:
    struct Pose {
        engine::Vector3 position{0.0f};
        engine::Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
        LensSettings lens;
    };
    static Pose PoseOf(const engine::Camera& camera);
    static Pose PoseOf(const VirtualCamera& camera);
    static void Apply(const Pose& pose, engine::Camera& camera);

    float defaultBlend_ = kDefaultBlendSeconds;
    bool ignoreTimeScale_ = false;
    std::shared_ptr<VirtualCamera> active_;
    bool blending_ = false;
    Pose from_;
    double elapsed_ = 0.0;
    double duration_ = 0.0;
};

}  // namespace rook::rig
