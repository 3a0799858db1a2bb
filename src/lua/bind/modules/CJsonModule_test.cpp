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


// "CJson.safe" is lua-cjson's cjson.safe: the same functions, answering nil and the message
// where "CJson" raises.
TEST(LuaCJson, TheSafeModuleAnswersNilAndTheMessageInsteadOfRaising) {
    LuaEnv env;
    RegisterBuiltinModules(env);
    env.DoString(R"lua(
        safe = require('CJson.safe')
        json = require('CJson')
        function show(...)
            local parts = {}
            for i = 1, select('#', ...) do parts[i] = tostring((select(i, ...))) end
            return table.concat(parts, ',')
        end
    )lua");
    const struct {
        const char* call;
        const char* answer;
    } cases[] = {
        {"safe.encode({ 1, 2, { a = 'x' } })", "[1,2,{\"a\":\"x\"}]"},
        {"safe.decode('[true, null]')[1], safe.decode('[true, null]')[2] == safe.null", "true,true"},
        {"safe.null == json.null", "true"},
        {"safe.decode('{ bad json')", "nil,Expected object key string but found invalid token at character 3"},
        {"safe.decode('')", "nil,Expected value but found T_END at character 1"},
        {"safe.encode(print)", "nil,Cannot serialise function: type not supported"},
        {"safe.encode({ [1] = 1, [1000] = 2 })", "nil,Cannot serialise table: excessively sparse array"},
        {"safe.encode(0 / 0)", "nil,Cannot serialise number: must not be NaN or Inf"},
        {"safe.decode(string.rep('[', 2000) .. string.rep(']', 2000))",
         "nil,Found too many nested data structures (1001) at character 1001"},
        {"pcall(json.decode, '{ bad json')", "false,Expected object key string but found invalid token at character 3"},
        {"package.loaded['CJson.safe'] == safe, package.loaded['CJson'] == json, safe ~= json", "true,true,true"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(env.DoString(std::string("return show(") + c.call + ")")[0].As<std::string>(), c.answer) << c.call;
    }
    // Both carry the library's whole documented interface.
    for (const char* name : {"encode", "decode", "new", "encode_sparse_array", "encode_max_depth", "decode_max_depth",
                             "encode_number_precision", "encode_keep_buffer", "encode_invalid_numbers",
                             "decode_invalid_numbers"}) {
        EXPECT_EQ(env.DoString(std::string("return show(type(json.") + name + "), type(safe." + name + "))")[0].As<std::string>(),
                  "function,function")
            << name;
    }
    EXPECT_EQ(env.DoString("return show(type(json._NAME), type(json._VERSION), type(safe._VERSION))")[0].As<std::string>(),
              "string,string,string");
    // safe.new() is an independent safe copy, with its own settings.
    EXPECT_EQ(env.DoString(R"lua(
        local copy = safe.new()
        copy.encode_max_depth(1)
        return show(copy.encode({ { 1 } }), safe.encode({ { 1 } }))
    )lua")[0]
                  .As<std::string>(),
              "nil,[[1]]");
}

}  // namespace
}  // namespace rook::lua
