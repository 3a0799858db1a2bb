// The debug switches as scripts see them: whatever is set, they read off.

#include <gtest/gtest.h>

#include "testing/LuaTest.h"

namespace rook {
namespace {

class DebuggerFace : public testing::LuaTest {};

TEST_F(DebuggerFace, SwitchesReadOffWhateverIsSet) {
    auto values = Env().DoString(R"(
        Debugger.LuaDebugEnable = true
        Debugger.ConnectType = 2
        Debugger.SetHotReloadUIEnable(true, true)
        return Debugger.LuaDebugEnable, Debugger.ConnectType, Debugger.HotReloadUIEnable)");
    ASSERT_EQ(values.size(), 3u);
    EXPECT_FALSE(values[0].As<bool>());
    EXPECT_EQ(values[1].As<int>(), 0);
    EXPECT_FALSE(values[2].As<bool>());
}

}  // namespace
}  // namespace rook
