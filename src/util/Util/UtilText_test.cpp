#include <gtest/gtest.h>

#include "platform/engine/device/Console.h"
#include "util/Utf8.h"
#include "util/Util/Util.h"

namespace rook {
namespace {

TEST(UtilText, GbLengthCountsGbkBytes) {
    const std::pair<std::string, int32_t> cases[] = {
        {"", 0},
        {"abc", 3},
        {"中文", 4},
        {"a中b", 4},
        {"한", 1},     // not in GBK: one "?"
        {"😀", 2},     // above U+FFFF: "?" for each UTF-16 unit
        {"\xFF", 1},   // invalid UTF-8 decodes to U+FFFD, which GBK lacks
    };
    for (const auto& [text, n] : cases) EXPECT_EQ(Util::GetGBLength(text), n) << text;
}

TEST(UtilText, StringByLimitCutsGbkBytes) {
    const std::tuple<std::string, int32_t, std::string> cases[] = {
        {"a中文", 5, "a中文"},
        {"a中文", 99, "a中文"},
        {"a中文", 3, "a中"},
        {"a中文", 4, "a中?"},  // the cut lead byte of 文 decodes as "?"
        {"a中文", 2, "a?"},
        {"a中文", 1, "a"},
        {"a中文", 0, ""},
        {"a中文", -4, ""},
        {"x한😀", 9, "x???"},  // what GBK lacks stays "?" after the round trip
    };
    for (const auto& [text, limit, cut] : cases)
        EXPECT_EQ(Util::GetStringByLimit(text, limit), cut) << text << " / " << limit;
}

std::string U(char32_t cp) {
    std::string s;
    Utf8::Append(s, cp);
    return s;
}

TEST(UtilText, ClearEmojiKeepsOnlyItsRanges) {
    // Each kept range with its edges, and the neighbours just outside.
    const std::pair<char32_t, char32_t> kept[] = {
        {0x20, 0x7E},     {0x80, 0x9F},     {0xA0, 0xBE},     {0x2000, 0x201F}, {0x2022, 0x2022},
        {0x2026, 0x2026}, {0x20AC, 0x20AC}, {0x2E80, 0xA4CF}, {0xF900, 0xFAFF}, {0xFE30, 0xFE4F},
        {0xFF00, 0xFFEF}, {0x0A, 0x0A},     {0x0D, 0x0D},
    };
    for (const auto& [first, last] : kept) {
        EXPECT_EQ(Util::ClearEmoji(U(first)), U(first)) << std::hex << uint32_t(first);
        EXPECT_EQ(Util::ClearEmoji(U(last)), U(last)) << std::hex << uint32_t(last);
    }
    const char32_t dropped[] = {0x09, 0x1F, 0x7F, 0xBF, 0x1FFF, 0x2020, 0x2021, 0x2023, 0x2025,
                                0x2027, 0x20AB, 0x20AD, 0x2E7F, 0xA4D0, 0xF8FF, 0xFB00, 0xFE2F,
                                0xFE50, 0xFEFF, 0xFFF0, 0xFFFD, 0x10000, 0x1F600, 0x10FFFF};
    for (char32_t cp : dropped) EXPECT_EQ(Util::ClearEmoji(U(cp)), "") << std::hex << uint32_t(cp);

    EXPECT_EQ(Util::ClearEmoji("Hi 😀 你好\r\n…!\xFF"), "Hi  你好\r\n…!");
}

TEST(UtilText, ClearEmojiWritesItsInputToTheConsole) {
    std::vector<std::string> lines;
    engine::Console::SetWriter([&](engine::LogType, std::string_view s) { lines.emplace_back(s); });
    Util::ClearEmoji("chat 😀");
    engine::Console::SetWriter({});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "chat 😀");
}

TEST(UtilText, UidIsTheLastPart) {
    const std::pair<const char*, const char*> cases[] = {
        {"s1_1234", "1234"}, {"a_b_c", "c"}, {"plain", "plain"}, {"trailing_", ""}, {"", ""},
    };
    for (const auto& [uid, part] : cases) EXPECT_EQ(Util::Uid(uid), part) << uid;
}

TEST(UtilText, Base64DecodesTheStandardAlphabet) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"Zg==", "f"},
        {"Zm8=", "fo"},
        {"Zm9v", "foo"},
        {"Zm9vYmFy", "foobar"},
        {"Zm9v\r\nYmFy ", "foobar"},
        {"+/8A", std::string("\xFB\xFF\x00", 3)},
    };
    for (const auto& [text, bytes] : cases) EXPECT_EQ(Util::FromBase64String(text), bytes) << text;
}

TEST(UtilText, Base64RejectsAnythingElse) {
    const std::pair<const char*, const char*> cases[] = {
        {"Zm9", "multiple of 4"},
        {"Zg=", "multiple of 4"},
        {"Zm9v-_8A", "character '-'"},
        {"Zg==Zg==", "padding inside"},
        {"====", "padding inside"},
        {"Z===", "padding inside"},
        {"Zm9\x01", "byte 1"},
    };
    for (const auto& [text, why] : cases) {
        try {
            Util::FromBase64String(text);
            ADD_FAILURE() << text << " was accepted";
        } catch (const UtilError& e) {
            EXPECT_NE(std::string(e.what()).find(why), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace rook
