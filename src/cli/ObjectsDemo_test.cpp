// The demo's world-map regions and pooled markers, packed as the shell installs them: the
// "objects: " lines "Init" leads to.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lua/LuaModule.h"
#include "objects/ObjectManager.h"
#include "platform/engine/device/Console.h"
#include "platform/engine/time/Engine.h"
#include "testing/PackedGameTest.h"

namespace rook::pack {
namespace {

class ObjectsDemo : public PackedGameTest {
protected:
    void SetUp() override {
        PackedGameTest::SetUp();
        LuaModule::ReCreate();
        engine::Console::SetWriter([this](engine::LogType, std::string_view text) {
            const auto at = text.find("objects: ");
            if (at == std::string_view::npos) return;
            const auto line = text.substr(at);
            said.emplace_back(line.substr(0, line.find('\n')));
        });
    }
    void TearDown() override {
        engine::Console::SetWriter({});
        ObjectManager::Instance().DestroyAll();
        PackedGameTest::TearDown();
        // The next test finds an environment that has not imported "Init".
        LuaModule::ReCreate();
    }
    std::vector<std::string> said;
};

TEST_F(ObjectsDemo, CountsTheContinentsOfBothTexturesAndReusesPooledMarkers) {
    LuaModule::Instance().luaEnv().DoString("GameVersion.FormalServer = 'formal'");
    LuaModule::Instance().Import("Init");
    for (int i = 0; i < 120 && (said.empty() || said.back() != "objects: 4 markers idle in the pool"); ++i) {
        engine::Engine::Frame();
    }
    // Red 80 is in both textures: one continent of 300,000 + 200,000 cells; the faint square
    // of the south texture is no continent.
    EXPECT_EQ(said, (std::vector<std::string>{
                        "objects: spawned 4 markers, recycled them and took 4 again, 4 of them from the pool",
                        "objects: the region painter and the object manager are set up",
                        "objects: the map has 5 continents from 2 region textures",
                        "objects: continent 0 has 196321 cells",
                        "objects: continent 1 has 500000 cells",
                        "objects: continent 2 has 70681 cells",
                        "objects: continent 3 has 30000 cells",
                        "objects: continent 4 has 125629 cells",
                        "objects: 4 markers idle in the pool",
                    }));
}

}  // namespace
}  // namespace rook::pack
