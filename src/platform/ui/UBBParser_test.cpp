#include "platform/ui/UBBParser.h"

#include <gtest/gtest.h>

namespace rook::ui {
namespace {

TEST(UBBParser, MarkupBecomesRichTextAndPlainTextStaysPlain) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"hello", "hello"},
        {"[b]bold[/b] [i]it[/i] [u]under[/u]", "<b>bold</b> <i>it</i> <u>under</u>"},
        {"[color=#FF0000]red[/color]", "<font color=\"#ff0000\">red</font>"},
        {"[color=#ff000080]half[/color]", "<font color=\"#ff000080\">half</font>"},
        {"[size=20]big[/size]", "<font size=\"20\">big</font>"},
        {"[url=http://a.b/?x=1&y=2]link[/url]", "<a href=\"http://a.b/?x=1&amp;y=2\">link</a>"},
        {"[url]http://a.b[/url]", "<a href=\"http://a.b\">http://a.b</a>"},
        {"[img]ui://Emoji/1f600[/img]!", "<img src=\"ui://Emoji/1f600\"/>!"},
        {"[B]upper[/b]", "<b>upper</b>"},
        // Nesting: closing an outer tag closes what is inside it; open tags close at the end.
        {"[b][i]x[/b]y", "<b><i>x</i></b>y"},
        {"[color=#00ff00][size=12]x", "<font color=\"#00ff00\"><font size=\"12\">x</font></font>"},
        // Stays text: unknown tags, bad values, closings of nothing, a lone bracket.
        {"[blink]x[/blink]", "[blink]x[/blink]"},
        {"[color=red]x[/color]", "[color=red]x[/color]"},
        {"[size=0]x[/size] [size=big]y", "[size=0]x[/size] [size=big]y"},
        {"[/b]x", "[/b]x"},
        {"a [ b ] [", "a [ b ] ["},
        {"[[b]x]", "[<b>x]</b>"},
        {"[img]no end", "[img]no end"},
        {"[img][/img]", "[img][/img]"},
        // A player's text never becomes a tag.
        {"<script>&", "&lt;script&gt;&amp;"},
        {"[url=\"><img src=x>]t[/url]", "<a href=\"&quot;&gt;&lt;img src=x&gt;\">t</a>"},
        {"[img]x\"/><b>[/img]", "<img src=\"x&quot;/&gt;&lt;b&gt;\"/>"},
        {"", ""},
    };
    const UBBParser parser;
    for (const Case& c : cases) EXPECT_EQ(parser.Parse(c.in), c.out) << c.in;
}

TEST(UBBParser, TagsPastTheDepthStayText) {
    std::string in, out;
    for (int i = 0; i < UBBParser::kMaxDepth; ++i) {
        in += "[b]";
        out += "<b>";
    }
    in += "[i]x";
    out += "[i]x";
    for (int i = 0; i < UBBParser::kMaxDepth; ++i) out += "</b>";
    EXPECT_EQ(UBBParser().Parse(in), out);
}

TEST(UBBParser, LongRunsOfUnclosedTagsComeBackAsTheyWere) {
    // Each of these once looked for its end again from every tag.
    for (const std::string unit : {"[img]", "[url]", "[", "[b"}) {
        std::string in;
        for (int i = 0; i < 100000; ++i) in += unit;
        EXPECT_EQ(UBBParser().Parse(in), in) << unit;
    }
}

}  // namespace
}  // namespace rook::ui
