#include "util/Excerpt.h"

#include <string>

namespace rook {

std::string Excerpt(std::string_view text, size_t limit) {
    size_t cut = text.size();
    if (cut > limit) {
        cut = limit;
        // Step back over continuation bytes so a character is never split.
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    }
    std::string out;
    out.reserve(cut + 24);
    for (char c : text.substr(0, cut)) {
        switch (c) {
            case '\0': out += "\\0"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default: out += c;
        }
    }
    if (cut < text.size()) out += "\u2026 (" + std::to_string(text.size()) + " bytes)";
    return out;
}

}  // namespace rook
