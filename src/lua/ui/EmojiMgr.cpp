/*
 * Converts between code points, their hexadecimal names and UTF-8 characters, and registers
 * pictures for them in the UI toolkit's shared emoji map. Hexadecimal text passes through
 * ParseCodePoint to become a character; a character passes through FirstCodePoint to become
 * hexadecimal again. The one manager holds a reference to the toolkit's map, so what is added or
 * cleared here is what text drawing sees. Input that gives no character ends as an empty string or
 * leaves the text input untouched.
 */
#include "lua/ui/EmojiMgr.h"

#include <cctype>
#include <cstdio>
#include <optional>

#include "platform/ui/GTextInput.h"
#include "platform/ui/UIPackage.h"
#include "util/Excerpt.h"
#include "util/Log.h"
#include "util/Utf8.h"

namespace rook {
namespace {

bool IsSurrogate(char32_t cp) { return cp >= 0xD800 && cp <= 0xDFFF; }

// A surrogate written as a three-byte sequence (ED A0..BF xx), which strict UTF-8 refuses.
std::optional<char32_t> EncodedSurrogate(std::string_view text, std::size_t at) {
    if (text.size() < at + 3) return std::nullopt;
    const auto b0 = static_cast<unsigned char>(text[at]), b1 = static_cast<unsigned char>(text[at + 1]),
               b2 = static_cast<unsigned char>(text[at + 2]);
    // After ED, a second byte of 80..9F gives ordinary characters up to U+D7FF; A0..BF gives the
    // surrogates.
    if (b0 != 0xED || (b1 & 0xE0) != 0xA0 || (b2 & 0xC0) != 0x80) return std::nullopt;
    // ED A0 BD gives 0xD000 | 0x800 | 0x3D = 0xD83D.
    return static_cast<char32_t>(0xD000 | ((b1 & 0x3F) << 6) | (b2 & 0x3F));
}

// The code point `hex` gives, if it is a character.
std::optional<char32_t> ParseCodePoint(std::string_view hex) {
    // Eight digits fill 32 bits exactly, so the sum below cannot overflow before the range check.
    if (hex.empty() || hex.size() > 8) return std::nullopt;
    char32_t cp = 0;
    for (char c : hex) {
        const auto u = static_cast<unsigned char>(c);
        if (!std::isxdigit(u)) return std::nullopt;
        cp = cp * 16 + static_cast<char32_t>(std::isdigit(u) ? u - '0' : std::tolower(u) - 'a' + 10);
    }
    if (cp > 0x10FFFF || IsSurrogate(cp)) return std::nullopt;
    return cp;
}

// The first character of UTF-8 (or CESU-8) text, if it starts with one.
std::optional<char32_t> FirstCodePoint(std::string_view text) {
    if (text.empty()) return std::nullopt;
    if (const auto high = EncodedSurrogate(text, 0)) {
        const auto low = EncodedSurrogate(text, 3);
        // The low half must follow directly, three bytes on. A low half first, or a high half
        // without its partner, gives nothing.
        if (*high > 0xDBFF || !low || *low < 0xDC00) return std::nullopt;
        // For D83D DE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        return 0x10000 + ((*high - 0xD800) << 10) + (*low - 0xDC00);
    }
    std::size_t pos = 0;
    const char32_t cp = Utf8::Next(text, pos);
    // U+FFFD stands for a broken sequence unless the text holds that character itself.
    if (cp == Utf8::Replacement && text.substr(0, pos) != "\xEF\xBF\xBD") return std::nullopt;
    return cp;
}

}  // namespace

EmojiMgr::EmojiMgr() : _emoji(ui::EmojiTable::Shared()) {}

EmojiMgr& EmojiMgr::getInstance() {
    static EmojiMgr manager;
    return manager;
}

void EmojiMgr::AddEmoji(std::uint32_t key, const std::string& pkgName, const std::string& /*resName*/) {
    char name[16];
    std::snprintf(name, sizeof name, "%x", static_cast<unsigned>(key));
    const std::string url = ui::UIPackage::GetItemURL(pkgName, name);
    // An entry the key already has stays as it was.
    if (url.empty()) return;
    _emoji[key] = ui::Emoji{url};
}

std::string EmojiMgr::GetEmojiByResName(std::string_view resName) const {
    const auto cp = ParseCodePoint(resName);
    if (!cp) return "";
    std::string out;
    Utf8::Append(out, *cp);
    return out;
}

std::string EmojiMgr::EmojiTo16String(std::string_view emoji) const {
    const auto cp = FirstCodePoint(emoji);
    if (!cp) return "";
    char hex[16];
    std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(*cp));
    return hex;
}

void EmojiMgr::TextInputAddEmoji(const std::shared_ptr<ui::GTextInput>& input, std::string_view resName) {
    if (!input) {
        Log::Error("EmojiMgr.TextInputAddEmoji: no text input");
        return;
    }
    const std::string character = GetEmojiByResName(resName);
    if (character.empty()) {
        Log::Warning("EmojiMgr.TextInputAddEmoji: '{0}' is no hexadecimal code point", Excerpt(resName));
        return;
    }
    // Reached only with a character in hand, because replacing with an empty text would delete the
    // selection.
    input->ReplaceSelection(character);
}

void EmojiMgr::ClearAll() {
    Log::Debug("EmojiMgr.ClearAll");
    _emoji.clear();
}

}  // namespace rook
