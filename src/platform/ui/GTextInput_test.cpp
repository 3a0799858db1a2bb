// A text input's selection counts characters of UTF-8 text, stays within it, and is replaced
// in place.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/ui/GTextInput.h"
#include "testing/UITest.h"

namespace rook::ui {
namespace {

using GTextInputTest = UITest;

TEST_F(GTextInputTest, ReplacingTheSelection) {
    struct Case {
        const char* text;
        int start, length;
        const char* inserted;
        const char* result;
        int caretAfter;
    };
    const Case cases[] = {
        {"hello", 1, 3, "EY", "hEYo", 3},
        {"hello", 5, 0, "!", "hello!", 6},
        {"hello", 99, 4, "!", "hello!", 6},             // a start past the end is the end
        {"hello", 3, -2, "", "hlo", 1},                 // a negative length selects backwards
        {"h\xC3\xA9llo", 1, 1, "e", "hello", 2},          // é is one character of two bytes
        {"ab", 1, 0, "\xF0\x9F\x98\x80", "a\xF0\x9F\x98\x80" "b", 2},  // an emoji is one character
        {"", 0, 0, "x", "x", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + std::string(" at ") + std::to_string(c.start));
        auto input = std::make_shared<GTextInput>();
        input->SetText(c.text);
        input->SetSelection(c.start, c.length);
        input->ReplaceSelection(c.inserted);
        EXPECT_EQ(input->text(), c.result);
        EXPECT_EQ(input->selectionStart(), c.caretAfter);
        EXPECT_EQ(input->selectionLength(), 0);
    }
}

TEST_F(GTextInputTest, TheSelectedTextAndAFocusedCaretFollowTheText) {
    auto input = std::make_shared<GTextInput>();
    input->SetText("h\xC3\xA9llo");
    input->SetSelection(1, 2);
    EXPECT_EQ(input->selectedText(), "\xC3\xA9l");
    input->RequestFocus();
    input->ReplaceSelection("E");
    ASSERT_NE(GTextInput::caret(), nullptr);
    EXPECT_EQ(GTextInput::caret()->position, 2);
    // The text shrank under the selection: it is kept within the text before replacing.
    input->SetSelection(3, 2);
    input->SetText("a");
    input->ReplaceSelection("b");
    EXPECT_EQ(input->text(), "ab");
    GTextInput::ResetCaret();
}

}  // namespace
}  // namespace rook::ui
