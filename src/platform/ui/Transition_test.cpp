#include "platform/ui/Transition.h"

#include <gtest/gtest.h>

#include "platform/engine/time/Time.h"
#include "platform/ui/GComponent.h"
#include "platform/ui/GRoot.h"
#include "platform/ui/Stage.h"
#include "platform/ui/TweenManager.h"
#include "testing/UITest.h"

namespace rook::ui {
namespace {

// One second of fade-in on "tip" after 1 s, then it is hidden at 3 s.
constexpr const char* kPackage = R"({"id": "tt", "name": "T", "items": [
  {"id": "c", "name": "Screen", "type": "component", "children": [{"name": "tip", "type": "text", "alpha": 0}],
   "transitions": [{"name": "show", "steps": [
     {"time": 1, "duration": 1, "target": "tip", "property": "alpha", "value": 1},
     {"time": 3, "target": "tip", "property": "visible", "value": false}]}]}]})";

class TransitionTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        Serve("T", kPackage);
        UIPackage::AddPackage("T");
        Stage::Instantiate();
        screen = std::dynamic_pointer_cast<GComponent>(UIPackage::CreateObject("T", "Screen"));
        ASSERT_TRUE(screen);
        show = screen->GetTransition("show");
        tip = screen->GetChild("tip");
    }
    // Frames of 1/30 s on the virtual clock.
    static void RunSeconds(double seconds) { RunFrames(static_cast<int>(seconds * 30 + 0.5)); }

    std::shared_ptr<GComponent> screen;
    std::shared_ptr<Transition> show;
    std::shared_ptr<GObject> tip;
};

TEST_F(TransitionTest, StepsFollowTheirTimes) {
    EXPECT_FLOAT_EQ(show->totalDuration(), 3);
    int completed = 0;
    show->Play([&] { ++completed; });
    RunSeconds(0.9);
    EXPECT_FLOAT_EQ(tip->alpha(), 0);
    RunSeconds(0.6);
    EXPECT_NEAR(tip->alpha(), 0.5, 0.05);
    RunSeconds(1.0);
    EXPECT_FLOAT_EQ(tip->alpha(), 1);
    EXPECT_TRUE(tip->visible());
    EXPECT_TRUE(show->playing());
    RunSeconds(0.6);
    EXPECT_FALSE(tip->visible());
    EXPECT_FALSE(show->playing());
    EXPECT_EQ(completed, 1);
}

struct ScaleCase {
    const char* label;
    bool followTimeScale;
    float timeScale;
    bool moves;
};

void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.label; }

class TransitionScaleTest : public TransitionTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(TransitionScaleTest, TimeScale) {
    show->SetIgnoreEngineTimeScale(!GetParam().followTimeScale);
    engine::Time::SetTimeScale(GetParam().timeScale);
    show->Play();
    RunSeconds(4);
    EXPECT_EQ(tip->alpha() == 1, GetParam().moves);
    EXPECT_EQ(show->playing(), !GetParam().moves);
}

INSTANTIATE_TEST_SUITE_P(Scales, TransitionScaleTest,
                         ::testing::Values(ScaleCase{"FollowsScale1", true, 1, true},
                                           ScaleCase{"FollowsScale0", true, 0, false},
                                           ScaleCase{"IgnoresScale0", false, 0, true}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(TransitionTest, HeldAtScaleZeroGoesOnAtOne) {
    show->SetIgnoreEngineTimeScale(false);
    show->Play();
    RunSeconds(1.5);
    float reached = tip->alpha();
    engine::Time::SetTimeScale(0);
    RunSeconds(5);
    EXPECT_FLOAT_EQ(tip->alpha(), reached);
    engine::Time::SetTimeScale(1);
    RunSeconds(2);
    EXPECT_FALSE(tip->visible());
}

TEST_F(TransitionTest, StopAndReplay) {
    int completed = 0;
    show->Play([&] { ++completed; });
    RunSeconds(0.5);
    show->Stop();  // to the end, without the callback
    EXPECT_FLOAT_EQ(tip->alpha(), 1);
    EXPECT_FALSE(tip->visible());
    EXPECT_EQ(completed, 0);

    tip->SetVisible(true);
    show->Play([&] { ++completed; });
    show->Stop(false, true);
    EXPECT_TRUE(tip->visible());
    EXPECT_EQ(completed, 1);
}

TEST_F(TransitionTest, RestartFlagAndDisposeStopTheStage) {
    show->Play();
    Stage::SetRestart(true);
    RunSeconds(4);
    EXPECT_FLOAT_EQ(tip->alpha(), 0);
    Stage::SetRestart(false);
    RunSeconds(1.5);
    EXPECT_GT(tip->alpha(), 0);

    // The shell's restart: advance once, then clean all.
    TweenManager::Update(0, 10);
    EXPECT_FALSE(tip->visible());
    show->Play();
    TweenManager::Clean();
    EXPECT_FALSE(show->playing());

    GRoot::inst()->AddChild(screen);
    show->Play();
    Stage::Dispose();
    EXPECT_TRUE(screen->isDisposed());
    EXPECT_FALSE(show->playing());
    EXPECT_FALSE(Stage::isInstantiated());
    Stage::Instantiate();
    EXPECT_TRUE(Stage::isInstantiated());
    EXPECT_EQ(GRoot::inst()->numChildren(), 0);
}

}  // namespace
}  // namespace rook::ui
