// A text field's alignment from Lua: the package's values read back as enumeration numbers,
// set from scripts, and numbers outside the enumerations refused without changing the field.

#include <gtest/gtest.h>

#include <string>

#include "lua/bind/LuaEnv.h"
#include "testing/UITest.h"

namespace rook::lua {
namespace {

// label carries both alignments in the package and entry carries neither, so one window covers
// values read from the data as well as the defaults.
constexpr const char* kForm = R"({"id": "frm1", "name": "Form", "items": [
  {"id": "w", "name": "Window", "type": "component", "width": 300, "height": 200, "children": [
    {"type": "text", "name": "label", "align": "right", "verticalAlign": "bottom"},
    {"type": "input", "name": "entry"}
  ]}
]})";

class GTextFieldFaceTest : public ui::UITest {
protected:
    // The package has to be served before the script adds it by name. win is a Lua global, so the
    // test's own script can use it.
    void SetUp() override {
        UITest::SetUp();
        Serve("Form", kForm);
        env.DoString(R"(
            UIPackage.AddPackage('Form')
            win = UIPackage.CreateObject('Form', 'Window')
        )");
    }
    LuaEnv env;
};

TEST_F(GTextFieldFaceTest, AlignmentIsReadSetAndChecked) {
    // Only entry is given new values, while the two refused assignments go to label. Its
    // alignments at the end can thus be compared with what the package gave it. Each pcall turns
    // the Lua error into a false and a message, so the script runs on to its return.
    auto result = env.DoString(R"(
        local label, entry = win:GetChild('label'), win:GetChild('entry')
        local read = label.align == AlignType.Right and label.verticalAlign == VertAlignType.Bottom
        local defaults = entry.align == AlignType.Left and entry.verticalAlign == VertAlignType.Top
        entry.align = AlignType.Center
        entry.verticalAlign = VertAlignType.Middle
        local set = entry.align == AlignType.Center and entry.verticalAlign == VertAlignType.Middle
        local okA, errA = pcall(function() label.align = 3 end)
        local okV, errV = pcall(function() label.verticalAlign = -1 end)
        return read, defaults, set, okA, tostring(errA), okV, tostring(errV), label.align, label.verticalAlign
    )");
    ASSERT_EQ(result.size(), 9u);
    EXPECT_TRUE(result[0].As<bool>()) << "the package's values";
    EXPECT_TRUE(result[1].As<bool>()) << "left and top by default";
    EXPECT_TRUE(result[2].As<bool>()) << "set from the script";
    EXPECT_FALSE(result[3].As<bool>());
    // 3 is one past the last value and -1, further down, one below the first, so both ends of the
    // range are checked.
    EXPECT_NE(result[4].As<std::string>().find("align 3 is not one of its values"), std::string::npos);
    EXPECT_FALSE(result[5].As<bool>());
    EXPECT_NE(result[6].As<std::string>().find("verticalAlign -1 is not one of its values"), std::string::npos);
    // 2 is Right for align and, in the next check, Bottom for verticalAlign: the values label had
    // from the package.
    EXPECT_EQ(result[7].As<int>(), 2) << "a refused value leaves the field as it was";
    EXPECT_EQ(result[8].As<int>(), 2);
}

}  // namespace
}  // namespace rook::lua
