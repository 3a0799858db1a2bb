#include <gtest/gtest.h>

#include <string>

#include "lua/bind/LuaEnv.h"
#include "update/GameVersion.h"
#include "update/GateConfig.h"
#include "update/Version.h"

namespace rook {
namespace {

// Runs one Lua expression and answers its value.
template <class T>
T Eval(lua::LuaEnv& env, const std::string& expression) {
    return env.DoString("return " + expression)[0].As<T>();
}

TEST(LuaVersion, ConstructsWithPartsAndText) {
    lua::LuaEnv env;
    EXPECT_EQ(Eval<std::string>(env, "Version(' 1.4.27 ').String"), "1.4.27");
    EXPECT_EQ(Eval<int>(env, "Version('1.4.27').Fix"), 27);
    EXPECT_EQ(Eval<std::string>(env, "tostring(Version('2.0.1'))"), "2.0.1");
    EXPECT_TRUE(Eval<bool>(env, "Version().isZero(Version()) and Version(''):isZero() and not Version('0.0.1'):isZero()"));
    EXPECT_EQ(Eval<Version>(env, "Version('3.2.1')"), Version("3.2.1"));
    EXPECT_THROW(env.DoString("return Version({})"), lua::LuaError);
    EXPECT_THROW(env.DoString("return Version.isZero('1.0.0')"), lua::LuaError);
}

TEST(LuaVersion, ComparesByPartsNotByText) {
    lua::LuaEnv env;
    struct Case {
        const char* expression;
        bool expected;
    };
    const Case cases[] = {
        {"Version('1.2.3') == Version('1.2.3')", true},  {"Version('1.2.3') == Version('01.2.3')", true},
        {"Version('1.2.3') == Version('1.2.4')", false}, {"Version('1.2.3') < Version('1.10.0')", true},
        {"Version('1.10.0') < Version('1.9.9')", false}, {"Version('1.2.3') <= Version('1.2.3')", true},
        {"Version('2.0.0') <= Version('1.99.99')", false}, {"Version('1.2.3') > Version('1.2.2')", true},
        {"Version('1.2.3') ~= Version('1.2.3')", false},
    };
    for (const auto& c : cases) EXPECT_EQ(Eval<bool>(env, c.expression), c.expected) << c.expression;
    EXPECT_THROW(env.DoString("return Version('1.0.0') < 2"), lua::LuaError);
}

TEST(LuaGameVersion, VersionsAreCopiesAssignedWhole) {
    lua::LuaEnv env;
    GameVersion::LocalVersion = Version("1.0.0");
    GameVersion::RemoteVersion.reset();
    env.DoString(R"(
        local v = GameVersion.LocalVersion
        v.Main = 9                               -- a copy
        assert(GameVersion.RemoteVersion == nil)
        GameVersion.RemoteVersion = Version('1.1.0')
        GameVersion.LocalVersion = Version('1.0.5')
    )");
    EXPECT_EQ(GameVersion::LocalVersion, Version("1.0.5"));
    ASSERT_TRUE(GameVersion::RemoteVersion.has_value());
    EXPECT_EQ(*GameVersion::RemoteVersion, Version("1.1.0"));
    EXPECT_EQ(Eval<std::string>(env, "GameVersion.DynamicResVersion()"), "1.0.5");
    EXPECT_EQ(Eval<int>(env, "UpdateType.HotUpdate"), 3);
}

TEST(LuaGateConfig, PureHelpersAndFlags) {
    lua::LuaEnv env;
    EXPECT_EQ(Eval<std::string>(env, "GateConfig.ParseBackupGate('gate.example:443:x')"), "https://gate.example:443");
    EXPECT_EQ(Eval<std::string>(env, "GateConfig.ParseBackupGate('bad')"), "");
    EXPECT_EQ(Eval<std::string>(env, "GateConfig.HostOf('http://Gate.Example:81/x')"), "gate.example");
    EXPECT_TRUE(Eval<bool>(env, "GateConfig.HostOf(nil) == nil and GateConfig.HostOf('nohost') == nil"));
    env.DoString("GateConfig.useBackup = true  GateConfig.backupCDNIdx = 2");
    EXPECT_TRUE(GateConfig::useBackup);
    EXPECT_EQ(GateConfig::backupCDNIdx, 2);
    EXPECT_EQ(Eval<std::string>(env, "GateConfig.ConfigFileName"), "configServer.json");
    EXPECT_THROW(env.DoString("GateConfig.backupCDNIdx = 'two'"), lua::LuaError);
}

}  // namespace
}  // namespace rook
