// Text helpers: GBK lengths and cuts, emoji removal, uid suffixes, Base64.

#include <array>
#include <string>

#include "platform/engine/device/Console.h"
#include "util/Gbk.h"
#include "util/Utf8.h"
#include "util/Util/Util.h"

namespace rook {
namespace {

struct Range {
    char32_t first, last;
};

// Everything outside these is dropped, in particular every character above U+FFFF.
constexpr Range kKept[] = {
    {0x000A, 0x000A}, {0x000D, 0x000D}, {0x0020, 0x007E}, {0x0080, 0x009F}, {0x00A0, 0x00BE},
    {0x2000, 0x201F}, {0x2022, 0x2022}, {0x2026, 0x2026}, {0x20AC, 0x20AC}, {0x2E80, 0xA4CF},
    {0xF900, 0xFAFF}, {0xFE30, 0xFE4F}, {0xFF00, 0xFFEF},
};

bool Kept(char32_t cp) {
    for (const Range& r : kKept)
        if (cp >= r.first && cp <= r.last) return true;
    return false;
}

constexpr std::array<int8_t, 256> kBase64 = [] {
    std::array<int8_t, 256> t{};
    t.fill(-1);
    constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
    return t;
}();

[[noreturn]] void NotBase64(const std::string& why) {
    throw UtilError("FromBase64String: not valid Base64: " + why);
}

}  // namespace

int32_t Util::GetGBLength(std::string_view utf8String) {
    return static_cast<int32_t>(Gbk::Encode(utf8String).size());
}

std::string Util::GetStringByLimit(std::string_view utf8String, int32_t limit) {
    if (limit <= 0) return "";
    std::string gbk = Gbk::Encode(utf8String);
    if (gbk.size() > static_cast<size_t>(limit)) gbk.resize(static_cast<size_t>(limit));
    return Gbk::Decode(gbk);
}

std::string Util::ClearEmoji(std::string_view str) {
    engine::Console::Log(str);
    std::string out;
    out.reserve(str.size());
    for (size_t pos = 0; pos < str.size();) {
        const size_t start = pos;
        const char32_t cp = Utf8::Next(str, pos);
        // A decoding failure yields U+FFFD, which is not kept either.
        if (Kept(cp)) out.append(str.substr(start, pos - start));
    }
    return out;
}

std::string Util::Uid(std::string_view uid) {
    const size_t cut = uid.rfind('_');
    return std::string(cut == std::string_view::npos ? uid : uid.substr(cut + 1));
}

Util::Bytes Util::FromBase64String(std::string_view str) {
    std::string digits;
    digits.reserve(str.size());
    for (char c : str)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') digits += c;
    if (digits.size() % 4 != 0)
        NotBase64("length " + std::to_string(digits.size()) + " is not a multiple of 4");
    size_t pad = 0;
    while (pad < 2 && pad < digits.size() && digits[digits.size() - 1 - pad] == '=') ++pad;
    Bytes out;
    out.reserve(digits.size() / 4 * 3);
    uint32_t acc = 0;
    const size_t end = digits.size() - pad;
    for (size_t i = 0; i < end; ++i) {
        const int8_t v = kBase64[static_cast<unsigned char>(digits[i])];
        if (v < 0) {
            const unsigned char c = static_cast<unsigned char>(digits[i]);
            NotBase64(c == '=' ? "padding inside the text"
                      : c >= 0x20 && c < 0x7F ? std::string("character '") + digits[i] + "'"
                                              : "byte " + std::to_string(c));
        }
        acc = acc << 6 | static_cast<uint32_t>(v);
        if (i % 4 == 3) {
            out += static_cast<char>(acc >> 16);
            out += static_cast<char>(acc >> 8);
            out += static_cast<char>(acc);
            acc = 0;
        }
    }
    if (pad == 2) out += static_cast<char>(acc >> 4);
    if (pad == 1) {
        out += static_cast<char>(acc >> 10);
        out += static_cast<char>(acc >> 2);
    }
    return out;
}

}  // namespace rook
