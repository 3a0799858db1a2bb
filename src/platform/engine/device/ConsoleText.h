#pragma once
// Text from outside (a Java layer, a plugin, a script's argument) on its way into a console
// line: at most `maxBytes` of it, cut at a character boundary, with what was left out counted.

#include <cstddef>
#include <string>
#include <string_view>

namespace rook::engine {

inline std::string ClipForConsole(std::string_view text, std::size_t maxBytes = 200) {
    if (text.size() <= maxBytes) return std::string(text);
    std::size_t cut = maxBytes;
    // Back off UTF-8 continuation bytes, so the line never ends inside a character.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return std::string(text.substr(0, cut)) + "... (" + std::to_string(text.size()) + " bytes)";
}

}  // namespace rook::engine
