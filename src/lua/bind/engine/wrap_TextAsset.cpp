// Text assets for scripts: the text (UTF-8) and the raw bytes.

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "platform/engine/assets/TextAsset.h"

ROOK_SCRIPT_FACE(TextAsset) {
    using rook::engine::TextAsset;
    rook::lua::ClassBuilder<TextAsset>(env, "TextAsset")
        .Base<rook::engine::Object>()
        .Property("text", &TextAsset::text)
        .Property("bytes", &TextAsset::bytes);
}
