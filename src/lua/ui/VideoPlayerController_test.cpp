// The video screen's controller as scripts drive it: stepping through the clips with wrap
// around, play and pause on the engine's clock, the texture it makes, and clips named by a
// scene template.

#include "lua/ui/VideoPlayerController.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/assets/AssetBundle.h"
#include "platform/engine/assets/VideoClip.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/video/VideoPlayer.h"
#include "testing/BundleTest.h"
#include "testing/LuaTest.h"
#include "util/Log.h"

namespace rook {
namespace {

// Gives each test a Lua scene with the globals screen, player and ctrl, where both components sit
// on one object, and three clips in clips. The clips are not yet assigned to the controller, so
// tests can also cover the empty list.
class VideoControllerTest : public testing::LuaTest {
protected:
    void SetUp() override {
        LuaTest::SetUp();
        std::vector<std::shared_ptr<engine::VideoClip>> clips;
        // Each clip lasts 2 seconds, longer than the playback test runs, so its times are not
        // affected by a clip ending.
        for (const char* name : {"a", "b", "c"}) clips.push_back(engine::VideoClip::Create(name, 2, 750, 1334));
        Env().SetGlobal("clips", clips);
        Env().DoString(R"(
            screen = GameObject('Video')
            player = screen:AddComponent('VideoPlayer')
            ctrl = screen:AddComponent('VideoPlayerController')
        )");
    }
    static void RunFrames(int n) {
        for (int i = 0; i < n; ++i) engine::Engine::Frame();
    }
    // The result goes through Lua's tostring, so expectations are text: "nil" for nothing, "true"
    // for a boolean, "1.0" for a float and "0" for an integer.
    static std::string Eval(const std::string& expression) {
        return Env().DoString("return tostring(" + expression + ")")[0].As<std::string>();
    }
};

TEST_F(VideoControllerTest, StartSetsTheIndexAndTheTextureSize) {
    EXPECT_EQ(Eval("ctrl:CreateTexture(false).width"), "750") << "a texture made before start has the size too";
    // Set ahead of the first frame, so that the checks below show Start replacing all three
    // values.
    Env().DoString("ctrl.textureWidth = 100; ctrl.textureHeight = 100; ctrl.currentClipIndex = 2");
    RunFrames(1);
    EXPECT_EQ(Eval("ctrl.currentClipIndex"), "0");
    EXPECT_EQ(Eval("ctrl.textureWidth"), "750");
    EXPECT_EQ(Eval("ctrl.textureHeight"), "1334");
    EXPECT_EQ(Eval("ctrl.videoPlayer == player"), "true") << "the player on the same object";
}

TEST_F(VideoControllerTest, NextAndPreviousWrapAroundAndSetTheClip) {
    // Start has to be over before the index is set, or it would put it back to 0.
    RunFrames(1);
    Env().DoString("ctrl.videoClips = clips");
    struct Case {
        int from;
        const char* step;
        int to;
    };
    // Covers the wrap in both directions, plain steps, and an index beyond the list: 7 % 3 is 1,
    // and the next one is 2.
    const Case cases[] = {{0, "OnPreVideo", 2}, {2, "OnNextVideo", 0}, {0, "OnNextVideo", 1},
                          {1, "OnPreVideo", 0}, {1, "OnNextVideo", 2}, {7, "OnNextVideo", 2}};
    for (const Case& c : cases) {
        const std::string call = "ctrl.currentClipIndex = " + std::to_string(c.from) + "; ctrl:" + c.step + "()";
        Env().DoString(call);
        EXPECT_EQ(Eval("ctrl.currentClipIndex"), std::to_string(c.to)) << call;
        // Lua lists count from 1, so clip index 2 is clips[3].
        EXPECT_EQ(Eval("player.clip == clips[" + std::to_string(c.to + 1) + "]"), "true") << call;
    }
}

TEST_F(VideoControllerTest, WithNoClipsSteppingDoesNothing) {
    RunFrames(1);
    // Both return before they touch the index or ask for the player.
    Env().DoString("ctrl:OnNextVideo(); ctrl:OnPreVideo()");
    EXPECT_EQ(Eval("ctrl.currentClipIndex"), "0");
    EXPECT_EQ(Eval("player.clip"), "nil");
    // There is a player here, so Play is called on it; lacking a clip, it does not start.
    Env().DoString("ctrl:OnPlayOrPauseVideo()");
    EXPECT_EQ(Eval("player.isPlaying"), "false") << "no clip to play";
}

TEST_F(VideoControllerTest, PlayOrPauseTogglesAndTimeRunsOnTheClock) {
    RunFrames(1);
    // The step from index 0 selects clip b, because the player has no clip until one is selected.
    Env().DoString("ctrl.videoClips = clips; ctrl:OnNextVideo(); ctrl:OnPlayOrPauseVideo()");
    EXPECT_EQ(Eval("player.isPlaying"), "true");
    RunFrames(15);  // half a second at 30 frames a second
    EXPECT_EQ(Eval("string.format('%.3f', player.time)"), "0.500");
    Env().DoString("ctrl:OnPlayOrPauseVideo()");
    EXPECT_EQ(Eval("player.isPlaying"), "false");
    // Another half second of frames while paused must not move the time.
    RunFrames(15);
    EXPECT_EQ(Eval("string.format('%.3f', player.time)"), "0.500") << "paused";
    Env().DoString("ctrl:OnPlayOrPauseVideo()");
    // Playback goes on from where it stopped: 0.5 plus 15 frames at 30 a second is 1.0.
    RunFrames(15);
    EXPECT_EQ(Eval("player.isPlaying"), "true");
    EXPECT_EQ(Eval("string.format('%.3f', player.time)"), "1.000");
}

TEST_F(VideoControllerTest, CreateTextureMakesANewTargetOfTheScreensSize) {
    RunFrames(1);
    Env().DoString(R"(
        plain = ctrl:CreateTexture(false)
        stencil = ctrl:CreateTexture(true)
    )");
    // Both textures share all of these properties; only the depth, checked after the loop, tells
    // them apart.
    for (const char* t : {"plain", "stencil"}) {
        const std::string name(t);
        EXPECT_EQ(Eval(name + ".width"), "750");
        EXPECT_EQ(Eval(name + ".height"), "1334");
        EXPECT_EQ(Eval(name + ".format == RenderTextureFormat.ARGB32"), "true");
        EXPECT_EQ(Eval(name + ".filterMode == FilterMode.Bilinear"), "true");
        EXPECT_EQ(Eval(name + ".wrapMode == TextureWrapMode.Clamp"), "true");
        EXPECT_EQ(Eval(name + ".useMipMap"), "false");
    }
    EXPECT_EQ(Eval("plain.depth"), "0");
    EXPECT_EQ(Eval("stencil.depth"), "24");
    // rawequal compares identity and bypasses an __eq metamethod, so two textures with equal
    // properties still count as different.
    EXPECT_EQ(Eval("rawequal(plain, ctrl:CreateTexture(false))"), "false") << "a new one each time";
    // pcall returns false when the assignment raises an error, so an out-of-range number has to be
    // refused; the last check shows that the old value survived.
    EXPECT_EQ(Eval("pcall(function() plain.wrapMode = 9 end)"), "false") << "no value of TextureWrapMode";
    EXPECT_EQ(Eval("pcall(function() plain.filterMode = -1 end)"), "false");
    EXPECT_EQ(Eval("plain.wrapMode == TextureWrapMode.Clamp"), "true");
}

TEST_F(VideoControllerTest, ThePlayerFillsTheTextureAScreenshotShows) {
    RunFrames(1);
    // One second of a single red colour, so the pixel to expect does not depend on the playback
    // time.
    auto red = engine::VideoClip::Create("red", 1, 750, 1334, {engine::Color{1, 0, 0, 1}});
    Env().SetGlobal("red", std::vector{red});
    Env().DoString(R"(
        target = ctrl:CreateTexture(false)
        player.targetTexture = target
        ctrl.videoClips = red
        ctrl:OnNextVideo()
        picture = target:ToTexture2D()
    )");
    // The centre of the 750x1334 picture. No frame ran after the clip was set, so the target must
    // be filled at once.
    EXPECT_EQ(Eval("picture:GetPixel(375, 667).r"), "1.0");
    EXPECT_EQ(Eval("picture:GetPixel(375, 667).g"), "0.0");
}

TEST_F(VideoControllerTest, AnObjectWithoutAPlayerIsReportedOnce) {
    RunFrames(1);
    int errors = 0;
    // Counts only messages with this text, so other errors do not disturb the result. The handler
    // refers to the local counter, so it is removed before the test ends.
    const int token = Log::AddLogErrorEvent([&](const std::string& text) {
        errors += text.find("has no VideoPlayer") != std::string::npos;
    });
    // Both calls ask for the missing player, and the second must stay silent.
    Env().DoString(R"(
        lone = GameObject('Lone'):AddComponent('VideoPlayerController')
        lone.videoClips = clips
        lone:OnPlayOrPauseVideo()
        lone:OnNextVideo()
    )");
    Log::RemoveLogErrorEvent(token);
    EXPECT_EQ(errors, 1);
    // No frame has run since the component was added, so the index starts from its initial 0 and
    // not from Start.
    EXPECT_EQ(Eval("lone.currentClipIndex"), "1") << "the index still moves";
    EXPECT_EQ(Eval("lone.videoPlayer"), "nil");
}

TEST_F(VideoControllerTest, ATemplateNamesItsClips) {
    // The template lists three names but the bundle holds just two of those clips, which exercises
    // the skipping of an unknown name.
    auto bundle = engine::ZipWriter()
                      .Add("video/intro.video", R"({"length": 5, "width": 750, "height": 1334})")
                      .Add("video/outro.video", R"({"length": 3, "width": 750, "height": 1334})")
                      .Add("ui/videoscreen.prefab", R"({"components": [{"type": "VideoPlayer"},
                          {"type": "VideoPlayerController",
                           "fields": {"videoClips": ["intro", "missing", "outro"]}}]})")
                      .Load();
    ASSERT_TRUE(bundle);
    auto prefab = bundle->LoadAsset<engine::GameObject>("videoscreen");
    ASSERT_TRUE(prefab);
    Env().SetGlobal("screen2", engine::GameObject::Instantiate(prefab, nullptr));
    RunFrames(1);
    // Stepping back from 0 with two clips gives (0 + 2 - 1) % 2 = 1, the last clip, which is outro
    // only if the missing name left no gap.
    Env().DoString("c2 = screen2:GetComponent('VideoPlayerController'); c2:OnPreVideo()");
    EXPECT_EQ(Eval("#c2.videoClips"), "2") << "a name the bundle lacks is left out";
    EXPECT_EQ(Eval("c2.videoPlayer.clip.name"), "outro");
    EXPECT_EQ(Eval("c2.videoPlayer.length"), "3.0");
    bundle->Unload(false);
}

}  // namespace
}  // namespace rook
