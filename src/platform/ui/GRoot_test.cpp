/*
 * Tests the root's scaling, the stage's life cycle and font lookup by name. The scaling cases set
 * a screen size, choose a match mode by aspect ratio and compare the resulting root size. The
 * other tests each walk through one sequence of calls, in which later checks depend on the state
 * left by earlier ones.
 */
#include "platform/ui/GRoot.h"

#include <gtest/gtest.h>

#include "platform/engine/scene/GameObject.h"
#include "platform/engine/device/Screen.h"
#include "platform/ui/DynamicFont.h"
#include "platform/ui/FontManager.h"
#include "platform/ui/Stage.h"
#include "testing/UITest.h"

namespace rook::ui {
namespace {

struct ScreenCase {
    const char* label;
    int width, height;
    ScreenMatchMode expected;  // the launcher's rule: match the height when wider than 750 / 1334
    float rootWidth, rootHeight;
};

// GoogleTest finds this by its name and prints the label instead of the struct's raw bytes.
void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.label; }

class GRootScaleTest : public UITest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(GRootScaleTest, DesignResolution) {
    const auto& c = GetParam();
    // Comes before inst(), because a new root takes its size from the screen when it is
    // constructed.
    engine::Screen::SetResolution(c.width, c.height);
    auto root = GRoot::inst();
    ASSERT_EQ(root->width(), static_cast<float>(c.width));
    // In double, as the launcher compares: in float 750 / 1334 rounds above the double ratio.
    ScreenMatchMode mode = double(root->width()) / root->height() > 750.0 / 1334.0 ? ScreenMatchMode::MatchHeight
                                                                          : ScreenMatchMode::MatchWidth;
    EXPECT_EQ(mode, c.expected);
    root->SetContentScaleFactor(750, 1334, mode);
    EXPECT_NEAR(root->width(), c.rootWidth, 0.01);
    EXPECT_NEAR(root->height(), c.rootHeight, 0.01);
}

// The design ratio is about 0.5622. The phone's 0.5625 is just above it, so height is matched:
// 1920 / 1334 gives a scale near 1.439 and a width of 750.375. The design's own size is equal, not
// above, and so matches width.
INSTANTIATE_TEST_SUITE_P(
    Screens, GRootScaleTest,
    ::testing::Values(ScreenCase{"Phone1080x1920", 1080, 1920, ScreenMatchMode::MatchHeight, 750.375f, 1334},
                      ScreenCase{"Design750x1334", 750, 1334, ScreenMatchMode::MatchWidth, 750, 1334},
                      ScreenCase{"Tall1080x2400", 1080, 2400, ScreenMatchMode::MatchWidth, 750, 1666.67f},
                      ScreenCase{"Tablet1536x2048", 1536, 2048, ScreenMatchMode::MatchHeight, 1000.5f, 1334}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(UITest, RootScaleKeepsItsSettingAndRefusesBadDesigns) {
    engine::Screen::SetResolution(1500, 2668);
    auto root = GRoot::inst();
    root->SetContentScaleFactor(750, 1334, ScreenMatchMode::MatchWidth);
    EXPECT_FLOAT_EQ(root->contentScaleFactor(), 2);
    // The refused call must leave the earlier design size and MatchWidth in place as well; the
    // later ApplyContentScaleFactor relies on them to reach scale 1 and width 750.
    root->SetContentScaleFactor(0, 1334, ScreenMatchMode::MatchHeight);
    EXPECT_FLOAT_EQ(root->contentScaleFactor(), 2);
    EXPECT_EQ(CountLogged(engine::LogType::Error, "design resolution 0x1334"), 1);
    engine::Screen::SetResolution(750, 1334);
    root->ApplyContentScaleFactor();
    EXPECT_FLOAT_EQ(root->width(), 750);

    auto full = std::make_shared<GComponent>();
    full->MakeFullScreen();
    EXPECT_FLOAT_EQ(full->height(), 1334);
}

TEST_F(UITest, StageDisposeAndInstantiate) {
    Stage::Instantiate();
    auto object = Stage::gameObject();
    ASSERT_TRUE(object);
    EXPECT_TRUE(object->isDontDestroyOnLoad());
    // A second Instantiate with a live stage keeps the same object.
    Stage::Instantiate();
    EXPECT_EQ(Stage::gameObject(), object);

    auto root = GRoot::inst();
    auto child = root->AddChild(std::make_shared<GComponent>());
    Stage::Dispose();
    EXPECT_FALSE(engine::IsAlive(object));
    EXPECT_TRUE(child->isDisposed());
    // The local pointer keeps the old root allocated, so the new one can't share its address and
    // the comparison is reliable.
    EXPECT_NE(GRoot::inst(), root);
    Stage::Dispose();  // no stage: nothing

    EXPECT_FALSE(Stage::isRestart());
    // Raised while no stage exists, to show that Instantiate leaves the flag up.
    Stage::SetRestart(true);
    Stage::Instantiate();
    EXPECT_TRUE(Stage::isRestart());  // the flag is the shell's to lower
    EXPECT_NE(Stage::gameObject(), object);
}

TEST_F(UITest, FontsByName) {
    auto arvo = std::make_shared<DynamicFont>("fonts/ARVO-REGULAR", "font bytes");
    FontManager::RegisterFont(arvo, "Arvo");
    EXPECT_EQ(FontManager::GetFont("Arvo"), arvo);
    // Registering under a name also renames the font, which was constructed with a path.
    EXPECT_EQ(arvo->name(), "Arvo");
    EXPECT_FALSE(arvo->isSystemFont());

    // A name never registered is a system font, made once.
    auto system = FontManager::GetFont("Thai");
    EXPECT_TRUE(system->isSystemFont());
    EXPECT_EQ(FontManager::GetFont("Thai"), system);

    auto replacement = std::make_shared<DynamicFont>("Noto");
    // Takes over a name in use: lookups of "Arvo" now give the new font, though it was constructed
    // as "Noto".
    FontManager::RegisterFont(replacement, "Arvo");
    EXPECT_EQ(FontManager::GetFont("Arvo"), replacement);
    // Removal goes by the name the font was registered under, so "Arvo" disappears.
    FontManager::UnregisterFont(replacement);
    EXPECT_FALSE(FontManager::IsRegistered("Arvo"));

    FontManager::RegisterFont(nullptr, "X");
    FontManager::RegisterFont(std::make_shared<DynamicFont>(""));
    // One error each for the null font and the font with an empty name.
    EXPECT_EQ(Logged(engine::LogType::Error).size(), 2u);
}

}  // namespace
}  // namespace rook::ui
