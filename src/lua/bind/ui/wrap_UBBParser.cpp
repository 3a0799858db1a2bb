// The toolkit's markup parser and emoji entries for scripts.

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "platform/ui/EmojiTable.h"
#include "platform/ui/UBBParser.h"

ROOK_SCRIPT_FACE(UBBParser) {
    using rook::ui::UBBParser;
    rook::lua::ClassBuilder<UBBParser>(env, "UBBParser")
        .Constructor<>()
        .Method("Parse", &UBBParser::Parse);
    rook::lua::ClassBuilder<rook::ui::Emoji>(env, "Emoji")
        .Field("url", &rook::ui::Emoji::url);
}
