#pragma once
// A virtual camera: a pose (its object's transform, placed by its body when it has a follow
// target) and a lens that the real camera should take. It draws nothing and moves no real
// camera itself; a Brain on the real camera follows the most recently activated live one.
//
// A virtual camera is live while it is enabled on an object active in the hierarchy. It is
// activated each time it becomes live (the object activated, the component enabled, or added
// to an active object); the latest activation is the one the brains follow.

#include <cstdint>
#include <memory>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/engine/math/Math.h"
#include "platform/engine/scene/Behaviour.h"
#include "platform/engine/scene/Transform.h"
#include "platform/rig/FollowBody.h"
#include "platform/rig/LensSettings.h"

namespace rook::rig {

class VirtualCamera final : public engine::Behaviour {
    ROOK_COMPONENT(VirtualCamera)

public:
    VirtualCamera() = default;

    // The lens the real camera takes while this camera is followed. Scripts and the map's
    // camera read and write it directly (m_Lens.OrthographicSize).
    LensSettings m_Lens;

    // The body, which keeps the camera at its follow offset from the follow target.
    FollowBody& body();
    const FollowBody& body() const;

    // The transform the body follows; null (the default) or destroyed: none.
    std::shared_ptr<engine::Transform> follow() const;
    void SetFollow(std::shared_ptr<engine::Transform> target);

    bool isLive() const;
    // Increases with every activation, class-wide; 0 before the first one.
    std::uint64_t activationOrder() const;

    // Lets the body place the camera now (the brain calls this before it reads the pose).
    void UpdateCameraState();
    engine::Vector3 position() const;
    engine::Quaternion rotation() const;

    // The live virtual cameras, the most recently activated last.
    static std::vector<std::shared_ptr<VirtualCamera>> LiveCameras();
    // The most recently activated live virtual camera; null when none is live.
    static std::shared_ptr<VirtualCamera> MostRecentlyActivated();

    // Template fields: "orthographicSize", "fieldOfView", "nearClipPlane", "farClipPlane"
    // (numbers) and "followOffset" ([x, y, z]).
    void Deserialize(const nlohmann::json& fields) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    bool TakesFixedUpdate() const override { return false; }
    bool TakesUpdate() const override { return false; }
    bool TakesLateUpdate() const override { return false; }
    void CopyTo(engine::Component& clone) const override;

private:
    FollowBody body_;
    std::shared_ptr<engine::Transform> follow_;
    std::uint64_t activationOrder_ = 0;
};

}  // namespace rook::rig
