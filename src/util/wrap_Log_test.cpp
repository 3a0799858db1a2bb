/*
 * Exercises the Lua face of Log against the real log, with the console writer replaced so that
 * each test can search the lines it caused. Scripts run under the chunk name hero.lua, which lets
 * the tests spell out the call site that follows an error text. Besides levels, formatting and
 * argument errors, the tests cover the two ways a script can listen to the log: callbacks and
 * LogErrorEvent. Threshold, stage, callbacks and event handlers outlive a Lua environment, so the
 * fixture or the test itself undoes each change.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lua/bind/LuaEnv.h"
#include "platform/engine/device/Console.h"
#include "testing/ScriptFaceReference.h"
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
        // Both settings are static in Log. They are saved first, then set to fixed values so that
        // the filters start the same way in each test.
        savedLevel_ = Log::LogLevel;
        savedStage_ = Log::Stage();
        Log::LogLevel = LogLevel::Info;
        Log::SetStage("");
        Console::SetWriter([this](LogType t, std::string_view s) { lines.push_back({t, std::string(s)}); });
    }
    // Scripts may set the threshold: the next test finds the one this test found.
    void TearDown() override {
        // The writer holds a pointer to this fixture and must not be called once the fixture is
        // gone.
        Console::SetWriter({});
        Log::LogLevel = savedLevel_;
        Log::SetStage(savedStage_);
    }
    void Run(const std::string& code) { env.DoString(code, "@hero.lua"); }
    // Matches a part of the line, so a test can leave out prefixes, call sites or tracebacks it
    // does not care about.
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

// The expected text comes from FormatArg itself: -7 passed from Lua must print exactly as
// FormatArg(-7) does. In Lua 2^53 is a float, since the power operator always gives one, so it is
// paired with a double.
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
    // A table prints through its __tostring. When that raises, the type name 'table' takes its
    // place and the arguments after it are still formatted.
    Run(R"(
        Log.Info('[{0}]', setmetatable({}, {__tostring = function() return 'hero' end}))
        Log.Info('[{0}|{1}]', setmetatable({}, {__tostring = function() error('no') end}), 'after')
    )");
    EXPECT_TRUE(Logged(LogType::Log, "[hero]"));
    EXPECT_TRUE(Logged(LogType::Log, "[table|after]"));
}

TEST_F(LuaLogTest, LevelsAndThresholdApply) {
    // Debug lies below the Info threshold set by the fixture. The script then raises the threshold
    // to Error, which drops the second warning but not the first.
    Run("Log.Debug('hidden') Log.Warning('careful {0}', 1) Log.LogLevel = LogLevel.Error Log.Warning('dropped')");
    EXPECT_FALSE(Logged(LogType::Log, "hidden"));
    EXPECT_TRUE(Logged(LogType::Warning, "careful 1"));
    EXPECT_FALSE(Logged(LogType::Warning, "dropped"));
    // The script's assignment must have changed the native variable, not a copy kept in Lua.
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
    // Zero is true in Lua but fails this assertion, as false and nil do.
    for (const char* falsy : {"false", "nil", "0"}) {
        lines.clear();
        try {
            Run(std::string("Log.Assert(") + falsy + ")");
            ADD_FAILURE() << falsy << " passed the assertion";
        } catch (const lua::LuaError& e) {
            // The raised error says 'Assert' after the script position, while the logged line says
            // 'Assertion Failed!'.
            EXPECT_NE(std::string(e.what()).find("hero.lua:1: Assert"), std::string::npos) << e.what();
        }
        EXPECT_TRUE(Logged(LogType::Error, "Assertion Failed!")) << falsy;
    }
}

TEST_F(LuaLogTest, LogsJoinsEveryValue) {
    // A separator follows each value, the last one included, hence the trailing comma and space.
    Run("Log.Logs(1, 'a')");
    EXPECT_TRUE(Logged(LogType::Log, "1, a, "));
}

TEST_F(LuaLogTest, MissingTextIsALuaError) {
    EXPECT_THROW(Run("Log.Info()"), lua::LuaError);
    try {
        Run("Log.Error()");
        ADD_FAILURE() << "Log.Error() without text passed";
    } catch (const lua::LuaError& e) {
        // The message names the function as the script wrote it, because LogErrorAt passes that
        // name along with the argument index.
        EXPECT_NE(std::string(e.what()).find("bad argument #1 to 'Log.Error' (string expected, got no value)"),
                  std::string::npos)
            << e.what();
    }
}

TEST_F(LuaLogTest, CallbacksAreLuaFunctionsRemovedByIdentity) {
    // Removal compares function identity: the second, freshly written function matches no
    // subscription and is ignored. Only 'one' is logged while onLog is subscribed, so one level is
    // recorded.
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
    // The type is checked before anything is subscribed, so the refused call leaves no callback
    // behind.
    EXPECT_THROW(Run("Log.AddLogCallback(42)"), lua::LuaError);
}

TEST_F(LuaLogTest, EveryMemberIsThereWithItsKind) {
    for (const auto& p : testing::WalkFamily(env, "util", {}, {"Log", "LogLevel"})) ADD_FAILURE() << p;
}

TEST_F(LuaLogTest, LogErrorEventHandlersSeeTheErrorTextUntilRemoved) {
    // onError is global because a later script has to name the same function to remove it; a local
    // would be out of reach by then.
    Run(R"(
        seen = {}
        function onError(text) seen[#seen + 1] = text end
        Log.LogErrorEvent:Add(onError)
        Log.Error('lost {0}', 'sword')
        Log.LogErrorWithStack('deep', 2)
    )");
    // Native errors reach script handlers too, whatever the filters decide.
    Log::LogLevel = LogLevel::All;
    // With this stage and threshold in place, a native error must still reach the script handler.
    Log::SetStage("ChinaProduction");
    Log::Error("native {0}", 3);
    Log::SetStage("");
    Run("Log.LogErrorEvent:Remove(onError) Log.Error('after')");
    // The three are 'lost sword', 'deep' and 'native 3'; 'after' was logged once the handler had
    // been removed.
    EXPECT_EQ(env.DoString("return #seen")[0].As<int>(), 3);
    // Handlers get the formatted message alone, without the [ERROR] prefix or the call site that
    // the console line carries.
    EXPECT_EQ(env.DoString("return seen[1]")[0].As<std::string>(), "lost sword");
    EXPECT_EQ(env.DoString("return seen[2]")[0].As<std::string>(), "deep");
    EXPECT_EQ(env.DoString("return seen[3]")[0].As<std::string>(), "native 3");
}

TEST_F(LuaLogTest, LogErrorEventHandlersThatLogOrFailDoNotBreakTheLog) {
    // Logging 'first' runs echo, which logs again while the feed is still raising, so that inner
    // error is not passed on and calls stays at 1. Then fail raises, and the feed catches it and
    // reports it on the console.
    Run(R"(
        calls = 0
        function echo(text) calls = calls + 1 Log.Error('echo of ' .. text) end
        function fail(text) error('handler broke') end
        Log.LogErrorEvent:Add(echo)
        Log.LogErrorEvent:Add(fail)
    )");
    EXPECT_NO_THROW(Run("Log.Error('first')"));
    // The event object is a static that outlives this environment, so both handlers are taken off
    // again.
    Run("Log.LogErrorEvent:Remove(echo) Log.LogErrorEvent:Remove(fail)");
    // The handler's own error is not fed back to it.
    EXPECT_EQ(env.DoString("return calls")[0].As<int>(), 1);
    EXPECT_TRUE(Logged(LogType::Error, "[ERROR]echo of first"));
    EXPECT_TRUE(Logged(LogType::Error, "Log.LogErrorEvent handler failed: "));
    EXPECT_TRUE(Logged(LogType::Error, "handler broke"));
}

TEST_F(LuaLogTest, LogExceptionLogsMessageInnerErrorAndStackTrace) {
    struct Case {
        const char* error;
        std::vector<std::string> parts;
    };
    // The cases cover a plain string, a table with its own stack trace, the capitalised Message
    // key with a text as inner error, and a value caught by pcall. A value without a StackTrace
    // gets the traceback of the call. Because pcall calls error directly, Lua adds no position and
    // the text is just 'raised'.
    const Case cases[] = {
        {"'boom'", {"[ERROR]Exception: boom , stack traceback:", "\n\nhero.lua:1\tmain chunk"}},
        {"{message = 'outer', InnerException = {message = 'inner'}, StackTrace = 'at Fight'}",
         {"[ERROR]Exception: outer InnerException: inner , at Fight\n\nhero.lua:1\tmain chunk"}},
        {"{Message = 'outer', InnerException = 'plain inner'}", {"Exception: outer InnerException: plain inner , stack traceback:"}},
        {"select(2, pcall(error, 'raised'))", {"Exception: raised , stack traceback:"}},
    };
    for (const auto& c : cases) {
        lines.clear();
        Run(std::string("Log.LogException(") + c.error + ")");
        for (const auto& part : c.parts) EXPECT_TRUE(Logged(LogType::Error, part)) << c.error << ": " << part;
    }
    // No argument at all is refused, which differs from passing a value that happens to be nil.
    EXPECT_THROW(Run("Log.LogException()"), lua::LuaError);
}

TEST_F(LuaLogTest, GetTopStackHonoursItsDepth) {
    // No tail calls: a tail call takes its caller's frame.
    Run("function inner(depth)\n  local f = Log.GetTopStack(depth) return f\nend\nfunction outer(depth)\n  local f = inner(depth) return f\nend\n"
        "function at(depth) local f = outer(depth) return f.file, f.line, f.method end");
    struct Case {
        const char* depth;
        std::string file;
        int line;
        std::string method;
    };
    // The frames from the inside out are GetTopStack, inner, outer, at and the main chunk of
    // check.lua, numbered 0 to 4. Depth 1000 is clamped to the last of them and -3 to 0, while nil
    // means the default of 1.
    const Case cases[] = {
        {"0", "[C]", 0, "GetTopStack"},
        {"1", "hero.lua", 2, "inner"},
        {"nil", "hero.lua", 2, "inner"},
        {"2", "hero.lua", 5, "outer"},
        {"3", "hero.lua", 7, "at"},
        // Past the outermost frame: the outermost one.
        {"4", "check.lua", 1, "main chunk"},
        {"1000", "check.lua", 1, "main chunk"},
        {"-3", "[C]", 0, "GetTopStack"},
    };
    for (const auto& c : cases) {
        // The results go into locals first, so the call to at is not a tail call and the main
        // chunk keeps its frame.
        auto got = env.DoString(std::string("local file, line, method = at(") + c.depth + ") return file, line, method", "@check.lua");
        // Asserted because the three lines below index the results.
        ASSERT_EQ(got.size(), 3u);
        EXPECT_EQ(got[0].As<std::string>(), c.file) << c.depth;
        EXPECT_EQ(got[1].As<int>(), c.line) << c.depth;
        EXPECT_EQ(got[2].As<std::string>(), c.method) << c.depth;
    }
    EXPECT_THROW(Run("Log.GetTopStack('deep')"), lua::LuaError);
}

}  // namespace
}  // namespace rook
