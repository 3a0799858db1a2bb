/*
 * Drives Debuger from Lua scripts and checks three results: the values a script gets back, the
 * errors it raises and the lines that reach the console. The fixture installs a console writer
 * that appends what it receives to a vector, which the tests search by log type and substring.
 * Scripts run under the chunk name hero.lua, so the expected call sites can be written as file,
 * line and function. The timing stack and the log threshold outlive the Lua environment, so the
 * fixture resets them after each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lua/bind/LuaEnv.h"
#include "platform/engine/device/Console.h"
#include "testing/ScriptFaceReference.h"
#include "util/Debuger.h"
#include "util/Log.h"

namespace rook {
namespace {

using engine::Console;
using engine::LogType;

// A Lua environment whose console output the test reads; the timings stack is left empty.
class LuaDebugerTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedLevel_ = Log::LogLevel;
        Log::LogLevel = LogLevel::Info;
        // The text arrives as a view, so it is copied into a string that can be read after the
        // call has returned.
        Console::SetWriter([this](LogType t, std::string_view s) { lines.push_back({t, std::string(s)}); });
    }
    void TearDown() override {
        // The writer captures this fixture, so it has to go before the collected lines are
        // destroyed.
        Console::SetWriter({});
        Log::LogLevel = savedLevel_;
        while (Debuger::RecordPos() > 0) Debuger::EndRecordTime(false);
    }
    // The leading @ makes Lua treat the chunk name as a file name in positions. Line numbers start
    // at 1 again for each call.
    void Run(const std::string& code) { env.DoString(code, "@hero.lua"); }
    bool Logged(LogType type, const std::string& part) const {
        for (const auto& l : lines) {
            if (l.first == type && l.second.find(part) != std::string::npos) return true;
        }
        return false;
    }
    // Returns the text of the raised LuaError. Code that runs through gives a fixed marker, which
    // tests compare against when they only need to know that something was raised.
    std::string ErrorOf(const std::string& code) {
        try {
            Run(code);
        } catch (const lua::LuaError& e) {
            return e.what();
        }
        return "(no error)";
    }
    lua::LuaEnv env;
    std::vector<std::pair<LogType, std::string>> lines;

private:
    LogLevel savedLevel_ = LogLevel::Info;
};

TEST_F(LuaDebugerTest, EveryMemberIsThereWithItsKind) {
    // Each returned string is one mismatch and becomes a failure of its own; an empty result
    // passes.
    for (const auto& p : testing::WalkFamily(env, "util", {}, {"Debuger"})) ADD_FAILURE() << p;
}

TEST_F(LuaDebugerTest, CheckLogsTheReasonAtTheScriptsCallSite) {
    Run("found = Debuger.Check(GameObject('hero'))\nmissing = Debuger.Check(nil)\nnamed = Debuger.Check(false, 'no {0}', 'sword')");
    EXPECT_TRUE(env.Global("found").As<bool>());
    EXPECT_FALSE(env.Global("missing").As<bool>());
    EXPECT_FALSE(env.Global("named").As<bool>());
    EXPECT_TRUE(Logged(LogType::Error, "[ERROR][!!!][Check Null] Failed!\n\nhero.lua:2\tmain chunk"));
    EXPECT_TRUE(Logged(LogType::Error, "[ERROR][!!!]no sword\n\nhero.lua:3\tmain chunk"));
}

TEST_F(LuaDebugerTest, FailedAssertionsLogAndRaiseTheirText) {
    struct Case {
        const char* call;
        const char* text;
    };
    // The default text ends in a space, which is part of the match. Zero fails although Lua counts
    // it as true, and 'lost {' is not a valid format, so it appears unchanged.
    const Case cases[] = {
        {"Debuger.Assert(false)", "Assert Failed! "},
        {"Debuger.Assert(nil, 'hp {0} of {1}', 3, 10)", "Assert Failed! hp 3 of 10"},
        {"Debuger.Assert(0, 'zero')", "Assert Failed! zero"},
        {"Debuger.Assert(false, 'lost {')", "Assert Failed! lost {"},
    };
    for (const auto& c : cases) {
        // Each case must log its own line, not match one left by the case before.
        lines.clear();
        const std::string error = ErrorOf(c.call);
        // The same text is expected twice: after the script position in the raised error, and
        // between the [ERROR] prefix and the call site on the console.
        EXPECT_NE(error.find(std::string("hero.lua:1: ") + c.text), std::string::npos) << c.call << ": " << error;
        EXPECT_TRUE(Logged(LogType::Error, std::string("[ERROR]") + c.text + "\n\nhero.lua:1\tmain chunk")) << c.call;
    }
    EXPECT_NO_THROW(Run("Debuger.Assert(true) Debuger.Assert(1, 'fine') Debuger.Assert(GameObject('x'))"));
}

TEST_F(LuaDebugerTest, TimingsNestAndReport) {
    // The end call closes the timing opened last, so the first one returns 'inner'. Only that one
    // passes true and is logged; the call without an argument just returns its text.
    Run("Debuger.BeginRecordTime('outer') Debuger.BeginRecordTime('inner') depth = Debuger.RecordPos\n"
        "inner = Debuger.EndRecordTime(true) outer = Debuger.EndRecordTime()");
    EXPECT_EQ(env.Global("depth").As<int>(), 2);
    const std::string inner = env.Global("inner").As<std::string>();
    const std::string outer = env.Global("outer").As<std::string>();
    // A match at position 0 means the text starts this way. The measured time varies, so it is
    // left out of the comparison.
    EXPECT_EQ(inner.rfind("[RecordTime] inner use ", 0), 0u) << inner;
    EXPECT_EQ(outer.rfind("[RecordTime] outer use ", 0), 0u) << outer;
    EXPECT_EQ(inner.back(), '.');
    EXPECT_TRUE(Logged(LogType::Log, "[RecordTime] inner use "));
    EXPECT_FALSE(Logged(LogType::Log, "[RecordTime] outer use "));
    EXPECT_EQ(Debuger::RecordPos(), 0);
}

// The stack reads as two tables of all the slots; a closed slot keeps its last key.
TEST_F(LuaDebugerTest, TheTimingStackReadsAsTablesOfItsSlots) {
    // Both tables are read while two timings are open, then the keys once more after 'parse' has
    // been closed.
    Run("Debuger.BeginRecordTime('load') Debuger.BeginRecordTime('parse')\n"
        "keys, times, depth = Debuger.RecordKey, Debuger.RecordTime, Debuger.RecordPos\n"
        "Debuger.EndRecordTime(false)\n"
        "after = Debuger.RecordKey");
    EXPECT_EQ(env.Global("depth").As<int>(), 2);
    const auto keys = env.Global("keys").As<std::vector<std::string>>();
    const auto times = env.Global("times").As<std::vector<double>>();
    // These sizes are asserted because the indexing below would run out of range on shorter
    // vectors.
    ASSERT_EQ(keys.size(), static_cast<size_t>(Debuger::RecordSlots));
    ASSERT_EQ(times.size(), static_cast<size_t>(Debuger::RecordSlots));
    EXPECT_EQ(keys[0], "load");
    EXPECT_EQ(keys[1], "parse");
    // 'parse' was opened after 'load', so its time may be equal but not smaller.
    EXPECT_GE(times[1], times[0]);
    EXPECT_EQ(env.Global("after").As<std::vector<std::string>>()[1], "parse");
    EXPECT_NE(ErrorOf("Debuger.RecordKey = {}"), "(no error)");
}

TEST_F(LuaDebugerTest, TimingsBeyondTheSlotsOrNoneOpenAreErrors) {
    EXPECT_NE(ErrorOf("Debuger.EndRecordTime(false)").find("EndRecordTime: no timing open"), std::string::npos);
    // The loop opens one timing more than there are slots, so its last call raises.
    const std::string error = ErrorOf("for i = 1, Debuger.RecordSlots + 1 do Debuger.BeginRecordTime('t' .. i) end");
    EXPECT_NE(error.find("more than 10 timings open"), std::string::npos) << error;
    // The refused call leaves the stack full and usable; TearDown closes what is open.
    EXPECT_EQ(Debuger::RecordPos(), Debuger::RecordSlots);
}

TEST_F(LuaDebugerTest, WatchPerformanceRunsTheFunctionAndLogsItsTime) {
    // Both call forms are used: the function alone, with the default text, and a format followed
    // by the function.
    Run("ran = 0 Debuger.WatchPerformance(function() ran = ran + 1 end)\n"
        "Debuger.WatchPerformance('fight took {0}s', function() ran = ran + 1 end)");
    EXPECT_EQ(env.Global("ran").As<int>(), 2);
    // The match on '0.' relies on the empty function taking less than a second.
    EXPECT_TRUE(Logged(LogType::Warning, "执行耗费时间: 0."));
    EXPECT_TRUE(Logged(LogType::Warning, "fight took 0."));
    // The function's error reaches the caller; a value that is not a function is refused.
    EXPECT_NE(ErrorOf("Debuger.WatchPerformance(function() error('slow') end)").find("slow"), std::string::npos);
    EXPECT_NE(ErrorOf("Debuger.WatchPerformance('x {0}', 42)").find("function expected, got number"), std::string::npos);
}

}  // namespace
}  // namespace rook
