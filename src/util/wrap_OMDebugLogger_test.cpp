/*
 * Runs small Lua scripts against the OMDebugLogger binding and checks what reaches the helper and
 * which errors come back. Each test uses the fixture's own Lua environment, while the helper is
 * shared by the whole process, so a script's SetLogHelper call also affects native callers.
 * Scripts collect messages in a Lua table, and the C++ side reads the outcome back as a global or
 * a return value.
 */
#include <gtest/gtest.h>

#include <string>

#include "lua/bind/LuaEnv.h"
#include "util/OMDebugLogger.h"
#include "testing/ScriptFaceReference.h"

namespace rook {
namespace {

using OMDebugger::Runtime::OMDebugLogger;

// The helper is class-wide: each test leaves none set.
class LuaOMDebugLoggerTest : public ::testing::Test {
protected:
    // TearDown runs before the fixture's members are destroyed, so the helper is dropped while env
    // still exists.
    void TearDown() override { OMDebugLogger::SetLogHelper(nullptr); }
    // The leading @ makes Lua treat the chunk name as a file name, so errors begin with
    // "console.lua:1:", which one of the bad-call cases looks for.
    void Run(const std::string& code) { env.DoString(code, "@console.lua"); }
    // The fallback text lets a call that wrongly succeeds fail the substring check with a readable
    // message.
    std::string ErrorOf(const std::string& code) {
        try {
            Run(code);
        } catch (const lua::LuaError& e) {
            return e.what();
        }
        return "(no error)";
    }
    lua::LuaEnv env;
};

TEST_F(LuaOMDebugLoggerTest, EveryMemberIsThereWithItsKind) {
    for (const auto& p : testing::WalkFamily(env, "util", {}, {"OMDebugLogger"})) ADD_FAILURE() << p;
}

TEST_F(LuaOMDebugLoggerTest, EachLevelReachesTheScriptHelperWithItsLevel) {
    Run(R"(
        got = {}
        helper = {}
        function helper:Log(level, message) got[#got + 1] = level .. ':' .. message end
        -- Nothing set: nothing happens.
        OMDebugLogger.Info('lost')
        OMDebugLogger.SetLogHelper(helper)
        OMDebugLogger.Debug('d')
        OMDebugLogger.Info(42)
        OMDebugLogger.Warning('hp {0}/{1}', 3, 10)
        OMDebugLogger.Error('{0}', true)
        OMDebugLogger.Fatal('{15}', 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15)
        OMDebugLogger.Forward(OMDebugLogger.LogLevel.Info, 'raw {0}')
        result = table.concat(got, ',')
    )");
    // Boolean true is formatted as "True", {15} picks the last of sixteen arguments, and Forward
    // leaves its braces alone. The message sent before a helper was set is absent.
    EXPECT_EQ(env.Global("result").As<std::string>(), "0:d,1:42,2:hp 3/10,3:True,4:15,1:raw {0}");
}

TEST_F(LuaOMDebugLoggerTest, AFunctionHelperAndItsRemoval) {
    Run(R"(
        got = {}
        OMDebugLogger.SetLogHelper(function(level, message) got[#got + 1] = message end)
        OMDebugLogger.Info('one')
        OMDebugLogger.SetLogHelper(nil)
        OMDebugLogger.Info('two')
    )");
    EXPECT_EQ(env.DoString("return #got, got[1]")[0].As<int>(), 1);
    EXPECT_EQ(env.DoString("return got[1]")[0].As<std::string>(), "one");
}

TEST_F(LuaOMDebugLoggerTest, BadCallsAreLuaErrors) {
    struct Case {
        const char* call;
        const char* error;
    };
    // Each expected text is a fragment. For '{3}' with one argument only the script position is
    // matched, not the wording of the format error.
    const Case cases[] = {
        {"OMDebugLogger.Info()", "a message expected"},
        {"OMDebugLogger.Info('{0}', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17)", "at most 16 arguments, got 17"},
        {"OMDebugLogger.Info('{3}', 1)", "console.lua:1:"},
        {"OMDebugLogger.SetLogHelper(42)", "a helper object or function expected, got number"},
        {"OMDebugLogger.Forward(9, 'x')", "level 9 is not a LogLevel"},
        {"OMDebugLogger.Forward('Info', 'x')", "integer expected, got string"},
    };
    for (const auto& c : cases) {
        const std::string error = ErrorOf(c.call);
        EXPECT_NE(error.find(c.error), std::string::npos) << c.call << ": " << error;
    }
}

TEST_F(LuaOMDebugLoggerTest, AHelperWhoseEnvironmentIsGoneReceivesNothing) {
    {
        // This environment closes at the end of the block while its function is still the
        // installed helper, so the native call below meets a dead reference.
        lua::LuaEnv other;
        other.DoString("OMDebugLogger.SetLogHelper(function() error('must not run') end)");
    }
    EXPECT_NO_THROW(OMDebugLogger::Info("after"));
}

}  // namespace
}  // namespace rook
