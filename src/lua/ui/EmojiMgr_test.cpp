// The emoji table as scripts use it: adding emoji from a UI package, code points to characters
// and back, and emoji typed into a text input.

#include "lua/ui/EmojiMgr.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/render/Canvas.h"
#include "platform/render/FontLibrary.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/UIImages.h"
#include "platform/render/UIPainter.h"
#include "platform/ui/EmojiTable.h"
#include "platform/ui/GTextField.h"
#include "platform/ui/GRoot.h"
#include "platform/ui/UIObjectFactory.h"
#include "platform/ui/UIPackage.h"
#include "testing/BundleTest.h"
#include "testing/LuaTest.h"

namespace rook {
namespace {

// The images are named by their code points in lower-case hexadecimal, which is how AddEmoji finds
// them. Chat supplies the input for the selection test and a 64 by 30 line for the drawing test,
// the same size as its render target.
constexpr const char* kEmojiPackage = R"({"id": "em01", "name": "Emoji", "items": [
    {"id": "s1", "name": "1f600", "type": "image", "file": "smile.png"},
    {"id": "h1", "name": "2764", "type": "image", "file": "heart.png"},
    {"id": "c1", "name": "Chat", "type": "component", "width": 64, "height": 30,
     "children": [{"type": "input", "name": "input"}, {"type": "text", "name": "line", "width": 64, "height": 30}]}
]})";

// Scripts reach the manager through the global `emoji`, while the C++ side looks straight into the
// toolkit's shared map.
class EmojiMgrTest : public testing::LuaTest {
protected:
    void SetUp() override {
        LuaTest::SetUp();
        // Must be set before the script below adds the package, since AddPackage gets the
        // package's text from this loader.
        ui::UIPackage::SetLoader([](const std::string& name) -> std::optional<std::string> {
            if (name == "Emoji") return std::string(kEmojiPackage);
            return std::nullopt;
        });
        Env().DoString("UIPackage.AddPackage('Emoji'); emoji = EmojiMgr.getInstance()");
    }
    void TearDown() override {
        // The manager and its map live as long as the process, so entries left here would show up
        // in the next test.
        EmojiMgr::getInstance().ClearAll();
        render::UIImages::SetLoader({});
        render::UIImages::Clear();
        render::FontLibrary::Reset();
        if (ui::GRoot::exists()) ui::GRoot::inst()->Dispose();
        ui::UIObjectFactory::Clear();
        ui::UIPackage::RemoveAllPackages();
        ui::UIPackage::SetLoader({});
        LuaTest::TearDown();
    }
    // Returns the chunk's first result as a string, which is why the chunks wrap numbers and nil
    // in tostring.
    static std::string Text(const std::string& chunk) { return Env().DoString(chunk)[0].As<std::string>(); }
};

TEST_F(EmojiMgrTest, AddEmojiTakesTheItemNamedByTheKeyInHex) {
    // The first two calls each add an entry. The third finds no item "1f601" and the fourth no
    // package, and the fourth also leaves the entry already stored for 0x1F600 alone.
    Env().DoString(R"(
        emoji:AddEmoji(0x1F600, 'Emoji', 'whatever')
        emoji:AddEmoji(0x2764, 'Emoji', '')
        emoji:AddEmoji(0x1F601, 'Emoji', '1f600')   -- no item "1f601": resName is not used
        emoji:AddEmoji(0x1F600, 'NoSuchPackage', '')
    )");
    EXPECT_EQ(Text("return emoji:GetEmoji()[0x1F600].url"), ui::UIPackage::GetItemURL("Emoji", "1f600"));
    EXPECT_EQ(Text("return emoji._emoji[0x2764].url"), ui::UIPackage::GetItemURL("Emoji", "2764"));
    // The keys are sparse code points, so the entries are counted with pairs; the length operator
    // would not count them.
    EXPECT_EQ(Text("local n = 0; for _ in pairs(emoji:GetEmoji()) do n = n + 1 end; return tostring(n)"), "2");
    EXPECT_EQ(ui::EmojiTable::Shared().size(), 2u) << "the text rendering's map";
    EXPECT_FALSE(ui::EmojiTable::Shared().contains(0x1F601));

    Env().DoString("emoji:ClearAll()");
    EXPECT_TRUE(ui::EmojiTable::Shared().empty());
}

TEST_F(EmojiMgrTest, AddEmojiForAMissingItemOrPackageAddsNothing) {
    Env().DoString("emoji:AddEmoji(0x1F602, 'Emoji', '1f602'); emoji:AddEmoji(0x1F600, 'Other', '1f600')");
    // next gives nil for an empty table, so not even a key without a URL was added.
    EXPECT_EQ(Text("return tostring(next(emoji:GetEmoji()))"), "nil");
}

TEST_F(EmojiMgrTest, CodePointsAndCharactersRoundTrip) {
    struct Case {
        const char* hex;
        const char* character;
    };
    const Case cases[] = {
        {"1f600", "\xF0\x9F\x98\x80"},  // outside the basic plane: four bytes, one character
        {"2764", "\xE2\x9D\xA4"},
        {"41", "A"},
        {"10ffff", "\xF4\x8F\xBF\xBF"},
    };
    for (const Case& c : cases) {
        Env().SetGlobal("hex", std::string(c.hex));
        // The character made here is the input of the way back below, so the two conversions are
        // checked against each other as well as against the table.
        const std::string character = Text("return emoji:GetEmojiByResName(hex)");
        EXPECT_EQ(character, c.character) << c.hex;
        Env().SetGlobal("ch", character);
        EXPECT_EQ(Text("return emoji:EmojiTo16String(ch)"), c.hex);
    }
    // Upper-case digits are accepted on the way in, while the way out writes lower case.
    EXPECT_EQ(Text("return emoji:GetEmojiByResName('1F600')"), "\xF0\x9F\x98\x80") << "either case";
    // The doubled backslash hands the escape on to Lua, which turns it into the four UTF-8 bytes.
    EXPECT_EQ(Text("return emoji:EmojiTo16String('\\u{1F600} and more')"), "1f600") << "the first character only";
}

TEST_F(EmojiMgrTest, ABadHexTextGivesNoCharacter) {
    // The texts fail for different reasons: no digits, letters past f, a sign, prefix or space
    // that a lenient number parser would accept, a value just past U+10FFFF, both ends of the
    // surrogate range, and nine digits where eight is the limit.
    for (const char* bad : {"", "xyz", "1f60g", "-1", "0x41", " 41", "110000", "d800", "dfff", "123456789"}) {
        Env().SetGlobal("hex", std::string(bad));
        EXPECT_EQ(Text("return emoji:GetEmojiByResName(hex)"), "") << bad;
    }
}

TEST_F(EmojiMgrTest, AnEncodedSurrogatePairIsOneCharacterAndABrokenTextNone) {
    struct Case {
        const char* text;
        const char* hex;
    };
    // The literal with a trailing A is written in two pieces because a hexadecimal escape would
    // otherwise take the A as one more digit. The last entry keeps a real U+FFFD apart from the
    // same value returned for broken bytes.
    const Case cases[] = {
        {"\xED\xA0\xBD\xED\xB8\x80", "1f600"},  // U+1F600 as the pair D83D DE00, three bytes each
        {"\xED\xA0\xBD", ""},                   // a high surrogate alone
        {"\xED\xA0\xBD" "A", ""},
        {"\xED\xB8\x80\xED\xA0\xBD", ""},  // the pair the wrong way round
        {"\xF0\x9F\x98", ""},              // cut short
        {"\xFF", ""},
        {"", ""},
        {"\xEF\xBF\xBD", "fffd"},  // the replacement character itself is a character
    };
    for (const Case& c : cases) {
        Env().SetGlobal("text", std::string(c.text));
        // PrintToString writes the bytes as escapes, so a failure on invalid UTF-8 stays readable.
        EXPECT_EQ(Text("return emoji:EmojiTo16String(text)"), c.hex) << ::testing::PrintToString(std::string(c.text));
    }
}

TEST_F(EmojiMgrTest, TextInputAddEmojiReplacesTheSelection) {
    // The selection is a start and a length: 3 and 5 cover "there", and "hi " with its space
    // remains.
    Env().DoString(R"(
        input = UIPackage.CreateObject('Emoji', 'Chat'):GetChild('input')
        input.text = 'hi there'
        input:SetSelection(3, 5)
        emoji:TextInputAddEmoji(input, '1f600')
    )");
    EXPECT_EQ(Text("return input.text"), "hi \xF0\x9F\x98\x80");
    // Positions count characters, not bytes: 3 + 1 = 4, although the emoji takes four bytes.
    EXPECT_EQ(Text("return tostring(input.selectionStart)"), "4") << "the caret after the one new character";
    // A selection of length 0 replaces nothing, so the heart is inserted at the front.
    Env().DoString("input:SetSelection(0, 0); emoji:TextInputAddEmoji(input, '2764')");
    EXPECT_EQ(Text("return input.text"), "\xE2\x9D\xA4hi \xF0\x9F\x98\x80");
    // A bad code point leaves the selection as it is instead of deleting it.
    Env().DoString(
        "input:SetSelection(0, 3); emoji:TextInputAddEmoji(input, 'zz'); emoji:TextInputAddEmoji(nil, '41')");
    // The text is unchanged after both refused calls: 'zz' is no hexadecimal number, and the nil
    // input is turned away before its code point is looked at.
    EXPECT_EQ(Text("return input.text"), "\xE2\x9D\xA4hi \xF0\x9F\x98\x80");
    // Three selected characters: the heart, h and i.
    EXPECT_EQ(Text("return input.selectedText"), "\xE2\x9D\xA4hi");
}

TEST_F(EmojiMgrTest, TheMarkupParserServesChatText) {
    // The markup becomes a font tag, while a bare < is escaped so that it cannot be read as the
    // start of a tag.
    EXPECT_EQ(Text("return emoji.UbbParser:Parse('[color=#ff0000]hot[/color] <3')"),
              "<font color=\"#ff0000\">hot</font> &lt;3");
    EXPECT_EQ(Text("return UBBParser():Parse('[b]x[/b]')"), "<b>x</b>");
}

TEST_F(EmojiMgrTest, AnEmojiAScriptAddsShowsAsItsPictureInText) {
    // The first count below draws the line without a picture, which needs a real font.
    ASSERT_TRUE(render::FontLibrary::Get("")) << "DejaVu Sans is not installed (fonts-dejavu-core)";
    // A solid blue picture, a colour that can be told apart from the black target.
    render::UIImages::SetLoader([](const std::string& file) -> std::optional<std::string> {
        if (file == "smile.png") return engine::SolidPng(4, 4, {0, 0, 255, 255});
        return std::nullopt;
    });
    Env().DoString(R"(
        line = UIPackage.CreateObject('Emoji', 'Chat'):GetChild('line')
        line.text = 'hi ' .. emoji:GetEmojiByResName('1f600')
    )");
    auto line = Env().Global("line").As<std::shared_ptr<ui::GTextField>>();
    ASSERT_TRUE(line);
    // Paints the line on opaque black and counts the pixels that are exactly the picture's blue,
    // so partly blended edges do not count.
    auto blue = [&] {
        render::RenderTexture target(64, 30);
        target.Clear({0, 0, 0, 1});
        render::Canvas canvas(target);
        render::UIPainter::Paint(canvas, *line, 0, 0, 1);
        int n = 0;
        for (const auto& p : target.ToColor32()) n += p.r == 0 && p.g == 0 && p.b == 255;
        return n;
    };
    EXPECT_EQ(blue(), 0) << "not in the table yet: its glyph";
    // The line's text is not set again, so the picture has to appear through the change to the map
    // alone.
    Env().DoString("emoji:AddEmoji(0x1F600, 'Emoji', '')");
    // The picture file has only 4 x 4 = 16 pixels, so more than 100 shows that it was scaled up to
    // the line.
    EXPECT_GT(blue(), 100) << "the picture, a line high";
    Env().DoString("emoji:ClearAll()");
    // Clearing the map takes the picture out of the line again, also without touching its text.
    EXPECT_EQ(blue(), 0);
}

}  // namespace
}  // namespace rook
