// EmojiMgr for scripts: the one table from getInstance(), its map as a copy, the markup parser,
// and the conversions between hex code points and characters.

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "lua/ui/EmojiMgr.h"
#include "platform/ui/GTextInput.h"

ROOK_SCRIPT_FACE(EmojiMgr) {
    using rook::EmojiMgr;
    rook::lua::ClassBuilder<EmojiMgr>(env, "EmojiMgr")
        .Function("getInstance", &EmojiMgr::getInstance)
        .Property("_emoji", [](const EmojiMgr& m) { return m._emoji; })
        .Property("UbbParser", [](EmojiMgr& m) -> rook::ui::UBBParser& { return m.UbbParser; })
        .Method("AddEmoji", &EmojiMgr::AddEmoji)
        .Method("GetEmoji", [](const EmojiMgr& m) { return m.GetEmoji(); })
        .Method("GetEmojiByResName", &EmojiMgr::GetEmojiByResName)
        .Method("EmojiTo16String", &EmojiMgr::EmojiTo16String)
        .Method("TextInputAddEmoji", &EmojiMgr::TextInputAddEmoji)
        .Method("ClearAll", &EmojiMgr::ClearAll);
}
