#include "util/Excerpt.h"

#include <gtest/gtest.h>

namespace rook {
namespace {

TEST(ExcerptTest, CutsLongTextsAndKeepsOneLine) {
    struct Case {
        std::string text;
        size_t limit;
        std::string expected;
    };
    const Case cases[] = {
        {"short", 512, "short"},
        {std::string(600, 'a'), 512, std::string(512, 'a') + "\u2026 (600 bytes)"},
        {"line\nbreak\r\0end", 512, "line\\nbreak\\r"},
        {std::string("a\0b", 3), 512, "a\\0b"},
        // "é" is two bytes: a cut inside it steps back before it.
        {"ab\xC3\xA9xyz", 3, "ab\u2026 (7 bytes)"},
        {"", 512, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Excerpt(c.text, c.limit), c.expected) << c.text;
}

}  // namespace
}  // namespace rook
