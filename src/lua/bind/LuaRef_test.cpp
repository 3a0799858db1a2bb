/*
 * Tests handles against a real environment: calls, field access, copying, and the errors each can
 * end in. Small Lua chunks supply the functions and tables, and C++ then uses them through LuaRef.
 * Many tests finish by checking that the main stack is empty, since a value left behind by a
 * failed call would otherwise go unnoticed.
 */
#include "lua/bind/LuaRef.h"

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <string>
#include <tuple>
#include <vector>

#include "lua/bind/LuaEnv.h"

namespace rook::lua {
namespace {

using ::testing::HasSubstr;

class LuaRefTest : public ::testing::Test {
protected:
    // Gives the chunk's first result; at() throws if the chunk returns nothing.
    LuaRef Run(const std::string& chunk) { return env.DoString(chunk).at(0); }
    int StackTop() { return lua_gettop(env.state()); }
    // Entries in the registry's array part: grows when handles leak.
    std::size_t RegistrySize() {
        lua_State* L = env.state();
        lua_pushvalue(L, LUA_REGISTRYINDEX);
        const std::size_t n = lua_rawlen(L, -1);
        lua_pop(L, 1);
        return n;
    }
    // Each test gets a new environment, which outlives the handles local to the test body.
    LuaEnv env;
};

TEST_F(LuaRefTest, CallConvertsArgumentsAndResults) {
    LuaRef f = Run("return function(a, b, ...) return a + b, select('#', ...), 'x' end");
    EXPECT_EQ(f.Call<int>(2, 3), 5);
    // The two arguments after a and b make select('#', ...) 2, so a trailing nullptr still counts
    // as an argument, passed as nil.
    EXPECT_EQ((f.Call<std::tuple<int, int, std::string>>(1, 1, "extra", nullptr)), std::make_tuple(2, 2, std::string("x")));
    auto all = f.Call<std::vector<LuaRef>>(1, 2);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[2].As<std::string>(), "x");
    f.Call(1, 2);
    // One result is asked for and none returned, so Lua fills in nil.
    EXPECT_EQ(Run("return function() end").Call<LuaRef>().type(), LUA_TNIL);
    EXPECT_EQ(StackTop(), 0);
}

TEST_F(LuaRefTest, ErrorsComeOutAsLuaErrorWithTheStackBalanced) {
    LuaRef f = Run("return function(x) if x then error('bad ' .. x) end return 'fine' end");
    try {
        // A string literal is deduced as a char array, which is not a plain argument, so this call
        // takes the branch with the StackGuard.
        f.Call("input");
        FAIL();
    } catch (const LuaError& e) {
        EXPECT_THAT(e.message(), HasSubstr("bad input"));
        EXPECT_THAT(e.traceback(), HasSubstr("stack traceback:"));
    }
    EXPECT_THAT(std::string(Run("return 'text'").typeName()), "string");
    // Without an argument x is nil and the call succeeds; it is the conversion of "fine" to int
    // that throws.
    EXPECT_THROW(f.Call<int>(), LuaError);  // "fine" is no number
    // No result type and no arguments select the branch without a guard, where ThrowCallError has
    // to pop both the error and the handler.
    EXPECT_THROW(Run("return 5").Call(), LuaError);
    EXPECT_EQ(StackTop(), 0);
    EXPECT_EQ(f.Call<std::string>(), "fine");
}

TEST_F(LuaRefTest, CallMethodFollowsClassChainsAndIndexFunctions) {
    env.DoString(R"(
        Base = {} Base.__index = Base
        function Base:Update() self.ticks = (self.ticks or 0) + 1 return self.ticks end
        Derived = setmetatable({}, { __index = Base }) Derived.__index = Derived
        Proxy = setmetatable({}, { __index = function(t, k) return function(self) return 'proxied ' .. k end end })
    )");
    LuaRef derived = Run("return setmetatable({}, Derived)");
    derived.CallMethod("Update");
    // Update is found by going from the instance to Derived and on to Base. The first call set
    // ticks to 1 on the instance, so this one returns 2.
    EXPECT_EQ(derived.CallMethod<int>("Update"), 2);
    EXPECT_EQ(derived.Get<int>("ticks"), 2);
    EXPECT_EQ(env.Global("Proxy").CallMethod<std::string>("Anything"), "proxied Anything");
    try {
        derived.CallMethod("Missing");
        FAIL();
    } catch (const LuaError& e) {
        // The whole message can be compared because luaL_error adds a position only when Lua code
        // is the caller, and here CallByName is called straight from C++.
        EXPECT_EQ(e.message(), "attempt to call method 'Missing' (a nil value)");
    }
    EXPECT_EQ(StackTop(), 0);
}

TEST_F(LuaRefTest, GetAndSetRunMetamethodsAndReportTheirErrors) {
    env.DoString(R"(
        log = {}
        watched = setmetatable({}, {
            __index = function(_, k) if k == 'bad' then error('no ' .. k) end return k .. '!' end,
            __newindex = function(t, k, v) log[#log + 1] = k rawset(t, k, v) end })
    )");
    LuaRef watched = env.Global("watched");
    EXPECT_EQ(watched.Get<std::string>("hello"), "hello!");
    watched.Set("hp", 10);
    // __newindex stored the value with rawset, so the read finds 10 in the table itself; had it
    // not, __index would have answered "hp!".
    EXPECT_EQ(watched.Get<int>("hp"), 10);
    EXPECT_EQ(env.Global("log").Get<std::string>(1), "hp");
    EXPECT_THROW(watched.Get("bad"), LuaError);
    try {
        watched.Get<int>("hello");
        FAIL();
    } catch (const LuaError& e) {
        // The key is still below the value when the conversion fails, which lets the message name
        // the field.
        EXPECT_EQ(e.message(), "field 'hello': number expected, got string");
    }
    LuaRef plain = env.NewTable();
    plain.Set(1, "one");
    EXPECT_EQ(plain.Length(), 1u);
    // An empty handle is pushed as nil, which is no valid key.
    EXPECT_THROW(plain.Set(LuaRef(), 1), LuaError);
    EXPECT_EQ(StackTop(), 0);
}

TEST_F(LuaRefTest, CopiesAreIndependentAndNothingLeaks) {
    LuaRef original = Run("return {}");
    const std::size_t before = RegistrySize();
    for (int i = 0; i < 1000; ++i) {
        LuaRef copy = original;
        LuaRef moved = std::move(copy);
        EXPECT_TRUE(moved.RawEquals(original));
        // Moving hands over the slot and leaves the source empty.
        EXPECT_FALSE(copy.alive());
    }
    // Each round frees its slot for the next to reuse; a leak would add about 1000 entries.
    EXPECT_LE(RegistrySize(), before + 2);
    LuaRef copy = original;
    original.Reset();
    // The copy has its own slot, so resetting the original does not affect it.
    EXPECT_TRUE(copy.isTable());
    EXPECT_FALSE(copy.RawEquals(original));
}

TEST_F(LuaRefTest, EmptyHandleIsNilAndRefusesCalls) {
    LuaRef empty;
    EXPECT_FALSE(empty.alive());
    EXPECT_TRUE(empty.isNil());
    EXPECT_THROW(empty.Call(), LuaError);
    // Passed as an argument it is nil.
    EXPECT_TRUE(Run("return function(x) return x == nil end").Call<bool>(empty));
}

TEST_F(LuaRefTest, HandleOfAnotherEnvironmentIsRefused) {
    LuaEnv other;
    LuaRef foreign = other.DoString("return {}")[0];
    LuaRef f = Run("return function(x) return x end");
    // The environment is checked before anything is pushed, so the branch without a guard also
    // leaves the stack empty.
    EXPECT_THROW(f.Call(foreign), LuaError);
    EXPECT_EQ(StackTop(), 0);
}

TEST_F(LuaRefTest, NestedNativeCallsUnwindCleanly) {
    // Lua -> C++ -> Lua raising -> C++ exception -> Lua error -> C++ caller.
    env.SetGlobal("callBack", std::function<int(LuaRef)>([](LuaRef fn) { return fn.Call<int>() + 1; }));
    LuaRef outer = Run("return function() return callBack(function() error('deep') end) end");
    try {
        outer.Call();
        FAIL();
    } catch (const LuaError& e) {
        EXPECT_THAT(e.message(), HasSubstr("deep"));
    }
    // The same bound function still works after the error has passed through it: 41 from Lua plus
    // 1 in C++.
    EXPECT_EQ(Run("return callBack(function() return 41 end)").As<int>(), 42);
    EXPECT_EQ(StackTop(), 0);
}

}  // namespace
}  // namespace rook::lua
