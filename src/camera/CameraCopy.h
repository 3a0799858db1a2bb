#pragma once
// Keeps the camera on this object looking like another one: each frame its lens (near and far
// planes, field of view, aspect, orthographic size) and enabled flag are copied, and with
// SyncTransform its pose too. It copies at the end of the frame, after the camera step, so it
// sees what the rig's brain wrote in that same frame whichever of the two was made first.

#include <memory>

#include "platform/engine/scene/Behaviour.h"
#include "platform/engine/time/Coroutine.h"
#include "platform/engine/time/Routine.h"

namespace rook::engine {
class Camera;
}

namespace rook {

class CameraCopy : public engine::Behaviour {
    ROOK_COMPONENT(CameraCopy)
public:
    // Copy the copied camera's position and rotation too.
    bool SyncTransform = false;

    // The copied camera; setting it with SyncTransform copies its pose at once.
    const std::shared_ptr<engine::Camera>& Camera() const { return source_; }
    void SetCamera(std::shared_ptr<engine::Camera> camera);


protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    bool TakesFixedUpdate() const override { return false; }
    bool TakesUpdate() const override { return false; }
    bool TakesLateUpdate() const override { return false; }
    void CopyTo(engine::Component& clone) const override;

private:
    void CopyPose();
    void Sync();
    engine::Routine EveryFrame();

    std::shared_ptr<engine::Camera> own_;     // the camera on this object
    std::shared_ptr<engine::Camera> source_;  // the copied one
    engine::Coroutine routine_;
};

}  // namespace rook
