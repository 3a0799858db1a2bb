// The rig's virtual cameras for scripts, with their lens and body. A camera's lens and body
// read as views of the camera, not copies, so `vcam.m_Lens.OrthographicSize = 8` zooms and
// `vcam.body.m_FollowOffset = offset` moves, as native code writes them; assigning a lens
// copies its values in (`b.m_Lens = a.m_Lens`).

#include <memory>

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/scene/Transform.h"
#include "platform/rig/FollowBody.h"
#include "platform/rig/LensSettings.h"
#include "platform/rig/VirtualCamera.h"

namespace {

// The lens is a plain member, which nothing else checks: the body's accessor raises the
// engine's error for a destroyed camera.
void CheckAlive(const rook::rig::VirtualCamera& camera) { static_cast<void>(camera.body()); }

}  // namespace

ROOK_SCRIPT_FACE(VirtualCamera) {
    using rook::engine::Transform;
    using rook::engine::Vector3;
    using rook::rig::FollowBody;
    using rook::rig::LensSettings;
    using rook::rig::VirtualCamera;

    rook::lua::ClassBuilder<LensSettings>(env, "LensSettings")
        .Field("OrthographicSize", &LensSettings::OrthographicSize)
        .Field("FieldOfView", &LensSettings::FieldOfView)
        .Field("NearClipPlane", &LensSettings::NearClipPlane)
        .Field("FarClipPlane", &LensSettings::FarClipPlane);

    rook::lua::ClassBuilder<FollowBody>(env, "FollowBody").Field("m_FollowOffset", &FollowBody::m_FollowOffset);

    rook::lua::ClassBuilder<VirtualCamera>(env, "VirtualCamera")
        .Base<rook::engine::Component>()
        .Function("LiveCameras", &VirtualCamera::LiveCameras)
        .Function("MostRecentlyActivated", &VirtualCamera::MostRecentlyActivated)
        .Property("enabled", &VirtualCamera::enabled, &VirtualCamera::SetEnabled)
        .Property(
            "m_Lens",
            [](const std::shared_ptr<VirtualCamera>& v) {
                CheckAlive(*v);
                return std::shared_ptr<LensSettings>(v, &v->m_Lens);
            },
            [](VirtualCamera& v, const LensSettings& lens) {
                CheckAlive(v);
                v.m_Lens = lens;
            })
        .Property("body", [](const std::shared_ptr<VirtualCamera>& v) { return std::shared_ptr<FollowBody>(v, &v->body()); })
        .Property("follow", &VirtualCamera::follow,
                  [](VirtualCamera& v, const std::shared_ptr<Transform>& target) { v.SetFollow(target); })
        .Property("isLive", &VirtualCamera::isLive)
        .Property("activationOrder", &VirtualCamera::activationOrder)
        .Property("position", &VirtualCamera::position)
        .Method("UpdateCameraState", &VirtualCamera::UpdateCameraState);
}
