#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lua/bind/LuaEnv.h"
#include "platform/engine/device/Console.h"
#include "util/Log.h"

namespace rook {
namespace {

using engine::Console;
using engine::LogType;

struct Line {
    LogType type;
    std::string text;
};

// A Lua environment whose console output the test reads.
class LuaLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedLevel_ = Log::LogLevel;
        savedStage_ = Log::Stage();
        Log::LogLevel = LogLevel::Info;
        Log::SetStage("");
        Console::SetWriter([this](LogType t, std::string_view s) { lines.push_back({t, std::string(s)}); });
    }
    // Scripts may set the threshold: the next test finds the one this test found.
    void TearDown() override {
        Console::SetWriter({});
        Log::LogLevel = savedLevel_;
        Log::SetStage(savedStage_);
    }
    void Run(const std::string& code) { env.DoString(code, "@hero.lua"); }
    bool Logged(LogType type, const std::string& part) const {
        for (const auto& l : lines) {
            if (l.type == type && l.text.find(part) != std::string::npos) return true;
        }
        return false;
    }
    lua::LuaEnv env;
    std::vector<Line> lines;

private:
    LogLevel savedLevel_ = LogLevel::Info;
    std::string savedStage_;
};

TEST_F(LuaLogTest, ArgumentsAreFormattedAsNativeValues) {
    struct Case {
        const char* lua;
        FormatArg native;
    };
    const Case cases[] = {
        {"nil", FormatArg()},          {"true", FormatArg(true)},       {"42", FormatArg(42)},
        {"-7", FormatArg(-7)},         {"2.5", FormatArg(2.5)},         {"'text'", FormatArg("text")},
        {"2^53", FormatArg(9007199254740992.0)},
    };
    for (const auto& c : cases) {
        lines.clear();
        Run(std::string("Log.Info('<{0}>', ") + c.lua + ")");
        EXPECT_TRUE(Logged(LogType::Log, "<" + c.native.ToString() + ">")) << c.lua;
    }
}

TEST_F(LuaLogTest, OtherValuesGoThroughTostringEvenWhenItFails) {
    Run(R"(
        Log.Info('[{0}]', setmetatable({}, {__tostring = function() return 'hero' end}))
        Log.Info('[{0}|{1}]', setmetatable({}, {__tostring = function() error('no') end}), 'after')
    )");
    EXPECT_TRUE(Logged(LogType::Log, "[hero]"));
    EXPECT_TRUE(Logged(LogType::Log, "[table|after]"));
}

TEST_F(LuaLogTest, LevelsAndThresholdApply) {
    Run("Log.Debug('hidden') Log.Warning('careful {0}', 1) Log.LogLevel = LogLevel.Error Log.Warning('dropped')");
    EXPECT_FALSE(Logged(LogType::Log, "hidden"));
    EXPECT_TRUE(Logged(LogType::Warning, "careful 1"));
    EXPECT_FALSE(Logged(LogType::Warning, "dropped"));
    EXPECT_EQ(Log::LogLevel, LogLevel::Error);
}

TEST_F(LuaLogTest, ErrorsCarryTheScriptsCallSite) {
    Run("local function Fight(hp)\n  Log.Error('bad hp {0}', hp)\nend\nFight(7)\nLog.LogError('lost {')");
    EXPECT_TRUE(Logged(LogType::Error, "[ERROR]bad hp 7\n\nhero.lua:2\tFight"));
    // A format that does not parse is logged as it stands.
    EXPECT_TRUE(Logged(LogType::Error, "[ERROR]lost {\n\nhero.lua:5\tmain chunk"));
}

TEST_F(LuaLogTest, LogErrorWithStackCountsFramesAsNativeCodeDoes) {
    Run("local function Inner()\n  Log.LogErrorWithStack('deep', 3)\nend\nlocal function Outer()\n  Inner()\nend\nOuter()");
    EXPECT_TRUE(Logged(LogType::Error, "[ERROR]deep\n\nhero.lua:5\tOuter"));
}

TEST_F(LuaLogTest, CheckAndAssert) {
    Run("ok = Log.Check(GameObject('hero'))  missing = Log.Check(nil)  named = Log.Check(false, 'no {0}', 'sword')");
    EXPECT_TRUE(env.Global("ok").As<bool>());
    EXPECT_FALSE(env.Global("missing").As<bool>());
    EXPECT_FALSE(env.Global("named").As<bool>());
    EXPECT_TRUE(Logged(LogType::Error, "[!!!][Check Null] Failed!"));
    EXPECT_TRUE(Logged(LogType::Error, "[!!!]no sword"));

    EXPECT_NO_THROW(Run("Log.Assert(true) Log.Assert(1) Log.Assert(GameObject('x'))"));
    for (const char* falsy : {"false", "nil", "0"}) {
        lines.clear();
        try {
            Run(std::string("Log.Assert(") + falsy + ")");
            ADD_FAILURE() << falsy << " passed the assertion";
        } catch (const lua::LuaError& e) {
            EXPECT_NE(std::string(e.what()).find("hero.lua:1: Assert"), std::string::npos) << e.what();
        }
        EXPECT_TRUE(Logged(LogType::Error, "Assertion Failed!")) << falsy;
    }
}

TEST_F(LuaLogTest, LogsJoinsEveryValue) {
    Run("Log.Logs(1, 'a')");
    EXPECT_TRUE(Logged(LogType::Log, "1, a, "));
}

TEST_F(LuaLogTest, MissingTextIsALuaError) {
    EXPECT_THROW(Run("Log.Info()"), lua::LuaError);
    try {
        Run("Log.Error()");
        ADD_FAILURE() << "Log.Error() without text passed";
    } catch (const lua::LuaError& e) {
        EXPECT_NE(std::string(e.what()).find("bad argument #1 to 'Log.Error' (string expected, got no value)"),
                  std::string::npos)
            << e.what();
    }
}

TEST_F(LuaLogTest, CallbacksAreLuaFunctionsRemovedByIdentity) {
    Run(R"(
        seen = {}
        local function onLog(condition, stack, level) seen[#seen + 1] = level end
        Log.AddLogCallback(onLog)
        Log.Warning('one')
        Log.RemoveLogCallback(onLog)
        Log.RemoveLogCallback(function() end)
        Log.Warning('two')
    )");
    EXPECT_EQ(env.DoString("return #seen, seen[1]")[0].As<int>(), 1);
    EXPECT_EQ(env.DoString("return seen[1]")[0].As<int>(), static_cast<int>(LogLevel::Warning));
    EXPECT_THROW(Run("Log.AddLogCallback(42)"), lua::LuaError);
}

}  // namespace
}  // namespace rook
