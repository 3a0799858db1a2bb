// Layer names: the engine's own, the project's, masks, and what is refused.

#include <gtest/gtest.h>

#include "platform/engine/scene/LayerMask.h"
#include "testing/EngineTest.h"

namespace rook::engine {
namespace {

class LayerMaskTest : public EngineTest {};

// Layer 11 is free for the project to name, so "Map" is unknown before the call and found after
// it.
TEST_F(LayerMaskTest, NamesTurnIntoLayersAndMasks) {
    EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
    EXPECT_EQ(LayerMask::NameToLayer("UI"), 5);
    EXPECT_EQ(LayerMask::NameToLayer("Map"), -1);
    EXPECT_EQ(LayerMask::NameToLayer(""), -1) << "unnamed layers have no name to find";
    ASSERT_TRUE(LayerMask::SetLayerName(11, "Map"));
    EXPECT_EQ(LayerMask::NameToLayer("Map"), 11);
    EXPECT_EQ(LayerMask::LayerToName(11), "Map");
    EXPECT_EQ(LayerMask::LayerToName(40), "");
    // The unknown name adds no bit: 2048 for layer 11 plus 32 for layer 5 gives 2080.
    EXPECT_EQ(LayerMask::GetMask({"Map", "UI", "nothing"}), (1 << 11) | (1 << 5));
}

// Each call breaks a different rule: an engine layer, a number past 31, a name already taken, and
// 65 bytes where 64 is the limit. Hence four errors and unchanged names.
TEST_F(LayerMaskTest, TheEnginesLayersAndTakenNamesAreRefused) {
    EXPECT_FALSE(LayerMask::SetLayerName(5, "Menus"));
    EXPECT_FALSE(LayerMask::SetLayerName(32, "Beyond"));
    EXPECT_FALSE(LayerMask::SetLayerName(9, "UI"));
    EXPECT_FALSE(LayerMask::SetLayerName(9, std::string(65, 'x')));
    EXPECT_EQ(CountLogged(LogType::Error, "LayerMask.SetLayerName"), 4);
    EXPECT_EQ(LayerMask::LayerToName(5), "UI");
    EXPECT_EQ(LayerMask::LayerToName(9), "");
}

TEST_F(LayerMaskTest, AFreshWorldForgetsTheProjectsNames) {
    ASSERT_TRUE(LayerMask::SetLayerName(20, "Clouds"));
    // The table outlives a single test, so shutdown has to restore it; otherwise "Clouds" would
    // leak into the next world.
    Engine::Shutdown();
    EXPECT_EQ(LayerMask::NameToLayer("Clouds"), -1);
    EXPECT_EQ(LayerMask::NameToLayer("Water"), 4);
}

}  // namespace
}  // namespace rook::engine
