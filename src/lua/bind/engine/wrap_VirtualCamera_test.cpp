// The camera rig from scripts: virtual cameras with their lens and body, and a brain whose
// blend a script watches frame by frame.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "lua/bind/LuaEnv.h"
#include "lua/bind/LuaError.h"
#include "platform/engine/camera/Camera.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/scene/Transform.h"
#include "platform/rig/Brain.h"
#include "platform/rig/VirtualCamera.h"
#include "testing/EngineTest.h"

namespace rook::lua {
namespace {

using engine::LogType;
using engine::Vector3;

constexpr float kFrame = 1.0f / 30.0f;  // the virtual clock's frame

// The real orthographic camera with a brain, and the overview camera it follows, made by a
// script as a world-map scene makes them.
class LuaRigTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        env.DoString(R"(
            local real = GameObject('MapCamera')
            camera = real:AddComponent('Camera')
            camera.orthographic = true
            brain = real:AddComponent('Brain')
            local overview = GameObject('MapVCamera')
            overview.transform.position = Vector3(0, 10, -6.84)
            map = overview:AddComponent('VirtualCamera')
            map.m_Lens.OrthographicSize = 10
            local function standby(name)
                local go = GameObject(name)
                go:SetActive(false)
                return go:AddComponent('VirtualCamera')
            end
            move = standby('StandbyMoveVCamera')
            close = standby('StandbyCloseVCamera')
        )");
        RunFrames(1);
    }
    template <class T>
    T Eval(const std::string& expression) {
        return env.DoString("return " + expression).at(0).As<T>();
    }
    LuaEnv env;
};

TEST_F(LuaRigTest, ComponentsReachScriptsAsTheirOwnClasses) {
    EXPECT_EQ(Eval<std::string>("tostring(brain)"), "Brain on 'MapCamera'");
    EXPECT_TRUE(Eval<bool>("GameObject.Find('MapVCamera'):GetComponent('VirtualCamera') == map"));
    EXPECT_TRUE(Eval<bool>("brain.OutputCamera == camera and brain.ActiveVirtualCamera == map"));
    EXPECT_TRUE(Eval<bool>("VirtualCamera.MostRecentlyActivated() == map and #VirtualCamera.LiveCameras() == 1"));
    EXPECT_TRUE(Eval<bool>("map.isLive and not move.isLive and map.activationOrder > 0 and move.activationOrder == 0"));
    // Cut to on the first frame: the real camera took the overview's pose and lens.
    EXPECT_EQ(Eval<float>("camera.orthographicSize"), 10.0f);
    EXPECT_TRUE(Eval<bool>("camera.transform.position == map.position"));
}

TEST_F(LuaRigTest, TheLensAndTheBodyAreTheCamerasOwn) {
    env.DoString(R"(
        map.m_Lens.OrthographicSize = 7
        local lens = map.m_Lens
        lens.FieldOfView = 35
        move.m_Lens = map.m_Lens              -- copies the values
        move.m_Lens.OrthographicSize = 3      -- and leaves the source alone
        local target = GameObject('target')
        target.transform.position = Vector3(3, 0, 4)
        close.follow = target.transform
        close.body.m_FollowOffset = Vector3(0, 10, -5)
        close:UpdateCameraState()
    )");
    auto map = Eval<std::shared_ptr<rig::VirtualCamera>>("map");
    auto move = Eval<std::shared_ptr<rig::VirtualCamera>>("move");
    auto close = Eval<std::shared_ptr<rig::VirtualCamera>>("close");
    EXPECT_EQ(map->m_Lens.OrthographicSize, 7.0f);
    EXPECT_EQ(map->m_Lens.FieldOfView, 35.0f);
    EXPECT_EQ(move->m_Lens.OrthographicSize, 3.0f);
    EXPECT_EQ(move->m_Lens.FieldOfView, 35.0f);
    EXPECT_EQ(close->body().m_FollowOffset, Vector3(0, 10, -5));
    EXPECT_EQ(close->transform()->position(), Vector3(3, 10, -1));
    EXPECT_TRUE(Eval<bool>("close.follow == GameObject.Find('target').transform"));
    env.DoString("close.follow = nil");
    EXPECT_EQ(close->follow(), nullptr);
    EXPECT_EQ(Eval<float>("map.m_Lens.NearClipPlane + map.m_Lens.FarClipPlane"), 0.3f + 1000.0f);
}

TEST_F(LuaRigTest, AScriptWatchesABlendThroughTheFrames) {
    env.DoString(R"(
        move.transform.position = Vector3(4, 10, 3)
        move.m_Lens.OrthographicSize = 8
        brain.defaultBlend = 0.2
        move.gameObject:SetActive(true)
        seen = {}
    )");
    auto watch = [this] {
        env.DoString("seen[#seen + 1] = {blending = brain.IsBlending, progress = brain.blendProgress, "
                     "size = camera.orthographicSize, active = brain.ActiveVirtualCamera}");
    };
    for (int i = 0; i < 6; ++i) {
        RunFrames(1);
        watch();
    }
    // Six frames of 1/30 s make the 0.2 s blend: five under way, the sixth ends on the target.
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE(i);
        const std::string at = "seen[" + std::to_string(i) + "]";
        EXPECT_TRUE(Eval<bool>(at + ".blending and " + at + ".active == move"));
        const float t = i * kFrame / 0.2f;
        EXPECT_NEAR(Eval<float>(at + ".progress"), t, 1e-5f);
        EXPECT_NEAR(Eval<float>(at + ".size"), 10 + (8 - 10) * rig::Brain::EaseInOut(t), 1e-4f);
    }
    EXPECT_FALSE(Eval<bool>("seen[6].blending"));
    EXPECT_EQ(Eval<float>("seen[6].size"), 8.0f);
    EXPECT_EQ(Eval<float>("seen[6].progress"), 1.0f);
    EXPECT_TRUE(Eval<bool>("camera.transform.position == Vector3(4, 10, 3) and brain.blendDuration == 0"));
    EXPECT_NEAR(Eval<float>("Brain.EaseInOut(0.25)"), 0.15625f, 1e-6f);

    // Back to the overview the same way, as the map's camera returns from a scripted move.
    env.DoString("brain.defaultBlend = 0 move.gameObject:SetActive(false)");
    RunFrames(1);
    EXPECT_TRUE(Eval<bool>("not brain.IsBlending and brain.ActiveVirtualCamera == map and camera.orthographicSize == 10"));
}

TEST_F(LuaRigTest, BadValuesAreRefusedOrErrors) {
    env.DoString("brain.defaultBlend = 0.5 brain.defaultBlend = -1 brain.defaultBlend = 0/0");
    EXPECT_EQ(Eval<float>("brain.defaultBlend"), 0.5f);
    EXPECT_EQ(CountLogged(LogType::Error, "Brain.defaultBlend refused"), 2);
    struct Case {
        const char* chunk;
        const char* error;
    };
    const Case cases[] = {
        {"map.m_Lens = 5", "LensSettings expected"},
        {"map.m_Lens.OrthographicSize = 'wide'", "number expected"},
        {"map.follow = camera", "Transform expected"},
        {"map.body = map.body", "read-only"},
        {"brain.IsBlending = true", "read-only"},
        {"map.m_Lens.Zoom = 2", "no field"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chunk);
        try {
            env.DoString(c.chunk);
            ADD_FAILURE() << "no error";
        } catch (const LuaError& e) {
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
    }
}

TEST_F(LuaRigTest, ADestroyedCameraRefusesUseAndLeavesTheRigWhole) {
    env.DoString("lens = move.m_Lens  Object.DestroyImmediate(move.gameObject)");
    EXPECT_TRUE(Eval<bool>("IsNull(move)"));
    for (const char* use : {"return move.m_Lens", "return move.isLive", "move:UpdateCameraState()", "return move.body"}) {
        SCOPED_TRACE(use);
        EXPECT_THROW(env.DoString(use), LuaError);
    }
    // A lens read before holds on to plain numbers: harmless, and the brain never sees it.
    env.DoString("lens.OrthographicSize = 1");
    RunFrames(2);
    EXPECT_TRUE(Eval<bool>("brain.ActiveVirtualCamera == map and camera.orthographicSize == 10"));
}

}  // namespace
}  // namespace rook::lua
