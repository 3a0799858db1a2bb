// The camera family's classes walked from Lua against docs/lua/camera.md.

#include <gtest/gtest.h>

#include "camera/TactileListener.h"
#include "lua/bind/LuaEnv.h"
#include "testing/EngineTest.h"
#include "testing/ScriptFaceReference.h"

namespace rook {
namespace {

class CameraFaceWalkTest : public engine::EngineTest {
protected:
    void TearDown() override {
        TactileListener::Destroy();
        EngineTest::TearDown();
    }
};

TEST_F(CameraFaceWalkTest, EveryMemberIsWhereTheReferenceSays) {
    lua::LuaEnv env;
    const auto problems = testing::WalkFamily(env, "camera",
                                              {
                                                  {"TactileListener", "TactileListener.Instance"},
                                                  {"CameraController", "GameObject('walk rig'):AddComponent('CameraController')"},
                                                  {"CameraCopy", "GameObject('walk copy'):AddComponent('CameraCopy')"},
                                                  {"CameraSetting", "CameraSetting()"},
                                                  {"CameraCtrl", "GameObject('walk map'):AddComponent('CameraCtrl')"},
                                              });
    for (const auto& p : problems) ADD_FAILURE() << p;
}

}  // namespace
}  // namespace rook
