// Sprite atlases for scripts: their sprites by name, all of them, and the texture.

#include <string_view>

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "platform/engine/assets/Sprite.h"
#include "platform/engine/assets/SpriteAtlas.h"
#include "platform/engine/assets/Texture2D.h"

ROOK_SCRIPT_FACE(SpriteAtlas) {
    using rook::engine::SpriteAtlas;
    rook::lua::ClassBuilder<SpriteAtlas>(env, "SpriteAtlas")
        .Base<rook::engine::Object>()
        .Property("spriteCount", &SpriteAtlas::spriteCount)
        .Property("texture", &SpriteAtlas::texture)
        .Method("GetSprite", [](const SpriteAtlas& a, std::string_view name) { return a.GetSprite(name); })
        .Method("GetSprites", &SpriteAtlas::GetSprites);
}
