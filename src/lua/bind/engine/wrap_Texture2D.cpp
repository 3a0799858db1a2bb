// Textures for scripts: their size, their pixels (from the bottom left) and their PNG encoding.

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "platform/engine/assets/Texture2D.h"

ROOK_SCRIPT_FACE(Texture2D) {
    using rook::engine::Texture2D;
    rook::lua::ClassBuilder<Texture2D>(env, "Texture2D")
        .Base<rook::engine::Object>()
        .Property("width", &Texture2D::width)
        .Property("height", &Texture2D::height)
        .Method("EncodeToPNG", &Texture2D::EncodeToPNG)
        .Method("GetPixel", &Texture2D::GetPixel)
        .Method("GetPixels", &Texture2D::GetPixels);
}
