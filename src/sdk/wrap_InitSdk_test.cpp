#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "lua/bind/LuaEnv.h"
#include "lua/bind/LuaError.h"
#include "sdk/CheckDeviceLevelUtil.h"
#include "testing/InitSdkTest.h"

namespace rook {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class InitSdkScripts : public testing::InitSdkTest {};

TEST_F(InitSdkScripts, ScriptsReachTheFacadeAndItsState) {
    InstallLayer();
    AddFacade();
    lua::LuaEnv env;
    env.DoString(R"(
        InitSdk.SelectPic(true)
        InitSdk.RequestPermissions({"CAMERA", "STORAGE"})
        granted = InitSdk.IsHavePermissions({"CAMERA"})
        InitSdk.NotchHeightInfo('{"topNotchHeight": 66}')
        InitSdk.chinaInitStatus = 2
        InitSdk.storeChannel = "googleplay"
        stage = InitSdk.Stage
        safe = InitSdk.orvelmontSDKChinaInstance:GetAppleSafeArea()
        InitSdk.orvelmontSDKInstance = OrvelmontSDK()
        levels = {DeviceLevel.Low, DeviceLevel.Mid, DeviceLevel.High}
        level = CheckDeviceLevelUtil.GetDevicePerformanceLevel()
        lastStep = LossReason.recommend_gate
        community = InitSdk.OnJoinCommunity("https://c.example")
    )",
                 "face");
    EXPECT_THAT(JavaCalls(), ElementsAre(Call(R"(selectImage("1"))"), Call(R"(reqPermissions("CAMERA", "STORAGE"))"),
                                         Call(R"(isHavePermissions("CAMERA"))"),
                                         Call(R"(onJoinCommunity("https://c.example"))")));
    EXPECT_TRUE(env.Global("granted").As<bool>());
    EXPECT_EQ(InitSdk::topNotchHeight, 66);
    EXPECT_EQ(InitSdk::chinaInitStatus, 2);
    EXPECT_EQ(InitSdk::storeChannel, "googleplay");
    EXPECT_EQ(env.Global("stage").As<std::string>(), "Develop");
    EXPECT_EQ(env.Global("safe").As<std::string>(), "");
    EXPECT_TRUE(InitSdk::orvelmontSDKInstance);
    EXPECT_EQ(env.Global("levels").As<std::vector<int>>(), (std::vector<int>{0, 1, 2}));
    // The device's own rating, as native code gets it.
    EXPECT_EQ(env.Global("level").As<int>(), static_cast<int>(CheckDeviceLevelUtil::GetDevicePerformanceLevel()));
    EXPECT_EQ(env.Global("lastStep").As<int>(), 35);
    EXPECT_TRUE(env.Global("community").As<bool>());
}

TEST_F(InitSdkScripts, BadJsonFromScriptsIsALuaError) {
    lua::LuaEnv env;
    try {
        env.DoString("InitSdk.setNewScreenResolution('[1]')", "face");
        ADD_FAILURE() << "no error";
    } catch (const lua::LuaError& e) {
        EXPECT_THAT(e.what(), HasSubstr("InitSdk.setNewScreenResolution: not a JSON object: [1]"));
    }
}

}  // namespace
}  // namespace rook
