#include "util/Format.h"

#include <gtest/gtest.h>

namespace rook {
namespace {

struct Case {
    const char* fmt;
    FormatArgs args;
    const char* expected;
};

TEST(Format, Placeholders) {
    const Case cases[] = {
        {"plain", {}, "plain"},
        {"{0}", {42}, "42"},
        {"{1}-{0}-{1}", {"a", "b"}, "b-a-b"},
        {"{{literal}} {0}", {1}, "{literal} 1"},
        {"}}{{", {}, "}{"},
        {"[{0,5}]", {"ab"}, "[   ab]"},
        {"[{0,-5}]", {"ab"}, "[ab   ]"},
        {"{0}", {true}, "True"},
        {"{0}", {nullptr}, ""},
        {"{0}", {-7LL}, "-7"},
        {"{0}", {0.5}, "0.5"},
        {"{0}", {3.0}, "3"},
        {"{0}", {1e-7}, "1E-07"},
        {"{0}", {1.5e20}, "1.5E+20"},
        {"{0:0.00}", {3.14159}, "3.14"},
        {"{0:0.00}", {2.0}, "2.00"},
        {"{0:#.##}", {2.5}, "2.5"},
        {"{0:#,##0}", {1234567}, "1,234,567"},
        {"{0:F2}", {1.005f}, "1.00"},
        {"{0:F0}", {2.5}, "3"},
        {"{0:N2}", {1234.5}, "1,234.50"},
        {"{0:D5}", {42}, "00042"},
        {"{0:X}", {255}, "FF"},
        {"{0:x4}", {255}, "00ff"},
        {"{0:F7}", {0.0012345}, "0.0012345"},
        {"{0:0.00}", {"text"}, "text"},
        {"中文{0}", {"字"}, "中文字"},
    };
    for (const auto& c : cases) EXPECT_EQ(Format(c.fmt, c.args), c.expected) << c.fmt;
}

TEST(Format, MalformedStringsRaise) {
    const Case cases[] = {
        {"{", {}, ""},          {"}", {}, ""},         {"{0", {1}, ""},      {"{a}", {1}, ""},
        {"{1}", {1}, ""},       {"{0,}", {1}, ""},     {"{0 x}", {1}, ""},   {"{}", {1}, ""},
        {"{0:D}", {1.5}, ""},   {"{-1}", {1}, ""},
    };
    for (const auto& c : cases) EXPECT_THROW(Format(c.fmt, c.args), FormatError) << c.fmt;
}

TEST(Format, VariadicFormMatchesList) {
    EXPECT_EQ(Format("{0} use {1}s", "load", 1.25), "load use 1.25s");
    EXPECT_EQ(Format("{0}", std::string("s")), "s");
}

}  // namespace
}  // namespace rook
