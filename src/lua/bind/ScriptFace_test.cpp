/*
 * Registers two small faces through the macro during static initialisation, then checks that each
 * fresh LuaEnv can use both and that the registry lists its names in order.
 */
#include "lua/bind/ScriptFace.h"

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <string>

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/LuaEnv.h"

namespace {

struct Greeter {
    static std::string Greet(const std::string& name) { return "hello " + name; }
};

}  // namespace

// Registered like a subsystem's wrap file does; every environment of this test program has it.
ROOK_SCRIPT_FACE(TestGreeter) {
    rook::lua::ClassBuilder<Greeter>(env, "TestGreeter").Function("Greet", &Greeter::Greet);
}

// Registered after TestGreeter but sorted before it, so the order check below cannot pass on
// registration order alone.
ROOK_SCRIPT_FACE(AnotherTestFace) { rook::lua::ExposeEnum(env, "TestLevels", {{"Low", 1}}); }

namespace rook::lua {
namespace {

using ::testing::Contains;

TEST(LuaScriptFace, EveryNewEnvironmentGetsEveryFace) {
    // The second round shows that installing does not use the registry up.
    for (int i = 0; i < 2; ++i) {
        LuaEnv env;
        EXPECT_EQ(env.DoString("return TestGreeter.Greet('lua')")[0].As<std::string>(), "hello lua");
        EXPECT_EQ(env.DoString("return TestLevels.Low")[0].As<int>(), 1);
    }
    const auto names = ScriptFace::Names();
    EXPECT_THAT(names, Contains("TestGreeter"));
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
}

}  // namespace
}  // namespace rook::lua
