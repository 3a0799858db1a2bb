// Sprites for scripts: the texture they cut from and their pixels per unit.

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "platform/engine/assets/Sprite.h"
#include "platform/engine/assets/Texture2D.h"

ROOK_SCRIPT_FACE(Sprite) {
    using rook::engine::Sprite;
    rook::lua::ClassBuilder<Sprite>(env, "Sprite")
        .Base<rook::engine::Object>()
        .Property("texture", &Sprite::texture)
        .Property("pixelsPerUnit", &Sprite::pixelsPerUnit);
}
