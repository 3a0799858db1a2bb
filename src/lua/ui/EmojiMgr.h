#pragma once
// The emoji table: code points of chat emoji mapped to image items of a UI package. Its map is
// the UI toolkit's own (ui::EmojiTable), so a text field that holds an emoji draws its picture.
// Code points are written in lower-case hexadecimal ("1f600"), which is also the item's name.
//
// Texts are UTF-8. A character outside the basic plane is one code point of four bytes; a text
// that carries it as an encoded surrogate pair instead (two three-byte sequences, as CESU-8 and
// text passed through UTF-16 tools give it) is read as that one character too.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/EmojiTable.h"
#include "platform/ui/UBBParser.h"

namespace rook {

namespace ui {
class GTextInput;
}

class EmojiMgr {
public:
    static EmojiMgr& getInstance();

    // The toolkit's emoji map.
    ui::EmojiMap& _emoji;
    // The markup parser scripts use for chat texts.
    ui::UBBParser UbbParser;

    // Adds `key` when UI package `pkgName` (added already) has an item named `key` in hex;
    // nothing otherwise. `resName` is not used.
    void AddEmoji(std::uint32_t key, const std::string& pkgName, const std::string& resName);
    const ui::EmojiMap& GetEmoji() const { return _emoji; }
    // The one-character text of the code point `resName` gives in hex; "" for a text that is
    // no hex number of a character (empty, other letters, a surrogate, past U+10FFFF).
    std::string GetEmojiByResName(std::string_view resName) const;
    // The code point of the first character of `emoji` in lower-case hex; "" for an empty
    // text, a broken sequence or an unpaired surrogate.
    std::string EmojiTo16String(std::string_view emoji) const;
    // The character of `resName` in place of the input's selection; nothing for a null input
    // or a `resName` that gives no character (the selection is kept).
    void TextInputAddEmoji(const std::shared_ptr<ui::GTextInput>& input, std::string_view resName);
    void ClearAll();

private:
    EmojiMgr();
};

}  // namespace rook
