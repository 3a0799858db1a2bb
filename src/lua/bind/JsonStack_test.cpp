#include "lua/bind/JsonStack.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "lua/bind/LuaEnv.h"

namespace rook::lua {
namespace {

using nlohmann::json;

json Eval(LuaEnv& env, const std::string& expression) { return env.DoString("return " + expression)[0].As<json>(); }

TEST(JsonToLua, DocumentsArriveAsPlainTables) {
    LuaEnv env;
    env.SetGlobal("doc", json::parse(R"({
        "Gate": "http://gate:1", "Port": 42, "Ratio": 0.5, "On": true, "Gone": null,
        "Hosts": ["a", "b", ""], "Nested": {"Deep": [[1], {"x": -7}]}, "Empty": {}, "None": [],
        "Big": 18446744073709551615
    })"));
    env.DoString(R"(
        assert(doc.Gate == 'http://gate:1')
        assert(math.type(doc.Port) == 'integer' and doc.Port == 42)
        assert(doc.Ratio == 0.5 and doc.On == true)
        assert(doc.Gone == nil)
        assert(#doc.Hosts == 3 and doc.Hosts[1] == 'a' and doc.Hosts[3] == '')
        assert(doc.Nested.Deep[1][1] == 1 and doc.Nested.Deep[2].x == -7)
        assert(next(doc.Empty) == nil and next(doc.None) == nil)
        assert(doc.Big == -1)    -- unsigned 64-bit keeps its bits
        assert(getmetatable(doc) == nil)
    )");
    EXPECT_TRUE(Eval(env, "nil").is_null());
}

TEST(JsonFromLua, TablesBecomeArraysOrObjects) {
    LuaEnv env;
    struct Case {
        const char* lua;
        const char* json;
    } cases[] = {
        {"{1, 'two', true}", R"([1, "two", true])"},
        {"{Gate = 'x', Hosts = {'a', 'b'}}", R"({"Gate": "x", "Hosts": ["a", "b"]})"},
        {"{}", "{}"},
        {"{n = 2.5, i = 3}", R"({"n": 2.5, "i": 3})"},
        {"{{}, {k = {1}}}", R"([{}, {"k": [1]}])"},
        {"'text'", R"("text")"},
        {"false", "false"},
    };
    for (const auto& c : cases) EXPECT_EQ(Eval(env, c.lua), json::parse(c.json)) << c.lua;
}

TEST(JsonFromLua, RefusesWhatJsonCannotHoldNamingWhere) {
    LuaEnv env;
    struct Case {
        const char* lua;
        const char* message;
    } cases[] = {
        {"{[1] = 'a', [3] = 'c'}", "string keys, got number"},  // a sequence with a hole
        {"{1, x = 2}", "string keys, got number"},
        {"{Gate = print}", "field 'Gate': JSON value"},
        {"{{}, {0/0}}", "element 2: element 1: a JSON number must be finite"},
        {"(function() local t = {} t.self = t return t end)()", "nested too deeply"},
        {"coroutine.create(print)", "JSON value"},
    };
    for (const auto& c : cases) {
        try {
            Eval(env, c.lua);
            ADD_FAILURE() << c.lua << " converted";
        } catch (const std::exception& e) {
            EXPECT_THAT(e.what(), ::testing::HasSubstr(c.message)) << c.lua;
        }
    }
    // The environment is whole afterwards.
    EXPECT_EQ(Eval(env, "{1}"), json::parse("[1]"));
}

TEST(JsonToLua, TooDeepADocumentIsRefusedAndTheStackKept) {
    LuaEnv env;
    json deep = 1;
    for (int i = 0; i < Stack<json>::kMaxDepth + 5; ++i) deep = json::array({deep});
    EXPECT_THROW(env.SetGlobal("deep", deep), std::exception);
    env.SetGlobal("ok", json::array({json::array({1})}));
    EXPECT_TRUE(env.DoString("return ok[1][1] == 1")[0].As<bool>());
}

}  // namespace
}  // namespace rook::lua
