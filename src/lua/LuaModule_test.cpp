#include "lua/LuaModule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/LuaTest.h"
#include "lua/bind/LuaError.h"
#include "resources/ResMgr/ResMgr.h"
#include "util/Log.h"
#include "util/Util/Util.h"

namespace rook {
namespace {

using lua::LuaError;
using lua::LuaRef;

class LuaModuleTest : public testing::LuaTest {};

TEST_F(LuaModuleTest, ImportCachesByLowerCaseNameAndRunsTheModuleOnce) {
    Script("net/network.lua", "runs = (runs or 0) + 1\nreturn { name = 'network' }");
    auto& m = LuaModule::Instance();
    LuaRef first = m.Import("Net/Network");
    LuaRef second = m.Import("net/network");
    EXPECT_TRUE(first.RawEquals(second));
    EXPECT_EQ(first.Get<std::string>("name"), "network");
    EXPECT_EQ(Global<int>("runs"), 1);
}

TEST_F(LuaModuleTest, AModuleThatReturnsNothingIsCachedAndNotRunAgain) {
    Script("silent.lua", "runs = (runs or 0) + 1");
    auto& m = LuaModule::Instance();
    m.Import("Silent");
    m.ClearAllCache();  // the environment's own loaded table still holds it
    m.Import("silent");
    EXPECT_EQ(Global<int>("runs"), 1);
}

TEST_F(LuaModuleTest, MissingScriptsAreLoggedExceptZeluaUtil) {
    auto& m = LuaModule::Instance();
    EXPECT_THROW(m.Import("zelua.util"), LuaError);
    EXPECT_FALSE(Logged("Lua not found"));
    try {
        m.Import("Missing/Thing");
        FAIL() << "a missing module must fail";
    } catch (const LuaError& e) {
        EXPECT_NE(std::string(e.what()).find("missing/thing"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(Logged("Lua not found: missing/thing.lua"));
}

TEST_F(LuaModuleTest, BadScriptsFailNamingTheScriptAndLeaveNothingCached) {
    struct Case {
        const char* name;
        const char* text;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"broken", "return {", "broken.lua"},
        {"raising", "error('boom at load')", "boom at load"},
    };
    auto& m = LuaModule::Instance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Script(std::string(c.name) + ".lua", c.text);
        try {
            m.Import(c.name);
            ADD_FAILURE() << "must fail";
        } catch (const LuaError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
        // Fixed on disk, the next import runs it: nothing was cached for the failure.
        Script(std::string(c.name) + ".lua", "return 7");
        EXPECT_EQ(m.Import(c.name).As<int>(), 7);
    }
}

TEST_F(LuaModuleTest, CreateByNewAnswersTheTableNewReturns) {
    Script("hero.lua", "local M = {}\nfunction M.New(target) return { target = target } end\nreturn M");
    Script("notable.lua", "return { New = function() return 5 end }");
    auto& m = LuaModule::Instance();
    LuaRef hero = m.CreateByNew("Hero", std::string("me"));
    ASSERT_TRUE(hero.isTable());
    EXPECT_EQ(hero.Get<std::string>("target"), "me");
    EXPECT_FALSE(m.CreateByNew("NoTable", std::string("me")).alive());
}

TEST_F(LuaModuleTest, CreateByNewOnAModuleOfTheWrongKindNamesIt) {
    Script("number.lua", "return 42");
    Script("nonew.lua", "return {}");
    auto& m = LuaModule::Instance();
    for (const char* name : {"number", "nonew"}) {
        try {
            m.CreateByNew(name, std::string("me"));
            ADD_FAILURE() << name << " must fail";
        } catch (const LuaError& e) {
            EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(m.Import("number").As<int>(), 42);  // still usable
}

TEST_F(LuaModuleTest, CallScriptMethodFollowsDottedPaths) {
    Script("calc.lua", "return { math = { add = function(a, b) return a + b, 'sum' end } }");
    Script("plain.lua", "return 3");
    auto& env = Env();
    auto out = Util::CallScriptMethod("Calc", "math.add", {env.MakeRef(2), env.MakeRef(5)});
    ASSERT_TRUE(out);
    ASSERT_EQ(out->size(), 2u);
    EXPECT_EQ((*out)[0].As<int>(), 7);
    EXPECT_EQ((*out)[1].As<std::string>(), "sum");
    EXPECT_FALSE(Util::CallScriptMethod("Calc", "math.sub", {}));
    EXPECT_FALSE(Util::CallScriptMethod("Calc", "nothing.deeper.still", {}));
    EXPECT_THROW(Util::CallScriptMethod("Plain", "f", {}), AssertError);
    EXPECT_TRUE(Logged("Plain Script Must Return Lua Table with functions!"));
}

TEST_F(LuaModuleTest, ScriptsReachTheShellThroughItsFace) {
    Script("face.lua", "return { n = 1 }");
    Env().DoString("local m = LuaModule.Instance:Import('Face')\nseen = m.n\nsame = LuaModule.Instance:Import('face') == m");
    EXPECT_EQ(Global<int>("seen"), 1);
    EXPECT_TRUE(Global<bool>("same"));
    EXPECT_THROW(Env().DoString("LuaModule.ReCreate()"), LuaError);  // not from inside Lua
}

TEST_F(LuaModuleTest, ReCreateStartsAFreshEnvironmentAndOrphansOldHandles) {
    Script("state.lua", "runs = (runs or 0) + 1\nreturn {}");
    LuaRef old = LuaModule::Instance().Import("State");
    LuaModule::ReCreate();
    EXPECT_FALSE(old.alive());
    LuaRef fresh = LuaModule::Instance().Import("State");
    EXPECT_TRUE(fresh.isTable());
    EXPECT_EQ(Global<int>("runs"), 1);  // a new environment ran it again from scratch
    old.Reset();                        // safe after the environment is gone
}

TEST_F(LuaModuleTest, ModuleNamesCannotLeaveTheScriptFolder) {
    Put(content / "Product" / "secret.lua", "return 'leaked'");
    EXPECT_THROW(LuaModule::Instance().Import("../secret"), LuaError);
    EXPECT_THROW(LuaModule::Instance().Import("a'); os.exit(3) --"), LuaError);
}

// The loader as scripts call it: the chunk and the path it renamed the module to, or nil and
// the name as given.
TEST_F(LuaModuleTest, ScriptsCallTheLoaderAndGetTheChunkWithItsPath) {
    Script("net/network.lua", "return 'net'");
    Env().DoString(R"(
chunk, path = LuaModule.Instance:CustomLoader('Net/Network')
none, asked = LuaModule.Instance:CustomLoader('No/Such')
)");
    EXPECT_EQ(Global<std::string>("chunk"), "return 'net'");
    EXPECT_EQ(Global<std::string>("path"), "net/network.lua");
    EXPECT_TRUE(Env().Global("none").isNil());
    EXPECT_EQ(Global<std::string>("asked"), "No/Such");
    EXPECT_TRUE(Logged("Lua not found: no/such.lua"));
}

// A script that put its own module under a built-in name gets the native one back; one that
// took `package` or its preload table away gets nothing registered, and no error.
TEST_F(LuaModuleTest, RegisterAllPutsTheNativeModulesBackInTheCallingEnvironment) {
    Env().DoString(R"(
package.preload.CJson = function() return { fake = true } end
package.loaded.CJson = nil
CustomLuaExtension.RegisterAll()
json = require('CJson').encode({ 1, 2 })
local preload = package.preload
package.preload = 5
CustomLuaExtension.RegisterAll()
package.preload = preload
local p = package
package = nil
CustomLuaExtension.RegisterAll()
package = p
)");
    EXPECT_EQ(Global<std::string>("json"), "[1,2]");
}

}  // namespace
}  // namespace rook
