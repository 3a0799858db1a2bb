// The rig's brain for scripts: the blend time the map's camera rewrites before each cut, and
// what the brain follows and how far its blend has gone, read as fields.

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "platform/engine/camera/Camera.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/scene/Transform.h"
#include "platform/rig/Brain.h"
#include "platform/rig/VirtualCamera.h"

ROOK_SCRIPT_FACE(Brain) {
    using rook::rig::Brain;
    rook::lua::ClassBuilder<Brain>(env, "Brain")
        .Base<rook::engine::Component>()
        .Function("EaseInOut", &Brain::EaseInOut)
        .Property("enabled", &Brain::enabled, &Brain::SetEnabled)
        .Property("defaultBlend", &Brain::defaultBlend, &Brain::SetDefaultBlend)
        .Property("ignoreTimeScale", &Brain::ignoreTimeScale, &Brain::SetIgnoreTimeScale)
        .Property("ActiveVirtualCamera", &Brain::ActiveVirtualCamera)
        .Property("IsBlending", &Brain::IsBlending)
        .Property("blendProgress", &Brain::blendProgress)
        .Property("blendWeight", &Brain::blendWeight)
        .Property("blendDuration", &Brain::blendDuration)
        .Property("OutputCamera", &Brain::OutputCamera)
        .Method("ManualUpdate", &Brain::ManualUpdate);
}
