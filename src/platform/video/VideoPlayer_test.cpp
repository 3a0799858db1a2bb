/*
 * Checks the player by stepping engine frames and reading texels back from its target, and once
 * through a quad, a camera and a captured screen. The fixture builds a player, a three-second clip
 * and a small texture but does not connect them, so each test decides what to set and in which
 * order. Times summed over frames are compared with a tolerance, times that are assigned outright
 * exactly.
 */
#include "platform/video/VideoPlayer.h"

#include <gtest/gtest.h>

#include "platform/engine/assets/VideoClip.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/time/Time.h"
#include "platform/render/RenderTexture.h"
#include "platform/engine/assets/Material.h"
#include "platform/engine/camera/Camera.h"
#include "platform/engine/device/Screen.h"
#include "platform/engine/scene/Transform.h"
#include "platform/render/MaterialPropertyBlock.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Renderer.h"
#include "testing/EngineTest.h"
#include "testing/RenderTest.h"

namespace rook::video {
namespace {

using engine::Color;

class VideoPlayerTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        player = engine::GameObject::Create("Video")->AddComponent<VideoPlayer>();
        // Red, green, then a second with no colour: the test pattern.
        clip = engine::VideoClip::Create("intro", 3, 750, 1334, {Color{1, 0, 0, 1}, Color{0, 1, 0, 1}});
        // Seven bars of 10 texels across; at a height of 40 the text size is held at its minimum
        // of 8, so the black band is 24 high and runs from 8 to 32.
        target = std::make_shared<render::RenderTexture>(70, 40);
        target->Clear({0, 0, 0, 1});
    }
    // Whole frames of the default 30 a second.
    static void RunSeconds(double seconds) { RunFrames(static_cast<int>(seconds * 30 + 0.5)); }

    std::shared_ptr<VideoPlayer> player;
    std::shared_ptr<engine::VideoClip> clip;
    std::shared_ptr<render::RenderTexture> target;
};

TEST_F(VideoPlayerTest, PlaysOnTheEnginesClockAndPausesWhereItIs) {
    player->SetClip(clip);
    // The clip alone had nowhere to draw; setting the target draws second 0 without Play.
    player->SetTargetTexture(target);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(target->Texel(5, 5), (Color{1, 0, 0, 1})) << "a clip set shows its first frame";
    player->Play();
    RunSeconds(1.5);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_NEAR(player->time(), 1.5, 1e-6);
    EXPECT_EQ(target->Texel(5, 5), (Color{0, 1, 0, 1}));

    player->Pause();
    EXPECT_TRUE(player->isPaused());
    RunSeconds(1);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_NEAR(player->time(), 1.5, 1e-6) << "paused: time stands";

    player->Play();
    EXPECT_FALSE(player->isPaused());
    RunSeconds(0.5);
    EXPECT_NEAR(player->time(), 2.0, 1e-6) << "goes on from where it was";

    // Update still runs but adds a delta of 0. The scale belongs to the engine, not to the player,
    // so it is put back below.
    engine::Time::SetTimeScale(0);
    RunSeconds(1);
    EXPECT_NEAR(player->time(), 2.0, 1e-6) << "game time holds it";
    engine::Time::SetTimeScale(1);
}

TEST_F(VideoPlayerTest, TheEndStopsOrLoops) {
    player->SetClip(clip);
    player->Play();
    // One second past the end: the time is set to the length itself, hence the exact comparison.
    // No target is set, as playback does not need one.
    RunSeconds(4);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_FALSE(player->isPaused());
    EXPECT_DOUBLE_EQ(player->time(), 3.0);
    player->Play();
    EXPECT_DOUBLE_EQ(player->time(), 0.0) << "played again from the start";

    player->SetIsLooping(true);
    // 4 seconds from 0 wrap once over the length of 3 and leave 1.
    RunSeconds(4);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_NEAR(player->time(), 1.0, 1e-6);
}

TEST_F(VideoPlayerTest, ANewClipStartsAtItsBeginningAndKeepsPlaying) {
    player->SetClip(clip);
    player->Play();
    RunSeconds(1);
    auto other = engine::VideoClip::Create("other", 2, 4, 4, {Color{0, 0, 1, 1}});
    // The target first gets a frame of the old clip; the blue read below shows that SetClip
    // redraws at once, with no engine frame in between.
    player->SetTargetTexture(target);
    player->SetClip(other);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_DOUBLE_EQ(player->time(), 0.0);
    EXPECT_EQ(target->Texel(0, 0), (Color{0, 0, 1, 1}));
    player->Stop();
    EXPECT_FALSE(player->isPlaying());
    EXPECT_DOUBLE_EQ(player->time(), 0.0);
}

TEST_F(VideoPlayerTest, ASecondWithoutColourShowsColourBarsWithTheTime) {
    player->SetClip(clip);
    player->SetTargetTexture(target);
    player->SetTime(2.5);
    // Bars from white on the left to blue on the right, above and below the black band.
    EXPECT_EQ(target->Texel(1, 1), (Color{1, 1, 1, 1}));
    // x 68 lies in the last bar, 60 to 70, and y 38 below the band, which ends at 32.
    EXPECT_EQ(target->Texel(68, 38), (Color{0, 0, 1, 1}));
    EXPECT_EQ(target->Texel(35, 1), (Color{0, 1, 0, 1}));
    int black = 0;
    // Row 20 crosses the middle of the band. Black texels are counted, not required everywhere,
    // because the white text may cover some of them.
    for (int x = 0; x < target->width(); ++x) black += target->Texel(x, 20) == Color{0, 0, 0, 1};
    EXPECT_GT(black, 0) << "the band the time is printed on";
}

TEST_F(VideoPlayerTest, WithoutAClipNothingPlays) {
    player->Play();
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(CountLogged(engine::LogType::Warning, "no clip to play"), 1);
    EXPECT_DOUBLE_EQ(player->length(), 0.0);
    player->SetTime(5);
    EXPECT_DOUBLE_EQ(player->time(), 0.0);
}

TEST_F(VideoPlayerTest, DisablingStopsThePlayback) {
    player->SetClip(clip);
    player->Play();
    player->SetEnabled(false);
    EXPECT_FALSE(player->isPlaying());
}

// The player's target on a quad that fills an 8 x 8 screen: what a screenshot of the game shows.
class VideoOnScreenTest : public render::RenderTest {};

TEST_F(VideoOnScreenTest, AScreenshotShowsTheCurrentFrame) {
    engine::Screen::SetResolution(8, 8);
    auto eye = engine::GameObject::Create("camera");
    eye->transform()->SetPosition({0, 0, -10});
    auto camera = eye->AddComponent<engine::Camera>();
    camera->SetOrthographic(true);
    // Half the visible height: 8 world units on 8 pixels, which the quad's scale of 8 fills.
    camera->SetOrthographicSize(4);
    auto screen = engine::GameObject::Create("screen");
    screen->transform()->SetLocalScale({8, 8, 1});
    auto quad = screen->AddComponent<render::MeshRenderer>();
    quad->SetMaterial(std::make_shared<engine::Material>("Unlit/Texture"));
    auto target = std::make_shared<render::RenderTexture>(75, 133);
    render::MaterialPropertyBlock block;
    // The quad holds the same texture the player draws into, so later frames show without setting
    // it again.
    block.SetTexture("_MainTex", target);
    quad->SetPropertyBlock(block);

    auto player = screen->AddComponent<VideoPlayer>();
    player->SetTargetTexture(target);
    player->SetClip(engine::VideoClip::Create("intro", 2, 750, 1334, {Color{1, 0, 0, 1}, Color{0, 0, 1, 1}}));
    player->Play();
    // No frame has run yet: this red was drawn by SetClip.
    EXPECT_EQ(Rows(*render::Renderer::CaptureScreen(), render::PixelKey)[4], "RRRRRRRR");
    RunFrames(30);
    EXPECT_EQ(Rows(*render::Renderer::CaptureScreen(), render::PixelKey)[4], "BBBBBBBB");
}

}  // namespace
}  // namespace rook::video
