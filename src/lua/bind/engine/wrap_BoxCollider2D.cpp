// 2D colliders for scripts: the rectangle a camera area or a 2D touch mask is, and the base
// 2D shapes share (enabled, offset, world bounds). The layer is the object's.

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/scene/Transform.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/Collider2D.h"

ROOK_SCRIPT_FACE(BoxCollider2D) {
    using rook::physics::BoxCollider2D;
    using rook::physics::Collider2D;

    rook::lua::ClassBuilder<Collider2D>(env, "Collider2D")
        .Base<rook::engine::Component>()
        .Property("enabled", &Collider2D::enabled, &Collider2D::SetEnabled)
        .Property("offset", &Collider2D::offset, &Collider2D::SetOffset)
        .Property("bounds", &Collider2D::bounds)
        .Property("takesPartInCasts", &Collider2D::takesPartInCasts);

    rook::lua::ClassBuilder<BoxCollider2D>(env, "BoxCollider2D")
        .Base<Collider2D>()
        .Property("size", &BoxCollider2D::size, &BoxCollider2D::SetSize);
}
