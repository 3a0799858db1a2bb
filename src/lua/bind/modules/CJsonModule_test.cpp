#include "lua/bind/modules/CJsonModule.h"

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <string>

#include "lua/bind/LuaEnv.h"
#include "lua/bind/modules/BuiltinModules.h"

namespace rook::lua {
namespace {

using ::testing::HasSubstr;

TEST(LuaCJson, EncodesAndDecodesUnderItsName) {
    LuaEnv env;
    RegisterBuiltinModules(env);
    EXPECT_EQ(env.DoString("return require('CJson').encode({ 1, 2, { a = 'x' } })")[0].As<std::string>(), "[1,2,{\"a\":\"x\"}]");
    EXPECT_TRUE(env.DoString(R"(local json = require('CJson')
        local t = json.decode('{"hero":{"level":3,"tags":["a","b"]},"none":null}')
        return t.hero.level == 3 and t.hero.tags[2] == 'b' and t.none == json.null)")[0]
                    .As<bool>());
    try {
        env.DoString("require('CJson').decode('{ bad json')");
        FAIL();
    } catch (const LuaError& e) {
        EXPECT_THAT(e.message(), HasSubstr("Expected"));
    }
    EXPECT_EQ(env.DoString("return require('CJson').encode({})")[0].As<std::string>(), "{}");
}

}  // namespace
}  // namespace rook::lua
