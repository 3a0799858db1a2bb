#include "util/Utf8.h"

#include <gtest/gtest.h>

#include <vector>

namespace rook {
namespace {

std::vector<char32_t> Decode(std::string_view s) {
    std::vector<char32_t> out;
    for (size_t pos = 0; pos < s.size();) out.push_back(Utf8::Next(s, pos));
    return out;
}

constexpr char32_t R = Utf8::Replacement;

TEST(Utf8, DecodesValidAndReplacesInvalidSequences) {
    const std::pair<std::string, std::vector<char32_t>> cases[] = {
        {"a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80", {U'a', 0xE9, 0x4E2D, 0x1F600}},
        {"\xC0\xAF", {R, R}},                   // overlong: each byte on its own
        {"\xED\xA0\x80", {R, R, R}},            // a surrogate
        {"\xF4\x90\x80\x80", {R, R, R, R}},     // above U+10FFFF
        {"\xE4\xB8", {R}},                      // cut short: one replacement for the prefix
        {"\xE4\xB8" "a", {R, U'a'}},
        {"\x80\xBF", {R, R}},
        {"\xF0\x9F\x98", {R}},
    };
    for (const auto& [bytes, cps] : cases) EXPECT_EQ(Decode(bytes), cps);
}

TEST(Utf8, SanitizeKeepsValidTextAsItIs) {
    EXPECT_EQ(Utf8::Sanitize("中文 \xEF\xBF\xBD ok"), "中文 \xEF\xBF\xBD ok");
    EXPECT_EQ(Utf8::Sanitize("a\xFF" "b\xE4\xB8"), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
    EXPECT_FALSE(Utf8::IsValid("\xC3"));
    EXPECT_TRUE(Utf8::IsValid(""));
}

TEST(Utf8, EncodesEveryLength) {
    for (char32_t cp : {char32_t{0x24}, char32_t{0xA2}, char32_t{0x20AC}, char32_t{0x10348}}) {
        std::string s;
        Utf8::Append(s, cp);
        EXPECT_EQ(Decode(s), std::vector<char32_t>{cp});
    }
    std::string s;
    Utf8::Append(s, 0xD800);
    EXPECT_EQ(s, "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace rook
