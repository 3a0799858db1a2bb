// The screen as scripts reach it: its operations, its flags and the tips.

#include <gtest/gtest.h>

#include "lua/bind/LuaEnv.h"
#include "testing/HotUpdateTest.h"
#include "update/screen/LoadingTip.h"

namespace rook {
namespace {

class LuaHULoadingTest : public testing::HotUpdateTest {};

TEST_F(LuaHULoadingTest, ScriptsDriveTheScreen) {
    lua::LuaEnv env;
    env.DoString(R"(
        HULoading.insPlay = false
        HULoading.Open()
        HULoading.SetLoadingTip("login_failed")
        HULoading.SetLoadingPercent(0.42, 42, 100)
        HULoading.OnBtnRepairClick()
    )");
    ASSERT_TRUE(HULoading::ins);
    EXPECT_EQ(HULoading::ins->m_c1->selectedIndex(), 0);
    EXPECT_EQ(HULoading::ins->m_txtUp->text(), "下载中 42%");
    EXPECT_EQ(HULoading::ins->m_textDown->text(), LoadingTip::tips["login_failed"]["en"]);
    EXPECT_TRUE(Top<UI_Alert2>());
    auto values = env.DoString(R"(
        return HULoading.packageAdded, HULoading.reported[40], LoadingTip.languages.Japanese,
               LoadingTip.GetTip("login_failed") == LoadingTip.tips.login_failed.en
    )");
    EXPECT_TRUE(values[0].As<bool>());
    EXPECT_TRUE(values[1].As<bool>());
    EXPECT_EQ(values[2].As<std::string>(), "jp");
    EXPECT_TRUE(values[3].As<bool>());
    EXPECT_THROW(env.DoString("HULoading.SetTransferPercent('many', 2)"), lua::LuaError);
}

}  // namespace
}  // namespace rook
