// Main as scripts see it: every member under its name and of its kind (the data cache and the
// launcher's operations on the instance, Restarted on the class), and the fields scripts set.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "app/Main.h"
#include "lua/bind/LuaEnv.h"
#include "testing/ScriptFaceReference.h"
#include "platform/engine/scene/GameObject.h"

namespace rook {
namespace {

// A launcher object that never woke: its fields and the cache are all a script touches here.
// The process-wide state it stands in for is put back afterwards.
class LuaMain : public ::testing::Test {
protected:
    void SetUp() override {
        savedInstance_ = std::exchange(Main::Instance, std::make_shared<Main>());
        savedCache_ = std::exchange(Main::_dataCache, {});
    }
    void TearDown() override {
        Main::Instance = std::move(savedInstance_);
        Main::_dataCache = std::move(savedCache_);
    }
    std::shared_ptr<Main> savedInstance_;
    std::map<std::string, std::string> savedCache_;
};

TEST_F(LuaMain, EveryMemberHasItsKind) {
    lua::LuaEnv env;
    for (const auto& p : testing::WalkFamily(env, "app", {{"Main", "Main.Instance"}}, {"Main"})) ADD_FAILURE() << p;
    // The fields hold values of their native types.
    const struct Value {
        const char* expression;
        const char* type;
    } values[] = {
        {"Main.Instance", "userdata"},          {"Main.playerId_Login", "string"},
        {"Main._dataCache", "table"},           {"Main._isRestarted", "boolean"},
        {"Main.Restarted()", "boolean"},        {"Main.Instance.isRestart", "boolean"},
        {"Main.Instance.isFinishHotUpdate", "boolean"}, {"Main.Instance.sArea", "userdata"},
    };
    for (const auto& v : values) {
        EXPECT_EQ(env.DoString(std::string("return type(") + v.expression + ")")[0].As<std::string>(), v.type) << v.expression;
    }
    // Nothing was placed with this launcher: the object fields are empty, yet there (an
    // instance takes no field it does not have).
    env.DoString("Main.Instance._DebugConsole = nil  Main.Instance.luaBehaviour = nil");
    EXPECT_THROW(env.DoString("Main.Instance.noSuchField = nil"), lua::LuaError);
}

TEST_F(LuaMain, TheDataCacheIsReachedThroughTheLauncher) {
    lua::LuaEnv env;
    env.DoString(R"(
        local main = Main.Instance
        main:SetData('hero', 'knight')
        assert(main:GetData('hero') == 'knight')
        assert(Main._dataCache.hero == 'knight')
        main:DelData('hero')
        assert(main:GetData('hero') == '')
        main:SetData('carried', 'across')
    )");
    EXPECT_EQ(Main::GetData("carried"), "across");
    // Called like a class-level operation, it names the mistake.
    try {
        env.DoString("Main.SetData('k', 'v')");
        ADD_FAILURE() << "Main.SetData ran without its object";
    } catch (const lua::LuaError& e) {
        EXPECT_NE(std::string(e.what()).find("bad self"), std::string::npos) << e.what();
    }
    EXPECT_EQ(Main::GetData("k"), "");
}

TEST_F(LuaMain, SettableFieldsWrite) {
    lua::LuaEnv env;
    auto console = engine::GameObject::Create("DebugConsole");
    env.SetGlobal("console", console);
    env.DoString(R"(
        Main.Instance.isRestart = true
        Main.Instance.isFinishHotUpdate = true
        Main.Instance._DebugConsole = console
        Main._dataCache = {level = '3'}
        Main.playerId_Login = '1700000000_42'
    )");
    EXPECT_TRUE(Main::Instance->isRestart);
    EXPECT_TRUE(Main::Instance->isFinishHotUpdate);
    EXPECT_EQ(Main::Instance->_DebugConsole, console);
    EXPECT_EQ(Main::GetData("level"), "3");
    EXPECT_EQ(Main::playerId_Login, "1700000000_42");
    Main::playerId_Login.clear();
    Main::Instance->_DebugConsole.reset();
    engine::Object::DestroyImmediate(console);
}

}  // namespace
}  // namespace rook
