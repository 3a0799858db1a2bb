// The SDK facade's classes walked from Lua against docs/lua/sdk.md.

#include <gtest/gtest.h>

#include <memory>

#include "lua/bind/LuaEnv.h"
#include "platform/engine/scene/GameObject.h"
#include "sdk/InitSdk.h"
#include "sdk/NotifyMgr.h"
#include "sdk/OrvelmontSDK.h"
#include "testing/InitSdkTest.h"
#include "testing/ScriptFaceReference.h"

namespace rook {
namespace {

class SdkFaceWalk : public testing::InitSdkTest {};

TEST_F(SdkFaceWalk, EveryMemberIsWhereTheReferenceSays) {
    // The facade on its object fills InitSdk.Instance and the iOS SDK slot; the other slot is
    // the scripts' own to fill, as a walk finds an empty field missing.
    AddFacade();
    InitSdk::orvelmontSDKInstance = std::make_shared<OrvelmontSDK>();
    // The notification manager is the instance once it has started.
    engine::GameObject::Create("Notify")->AddComponent<NotifyMgr>();
    Frames(1);
    lua::LuaEnv env;
    // InitSdk, CheckDeviceLevelUtil, OrvelEvent, LocalNotification, LocalNotificationIOS and
    // the simulated pieces have class-level members only, OrvelmontSDK none but its
    // constructor; DeviceLevel is a table of numbers.
    const auto problems = testing::WalkFamily(env, "sdk",
                                              {{"OrvelmontSDKChina", "OrvelmontSDKChina.Instance"},
                                               {"OrvelmontSDKEventHandler", "OrvelmontSDKEventHandler.Instance"},
                                               {"OrvelmontSDKListener", "OrvelmontSDKEventHandler.Instance"},
                                               {"NotifyMgr", "NotifyMgr.Instance"},
                                               {"Action", "Action()"}});
    for (const auto& p : problems) ADD_FAILURE() << p;
}

}  // namespace
}  // namespace rook
