// GateConfig as scripts see it: every member under its name and of its kind, the parsed
// configuration as tables, and the fields scripts set.

#include <gtest/gtest.h>

#include <string>

#include "lua/bind/LuaEnv.h"
#include "testing/ContentTest.h"
#include "testing/ScriptFaceReference.h"
#include "update/GateConfig.h"

namespace rook {
namespace {

using testing::ContentTest;
using testing::RootKind;

class GateConfigFace : public ContentTest {
protected:
    void SetUp() override {
        ContentTest::SetUp();
        saved_ = {GateConfig::buildStage, GateConfig::useCerType};
        InApp("stage", "ChinaQA\n");
        InApp("configServer.json", R"({
            "ChinaQA": {"Gate": "http://qa-gate.example.com:8080", "Hotupdate": "http://qa-cdn.example.com",
                        "BackupHotupdates": ["http://qa-b0.example.com", "http://qa-b1.example.com"], "Port": 42},
            "WindowsHotupdateUrl": "https://win.example.com"
        })");
        UseRoot(RootKind::WindowsFolder);
    }
    void TearDown() override {
        GateConfig::buildStage = saved_.first;
        GateConfig::useCerType = saved_.second;
        ContentTest::TearDown();
    }
    std::pair<std::string, std::string> saved_;
};

TEST_F(GateConfigFace, EveryMemberHasItsKind) {
    lua::LuaEnv env;
    GateConfig::LoadFromJson();  // `ins` is empty until the first query
    for (const auto& p : testing::WalkFamily(env, "update", {}, {"GateConfig"})) ADD_FAILURE() << p;
    // The fields hold values of their native types.
    const struct Value {
        const char* name;
        const char* type;
    } values[] = {
        {"StageFileName", "string"}, {"ConfigFileName", "string"}, {"countryKey", "string"},
        {"Stage", "string"},         {"ins", "table"},             {"useBackup", "boolean"},
        {"backupCDNIdx", "number"},  {"backupGate", "string"},     {"buildStage", "string"},
        {"BuildStage", "string"},    {"useCerType", "string"},
    };
    for (const auto& v : values) {
        EXPECT_EQ(env.DoString(std::string("return type(GateConfig.") + v.name + ")")[0].As<std::string>(), v.type) << v.name;
    }
}

TEST_F(GateConfigFace, TheConfigurationReachesScriptsAsTables) {
    lua::LuaEnv env;
    // LoadFromJson loads on first use, from a script as from the shell.
    env.DoString(R"(
        local root = GateConfig.LoadFromJson()
        assert(root.WindowsHotupdateUrl == 'https://win.example.com')
        assert(GateConfig.ins.ChinaQA.BackupHotupdates[2] == 'http://qa-b1.example.com')
        local stage = GateConfig.Config()
        assert(stage.Gate == 'http://qa-gate.example.com:8080')
        assert(math.type(stage.Port) == 'integer' and stage.Port == 42)
        GateConfig.Stage = 'Unknown'
        assert(GateConfig.Config() == nil)
    )");
    EXPECT_EQ(GateConfig::Stage, "Unknown");
}

TEST_F(GateConfigFace, SettableFieldsWrite) {
    lua::LuaEnv env;
    env.DoString(R"(
        GateConfig.BuildStage = 'Release'
        assert(GateConfig.buildStage == 'Release')
        GateConfig.useCerType = 'none'
        GateConfig.useBackup = true
        GateConfig.ins = {ChinaQA = {Gate = 'http://override.example.com:81'}}
    )");
    EXPECT_EQ(GateConfig::BuildStage(), "Release");
    EXPECT_EQ(GateConfig::useCerType, "none");
    EXPECT_TRUE(GateConfig::useBackup);
    // A configuration set by a script replaces the file's: nothing is loaded over it.
    EXPECT_EQ(GateConfig::GetStage(), "Develop");
    GateConfig::Stage = "ChinaQA";
    EXPECT_EQ(GateConfig::GateUrl(), "http://override.example.com:81");
    EXPECT_EQ(GateConfig::HotUpdateUrl(), std::nullopt);
    // A value JSON cannot hold is refused and the configuration kept.
    EXPECT_THROW(env.DoString("GateConfig.ins = {ChinaQA = {Gate = print}}"), lua::LuaError);
    EXPECT_EQ(GateConfig::GateUrl(), "http://override.example.com:81");
    // Setting it to nil makes the next query load the file again.
    env.DoString("GateConfig.ins = nil");
    EXPECT_EQ(GateConfig::GateUrl(), "http://qa-gate.example.com:8080");
}

}  // namespace
}  // namespace rook
