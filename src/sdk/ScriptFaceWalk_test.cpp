// The SDK facade's classes walked from Lua against docs/lua/sdk.md.

#include <gtest/gtest.h>

#include <memory>

#include "lua/bind/LuaEnv.h"
#include "sdk/InitSdk.h"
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
    lua::LuaEnv env;
    // InitSdk and CheckDeviceLevelUtil have class-level members only, OrvelmontSDK none but
    // its constructor; DeviceLevel is a table of numbers.
    const auto problems = testing::WalkFamily(env, "sdk", {{"OrvelmontSDKChina", "OrvelmontSDKChina.Instance"}});
    for (const auto& p : problems) ADD_FAILURE() << p;
}

}  // namespace
}  // namespace rook
