#pragma once
// The emoji the UI's text shows as pictures: code point -> the package item that stands for it.
// One table for the whole toolkit, which every text field's drawing reads; the shell fills it.

#include <cstdint>
#include <map>
#include <string>

namespace rook::ui {

struct Emoji {
    std::string url;  // "ui://<pkgId><itemId>" of an image item
};

using EmojiMap = std::map<std::uint32_t, Emoji>;

class EmojiTable {
public:
    static EmojiMap& Shared();
};

}  // namespace rook::ui
