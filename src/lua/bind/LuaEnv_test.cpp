#include "lua/bind/LuaEnv.h"

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace rook::lua {
namespace {

using ::testing::HasSubstr;

// Message of the LuaError that running `chunk` throws ("" when it runs).
std::string ErrorOf(LuaEnv& env, const std::string& chunk, std::string* traceback = nullptr) {
    try {
        env.DoString(chunk);
    } catch (const LuaError& e) {
        if (traceback) *traceback = e.traceback();
        return e.message();
    }
    return "";
}

TEST(LuaEnv, DoStringAnswersEveryReturnValue) {
    LuaEnv env;
    auto values = env.DoString("return 1, 'two', nil, { 3 }");
    ASSERT_EQ(values.size(), 4u);
    EXPECT_EQ(values[0].As<int>(), 1);
    EXPECT_EQ(values[1].As<std::string>(), "two");
    EXPECT_TRUE(values[2].isNil());
    EXPECT_TRUE(values[3].isTable());
    EXPECT_TRUE(env.DoString("local x = 1").empty());
}

TEST(LuaEnv, CompileErrorNamesTheChunkAndLeavesTheEnvironmentUsable) {
    LuaEnv env;
    std::string traceback = "unset";
    EXPECT_THAT(ErrorOf(env, "local = 1", &traceback), HasSubstr("[string \"chunk\"]:1:"));
    EXPECT_TRUE(traceback.empty());
    EXPECT_THAT(ErrorOf(env, "return )"), HasSubstr("unexpected symbol"));
    try {
        env.DoString("x(", "@scripts/hero.lua");
        FAIL();
    } catch (const LuaError& e) {
        EXPECT_THAT(e.message(), HasSubstr("scripts/hero.lua:1:"));
    }
    EXPECT_EQ(env.DoString("return 40 + 2")[0].As<int>(), 42);
}

TEST(LuaEnv, RuntimeErrorCarriesMessageAndTraceback) {
    LuaEnv env;
    std::string traceback;
    const std::string message =
        ErrorOf(env, "local function inner() error('boom') end\nlocal function outer() inner() end\nouter()", &traceback);
    EXPECT_EQ(message, "[string \"chunk\"]:1: boom");
    EXPECT_THAT(traceback, HasSubstr("stack traceback:"));
    EXPECT_THAT(traceback, HasSubstr("in upvalue 'inner'"));
    EXPECT_THAT(traceback, HasSubstr("in local 'outer'"));
    EXPECT_EQ(ErrorOf(env, "error({})"), "(error object is a table value)");
    EXPECT_EQ(ErrorOf(env, "error(setmetatable({}, { __tostring = function() return 'custom' end }))"), "custom");
    EXPECT_EQ(env.DoString("return 'still usable'")[0].As<std::string>(), "still usable");
}

TEST(LuaEnv, BinaryChunksAreRefused) {
    LuaEnv env;
    const std::string bytecode = env.DoString("return string.dump(function() return 1 end)")[0].As<std::string>();
    EXPECT_THAT(ErrorOf(env, bytecode), HasSubstr("binary chunk"));
}

TEST(LuaEnv, GlobalsReadAndWrite) {
    LuaEnv env;
    env.SetGlobal("answer", 42);
    env.SetGlobal("names", std::vector<std::string>{"a", "b"});
    EXPECT_EQ(env.DoString("return answer + #names")[0].As<int>(), 44);
    env.DoString("greeting = 'hi'");
    EXPECT_EQ(env.Global("greeting").As<std::string>(), "hi");
    EXPECT_TRUE(env.Global("nothing").isNil());
}

TEST(LuaEnv, GlobalsGoThroughMetamethodsOfTheGlobalTable) {
    LuaEnv env;
    env.DoString("setmetatable(_G, { __index = function(_, k) error('undefined global ' .. k, 2) end })");
    try {
        env.Global("missing");
        FAIL();
    } catch (const LuaError& e) {
        EXPECT_THAT(e.message(), HasSubstr("undefined global missing"));
    }
}

// A loader serving modules from a map, recording the names it was asked for.
struct MapLoader {
    std::map<std::string, std::string> files;
    std::vector<std::string> asked;

    LuaEnv::Loader Get() {
        return [this](std::string& name) -> std::optional<std::string> {
            asked.push_back(name);
            auto it = files.find(name);
            if (it == files.end()) return std::nullopt;
            return it->second;
        };
    }
};

TEST(LuaEnv, RequireUsesTheLoaderOnceAndNamesTheModuleInErrors) {
    LuaEnv env;
    MapLoader loader;
    loader.files["Net/Network"] = "local M = {} function M.Name() return 'network' end return M";
    loader.files["Broken"] = "return {";
    loader.files["Raises"] = "local x = nil\nreturn x.field";
    env.AddLoader(loader.Get());

    EXPECT_EQ(env.DoString("return require('Net/Network').Name()")[0].As<std::string>(), "network");
    env.DoString("require('Net/Network')");
    EXPECT_EQ(loader.asked, std::vector<std::string>{"Net/Network"});

    EXPECT_THAT(ErrorOf(env, "require('Broken')"), HasSubstr("error loading module 'Broken'"));
    EXPECT_THAT(ErrorOf(env, "require('Raises')"), HasSubstr("Raises:2: attempt to index a nil value"));
    EXPECT_THAT(ErrorOf(env, "require('Missing')"), HasSubstr("no module 'Missing' in the script loader"));
    EXPECT_EQ(env.Require("Net/Network").Get<LuaRef>("Name").Call<std::string>(), "network");
}

TEST(LuaEnv, LoaderMayRenameTheChunk) {
    LuaEnv env;
    env.AddLoader([](std::string& name) -> std::optional<std::string> {
        name = "content/" + name + ".lua";
        return "error('from the file')";
    });
    EXPECT_THAT(ErrorOf(env, "require('hero')"), HasSubstr("content/hero.lua:1: from the file"));
}

TEST(LuaEnv, LoadersRunInOrderAfterBuiltInModules) {
    LuaEnv env;
    MapLoader first;
    MapLoader second;
    first.files["shared"] = "return 'first'";
    second.files["shared"] = "return 'second'";
    second.files["only_second"] = "return 'second'";
    second.files["pb"] = "return 'shadowed'";
    env.AddLoader(first.Get());
    env.AddLoader(second.Get());
    env.RegisterModule("pb", [](lua_State* L) {
        lua_pushliteral(L, "built-in");
        return 1;
    });

    EXPECT_EQ(env.Require("shared").As<std::string>(), "first");
    EXPECT_EQ(env.Require("only_second").As<std::string>(), "second");
    EXPECT_EQ(env.Require("pb").As<std::string>(), "built-in");
    EXPECT_EQ(second.asked, std::vector<std::string>{"only_second"});
}

TEST(LuaEnv, LoaderThatThrowsFailsTheRequireOnly) {
    LuaEnv env;
    env.AddLoader([](std::string&) -> std::optional<std::string> { throw std::runtime_error("bundle is corrupt"); });
    EXPECT_THAT(ErrorOf(env, "require('x')"), HasSubstr("the loader failed on module 'x': bundle is corrupt"));
    EXPECT_EQ(env.DoString("local ok = pcall(require, 'x') return ok")[0].As<bool>(), false);
}

TEST(LuaEnv, DisposedEnvironmentOrphansItsHandles) {
    auto env = std::make_unique<LuaEnv>();
    LuaRef table = env->DoString("return { 1, 2 }")[0];
    LuaRef function = env->DoString("return function() return 1 end")[0];
    LuaRef copy = table;
    env->Dispose();
    env->Dispose();
    EXPECT_TRUE(env->disposed());
    EXPECT_FALSE(table.alive());
    EXPECT_TRUE(table.isNil());
    EXPECT_THROW(function.Call(), LuaError);
    EXPECT_THROW(table.Get<int>(1), LuaError);
    EXPECT_THROW(env->DoString("return 1"), LuaError);
    LuaRef copyOfOrphan = copy;
    EXPECT_FALSE(copyOfOrphan.alive());
    env.reset();
    table.Reset();
}

TEST(LuaEnv, DisposingFromRunningLuaCodeIsRefused) {
    LuaEnv env;
    env.SetGlobal("Dispose", std::function<void()>([&env] { env.Dispose(); }));
    try {
        env.DoString("Dispose()");
        FAIL();
    } catch (const LuaError& e) {
        EXPECT_THAT(e.message(), HasSubstr("cannot be disposed while Lua code runs in it"));
    }
    EXPECT_FALSE(env.disposed());
    EXPECT_EQ(env.DoString("return 1")[0].As<int>(), 1);
    env.Dispose();
    EXPECT_TRUE(env.disposed());
}

TEST(LuaEnv, DestroyedFromRunningLuaCodeOrphansItsHandlesWithoutClosing) {
    auto env = std::make_unique<LuaEnv>();
    LuaRef kept = env->NewTable();
    env->SetGlobal("Drop", std::function<void()>([&env] { env.reset(); }));
    LuaRef drop = env->Global("Drop");
    lua_State* L = env->state();
    drop.Call();
    EXPECT_FALSE(env);
    EXPECT_FALSE(kept.alive());
    EXPECT_FALSE(drop.alive());
    lua_close(L);  // what the environment had to leave open
}

TEST(LuaEnv, IsNullTellsNilApart) {
    LuaEnv env;
    auto values = env.DoString("return IsNull(nil), IsNull(), IsNull(false), IsNull({}), IsNull(io.stdout)");
    EXPECT_TRUE(values[0].As<bool>());
    EXPECT_TRUE(values[1].As<bool>());
    EXPECT_FALSE(values[2].As<bool>());
    EXPECT_FALSE(values[3].As<bool>());
    EXPECT_FALSE(values[4].As<bool>());
}

}  // namespace
}  // namespace rook::lua
