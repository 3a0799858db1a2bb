// KResourceModule as scripts see it: every member under its name and of its kind, and the
// settable fields written back.

#include <gtest/gtest.h>

#include <string>

#include "lua/bind/LuaEnv.h"
#include "resources/KResourceModule.h"
#include "testing/ContentTest.h"
#include "testing/ScriptFaceReference.h"

namespace rook {
namespace {

using testing::ContentTest;
using testing::RootKind;

class LuaKResourceModule : public ContentTest {
protected:
    void SetUp() override {
        ContentTest::SetUp();
        InApp("version.txt", "1.0.0");
        UseRoot(RootKind::WindowsFolder);
        KResourceModule::Instance(false);
    }
    // What a script finds under the name: the Lua type of its value.
    static std::string TypeOf(lua::LuaEnv& env, const std::string& name) {
        return env.DoString("return type(KResourceModule." + name + ")")[0].As<std::string>();
    }
};

TEST_F(LuaKResourceModule, EveryMemberHasItsKind) {
    lua::LuaEnv env;
    for (const auto& p : testing::WalkFamily(env, "resources", {}, {"KResourceModule"})) ADD_FAILURE() << p;
    // The fields hold values of their native types.
    const struct Value {
        const char* name;
        const char* type;
    } values[] = {
        {"VersionFileName", "string"},
        {"StageFileName", "string"},
        {"BundlesDirName", "string"},
        {"BundlesBuildRelPath", "string"},
        {"ProductRelPath", "string"},
        {"ToolsPath", "string"},
        {"UseDocFiles", "boolean"},
        {"DocumentPathWithProtocol", "string"},
        {"ProductPath", "string"},
        {"ProductPathWithProtocol", "string"},
        {"ApplicationPath", "string"},
        {"BundlesPathRelative", "string"},
        {"BuildPlatformName", "string"},
        {"DocumentPath", "string"},
        {"EditorProductFullPath", "string"},
        {"EditorToolsFullPath", "string"},
        {"simulateGameUpdate", "boolean"},
    };
    for (const auto& v : values) EXPECT_EQ(TypeOf(env, v.name), v.type) << v.name;
}

TEST_F(LuaKResourceModule, PropertiesReadAsTheirValues) {
    lua::LuaEnv env;
    struct Case {
        const char* expression;
        std::string expected;
    } cases[] = {
        {"KResourceModule.DocumentPath .. 'x'", KResourceModule::DocumentPath() + "x"},
        {"KResourceModule.EditorProductFullPath", KResourceModule::EditorProductFullPath()},
        {"KResourceModule.EditorToolsFullPath", KResourceModule::EditorToolsFullPath()},
        {"KResourceModule.BuildPlatformName", KResourceModule::GetBuildPlatformName()},
        {"KResourceModule.ProductPath", KResourceModule::ProductPath()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(env.DoString(std::string("return ") + c.expression)[0].As<std::string>(), c.expected) << c.expression;
    }
}

TEST_F(LuaKResourceModule, SettableFieldsWriteAndPropertiesRefuse) {
    lua::LuaEnv env;
    const std::string saved = KResourceModule::DocumentPathWithProtocol;
    env.DoString("KResourceModule.UseDocFiles = false  KResourceModule.DocumentPathWithProtocol = 'file:///elsewhere/'");
    EXPECT_FALSE(KResourceModule::UseDocFiles);
    EXPECT_EQ(KResourceModule::DocumentPathWithProtocol, "file:///elsewhere/");
    KResourceModule::DocumentPathWithProtocol = saved;
    KResourceModule::UseDocFiles = true;
    // The roots are fixed once made: their properties have no setter.
    for (const char* name : {"DocumentPath", "ProductPath", "EditorProductFullPath", "BundlesDirName"}) {
        EXPECT_THROW(env.DoString(std::string("KResourceModule.") + name + " = 'x'"), lua::LuaError) << name;
    }
    EXPECT_EQ(KResourceModule::DocumentPath().back(), '/');
}

// Instance hands scripts the one instance; its argument counts only on the first call, and
// simulateGameUpdate shows what that call stored, read-only.
TEST_F(LuaKResourceModule, TheInstanceIsTheOneMadeAtBoot) {
    lua::LuaEnv env;
    EXPECT_TRUE(env.DoString("return KResourceModule.Instance(true) == KResourceModule.Instance()")[0].As<bool>());
    EXPECT_FALSE(env.DoString("return KResourceModule.simulateGameUpdate")[0].As<bool>());
    EXPECT_THROW(env.DoString("KResourceModule.simulateGameUpdate = true"), lua::LuaError);

    // After a reset the script's old instance is still an object; the next call makes another.
    env.DoString("old = KResourceModule.Instance()");
    KResourceModule::Reset();
    EXPECT_TRUE(env.DoString("return KResourceModule.Instance(true) ~= old and not IsNull(old)")[0].As<bool>());
    EXPECT_TRUE(env.DoString("return KResourceModule.simulateGameUpdate and KResourceModule.GetIsSimulateHotUpdate()")[0].As<bool>());
    KResourceModule::Reset();
}

}  // namespace
}  // namespace rook
