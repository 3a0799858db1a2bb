/*
 * Drives the log through its public functions and checks what arrives at the console, at
 * subscribers and in the daily file. The fixture replaces the console's writer with one that
 * collects lines, and points the data folder at a temporary one. Level, stage, folder and
 * subscriptions are process-wide, so a test that leaves one changed would disturb the next. The
 * later tests cover the timing and assertion helpers and the debug console's separate logging
 * facade.
 */
#include "util/Log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "platform/engine/device/Console.h"
#include "platform/engine/device/Platform.h"
#include "util/Debuger.h"
#include "util/OMDebugLogger.h"

namespace rook {
namespace {

using engine::Console;
using engine::LogType;
namespace fs = std::filesystem;

// One captured console message: the channel it came through and its full text, layout included.
struct Line {
    LogType type;
    std::string text;
};

// Captures what reaches the console's channels and gives each test its own document folder.
// The log's settings are process-wide: each test leaves them as it found them.
class LogTest : public ::testing::Test {
protected:
    // The old settings are read before any is changed, so that TearDown can put them back.
    void SetUp() override {
        savedLevel = Log::LogLevel;
        savedStage = Log::Stage();
        savedDoc = engine::Platform::PersistentDataPath();
        // The process id keeps test processes running side by side out of each other's folder;
        // leftovers from an earlier run are deleted next.
        doc = fs::temp_directory_path() / ("rook-log-" + std::to_string(::getpid()));
        fs::remove_all(doc);
        engine::Platform::SetPersistentDataPath(doc.string());
        Log::LogLevel = LogLevel::Info;
        // An empty stage is not a production one, so Info and Warning get through unless a test
        // sets another.
        Log::SetStage("");
        Console::SetWriter([this](LogType t, std::string_view s) { lines.push_back({t, std::string(s)}); });
    }
    void TearDown() override {
        Log::SetIsLogFile(false);
        // The writer captures this fixture, so it has to go before the fixture is destroyed.
        Console::SetWriter({});
        Log::SetStage(savedStage);
        Log::LogLevel = savedLevel;
        engine::Platform::SetPersistentDataPath(savedDoc);
        fs::remove_all(doc);
    }
    // Reads in binary so that line breaks compare exactly. A file that can't be opened gives an
    // empty string.
    std::string FileText() {
        std::ifstream in(Log::GetLogPath(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path doc;
    std::vector<Line> lines;

private:
    LogLevel savedLevel = LogLevel::Info;
    std::string savedStage;
    std::string savedDoc;
};

const std::string kSep = "\n\n=================================================================\n\n";

TEST_F(LogTest, InfoIsLaidOutWithTimeOfDayAndSeparator) {
    // Debug (2) lies below the fixture's threshold Info (3), so nothing may reach the writer.
    Log::Debug("hidden");
    ASSERT_TRUE(lines.empty());
    Log::Info("hello {0}", "world");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].type, LogType::Log);
    // Anchored at both ends: four digits after the seconds, no space after the bracket, and
    // exactly 65 equal signs between the blank lines.
    std::regex layout(R"(^\[\d\d:\d\d:\d\d\.\d{4}\]hello world)" + std::string("\n\n={65}\n\n$"));
    EXPECT_TRUE(std::regex_match(lines[0].text, layout)) << lines[0].text;
}

TEST_F(LogTest, LevelsRouteToChannels) {
    // The default threshold would drop Trace and Debug before they could show their channel.
    Log::LogLevel = LogLevel::All;
    Log::Trace("t");
    Log::Debug("d");
    Log::Warning("w");
    Log::LogWarning("w2");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].type, LogType::Warning);  // traces share the warning channel
    EXPECT_EQ(lines[1].type, LogType::Log);
    EXPECT_EQ(lines[2].type, LogType::Warning);
    EXPECT_EQ(lines[3].type, LogType::Warning);
}

TEST_F(LogTest, ProductionStagesLogOnlyErrors) {
    Log::SetStage("ChinaProduction");
    EXPECT_TRUE(Log::IsProduction());
    Log::Warning("dropped");
    Log::Info("dropped");
    Log::Error("kept {0}", 1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].type, LogType::Error);
    // The file name comes from the default SourceLocation argument of LogText, which is evaluated
    // where the test calls Error, not inside the log.
    EXPECT_THAT(lines[0].text, ::testing::HasSubstr("[ERROR]kept 1\n\nLog_test.cpp:"));
}

TEST_F(LogTest, MalformedFormatFallsBackToTheRawText) {
    // The lone brace makes formatting fail. Two lines follow: the notice on the error channel,
    // then the raw text on the channel of its own level, without time or separator.
    Log::Info("a { b");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].type, LogType::Error);
    EXPECT_EQ(lines[0].text, "szMsg DoLog format Error");
    EXPECT_EQ(lines[1].type, LogType::Log);
    EXPECT_EQ(lines[1].text, "a { b");
}

TEST_F(LogTest, LogsJoinsWithTrailingSeparator) {
    // The comma after the last value is part of the expected text.
    Log::Logs({1, "a"});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0].text, ::testing::HasSubstr("]1, a, " + kSep));
}

TEST_F(LogTest, CheckOfMissingObjectLogsAndFails) {
    int* nothing = nullptr;
    // A pointer takes the template overload, which turns it into a bool. The empty format string
    // selects the default reason.
    EXPECT_FALSE(Log::Check(nothing, ""));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].type, LogType::Error);
    EXPECT_THAT(lines[0].text, ::testing::HasSubstr("[ERROR][!!!][Check Null] Failed!"));
    int x = 1;
    EXPECT_TRUE(Log::Check(&x, "never"));
    // A plain bool goes to the other overload, and here the reason is formatted with its argument.
    EXPECT_TRUE(Log::Check(false, "missing {0}", {"hero"}) == false);
    EXPECT_THAT(lines.back().text, ::testing::HasSubstr("[!!!]missing hero"));
}

TEST_F(LogTest, ErrorWithStackNamesTheCallSiteAndNotifiesSubscribers) {
    std::vector<std::string> seen;
    const LogSubscription errors = Log::SubscribeErrors([&](const std::string& t) { seen.push_back(t); });
    Log::SetStage("ChinaProduction");
    // The 2 is the stack depth, not a format argument, so "{0}" must stay in the text as written.
    // The production stage set above must not hold the error back.
    Log::LogErrorWithStack("boom {0}", 2);
    ASSERT_EQ(lines.size(), 1u);
    std::regex site(R"(\[ERROR\]boom \{0\}\n\nLog_test\.cpp:\d+\t.*)" + std::string(R"(\n\n={65}\n\n$)"));
    EXPECT_TRUE(std::regex_search(lines[0].text, site)) << lines[0].text;
    // Subscribers see the text as it was passed in, without mark, site or layout.
    EXPECT_EQ(seen, std::vector<std::string>{"boom {0}"});
}

TEST_F(LogTest, AssertRaisesAfterLogging) {
    EXPECT_NO_THROW(Log::Assert(true));
    // A number other than zero counts as true; the explicit type picks the integer overload.
    EXPECT_NO_THROW(Log::Assert(int64_t{5}));
    EXPECT_THROW(Log::Assert(int64_t{0}), AssertError);
    EXPECT_THAT(lines.back().text, ::testing::HasSubstr("Assertion Failed!"));
}

TEST_F(LogTest, ExceptionTextNamesInnerError) {
    try {
        try {
            throw std::runtime_error("inner");
        } catch (...) {
            // Wraps the exception being handled, "inner", inside the new one, which gives
            // LogException something to unwrap.
            std::throw_with_nested(std::runtime_error("outer"));
        }
    } catch (const std::exception& e) {
        Log::LogException(e);
    }
    EXPECT_THAT(lines.back().text, ::testing::HasSubstr("Exception: outer InnerException: inner , "));
}

TEST_F(LogTest, FileLogWritesOneEntryPerMessage) {
    Log::SetIsLogFile(true);
    EXPECT_TRUE(Log::IsLogFile());
    Log::Warning("careful");
    Log::Error("bad");
    // Switched off before the next warning, which must reach the console but not the file.
    Log::SetIsLogFile(false);
    Log::Warning("not in file");
    std::string text = FileText();
    // Each entry ends with the layout's separator and then two more line breaks from the file
    // writer. The error also shows its call site between text and separator.
    std::regex entry(R"(^\[[\d:.]+\]careful)" + kSep + "\n\n" + R"(\[[\d:.]+\]\[ERROR\]bad\n\nLog_test\.cpp:\d+\t[^\n]*)" + kSep +
                     "\n\n$");
    EXPECT_TRUE(std::regex_match(text, entry)) << text;
    EXPECT_TRUE(Log::HasLogFile());
    // Month and day must start with a digit from 1 to 9, which rules out zero padding.
    std::regex name(R"(.*/logs/game_\d{4}_[1-9]\d?_[1-9]\d?\.log$)");
    EXPECT_TRUE(std::regex_match(Log::GetLogPath(), name)) << Log::GetLogPath();
}

TEST_F(LogTest, LogToFileWithoutAppendRefusesAnExistingFile) {
    Log::LogToFile("first", false);
    // The file exists by now, so creating it anew must fail and leave "first" untouched; the
    // appending call after it still works.
    EXPECT_THROW(Log::LogToFile("second", false), std::runtime_error);
    Log::LogToFile("+more");
    EXPECT_EQ(FileText(), "first+more");
}

TEST_F(LogTest, ConsoleHookReachesSubscribersOneAtATime) {
    std::atomic<int> inside{0}, overlaps{0}, calls{0};
    const LogSubscription sub = Log::SubscribeLog([&](const std::string&, const std::string&, LogLevel) {
        // fetch_add returns the earlier value, so anything but 0 means another thread is inside
        // the subscriber. The yield below gives such an overlap more chance to happen.
        if (inside.fetch_add(1) != 0) overlaps++;
        std::this_thread::yield();
        calls++;
        inside.fetch_sub(1);
    });
    // The fixture's writer appends to a plain vector; an empty writer keeps the four threads away
    // from it.
    Console::SetWriter([](LogType, std::string_view) {});
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 200; ++i) Console::Log("x");
        });
    for (auto& t : threads) t.join();
    // Four threads with 200 messages each: none may be lost or delivered twice.
    EXPECT_EQ(calls.load(), 800);
    EXPECT_EQ(overlaps.load(), 0);
}

TEST_F(LogTest, ConsoleKindsMapToLevels) {
    std::vector<LogLevel> levels;
    int token = Log::AddLogCallback([&](const std::string&, const std::string&, LogLevel l) { levels.push_back(l); });
    Console::Error("e");
    Console::Warning("w");
    Console::Log("l");
    Console::Exception("x", "trace");
    // Assertions and exceptions have no level of their own and arrive as Info, which accounts for
    // the last two expected values.
    Console::Write(LogType::Assert, "a");
    Log::RemoveLogCallback(token);
    // Comes after the removal, so it must not add a sixth level.
    Console::Log("after");
    EXPECT_EQ(levels, (std::vector<LogLevel>{LogLevel::Error, LogLevel::Warning, LogLevel::Info, LogLevel::Info,
                                             LogLevel::Info}));
}

TEST_F(LogTest, ASubscriptionEndsWithItsScopeAndMovesWithItsOwner) {
    int first = 0, second = 0, errors = 0;
    // Declared after the counters, so it is destroyed before them and its callback can't touch a
    // dead variable.
    LogSubscription kept;
    {
        LogSubscription sub = Log::SubscribeLog([&](const std::string&, const std::string&, LogLevel) { ++first; });
        const LogSubscription errorSub = Log::SubscribeErrors([&](const std::string&) { ++errors; });
        ASSERT_TRUE(sub);
        Log::Error("one");
        // The source must become empty here; otherwise its destructor at the end of the block
        // would end the subscription that kept now holds.
        kept = std::move(sub);
        EXPECT_FALSE(sub);
    }
    Log::Error("two");  // the error subscription has ended, the moved one goes on
    // Taking another subscription ends the one held before.
    kept = Log::SubscribeLog([&](const std::string&, const std::string&, LogLevel) { ++second; });
    Log::Error("three");
    kept.reset();
    // The second call finds token 0 and must do nothing.
    kept.reset();
    EXPECT_FALSE(kept);
    Log::Error("four");
    // first counts "one" and "two", second only "three", and errors only "one"; "four" finds no
    // subscriber left.
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(errors, 1);
}

TEST_F(LogTest, SubscriberThatLogsDoesNotRecurse) {
    int calls = 0;
    const LogSubscription sub = Log::SubscribeLog([&](const std::string&, const std::string&, LogLevel) {
        ++calls;
        // This message still reaches the console, hence two lines, but it is not handed back to
        // the subscriber, hence one call.
        Log::Info("from inside");
    });
    Log::Info("outside");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(lines.size(), 2u);
}

TEST_F(LogTest, RecordTimeNestsAndReports) {
    Debuger::BeginRecordTime("outer");
    Debuger::BeginRecordTime("load");
    // Closes the innermost timing, "load", and leaves "outer" open, so one remains. The logged
    // text lacks the full stop that ends the returned one, which is why the last character is cut
    // off below.
    std::string r = Debuger::EndRecordTime(true);
    EXPECT_TRUE(std::regex_match(r, std::regex(R"(\[RecordTime\] load use [0-9.E-]+s\.)"))) << r;
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0].text, ::testing::HasSubstr(r.substr(0, r.size() - 1) + kSep));
    EXPECT_EQ(Debuger::RecordPos(), 1);
    // With false the timing is closed without a log line, so the count stays at 1.
    Debuger::EndRecordTime(false);
    EXPECT_EQ(lines.size(), 1u);
    EXPECT_THROW(Debuger::EndRecordTime(false), std::out_of_range);
    // Fills all the slots, so that one more has to be refused.
    for (int i = 0; i < Debuger::RecordSlots; ++i) Debuger::BeginRecordTime("k");
    EXPECT_THROW(Debuger::BeginRecordTime("eleventh"), std::out_of_range);
    // The timings are class-wide: close them for whatever runs next.
    while (Debuger::RecordPos() > 0) Debuger::EndRecordTime(false);
}

TEST_F(LogTest, DebugerAssertCarriesItsMessage) {
    try {
        // The message is formatted and put behind a fixed prefix, and the exception itself carries
        // the result.
        Debuger::Assert(false, "{0} Script Must Return Lua Table with functions!", {"ui/main"});
        FAIL();
    } catch (const AssertError& e) {
        EXPECT_STREQ(e.what(), "Assert Failed! ui/main Script Must Return Lua Table with functions!");
    }
    EXPECT_THROW(Debuger::Assert(false), AssertError);
    EXPECT_NO_THROW(Debuger::Assert(int64_t{1}));
}

TEST_F(LogTest, WatchPerformancePrintsSevenDecimals) {
    bool ran = false;
    Debuger::WatchPerformance([&] { ran = true; });
    EXPECT_TRUE(ran);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].type, LogType::Warning);
    // Exactly seven digits must stand between the point and the "s".
    EXPECT_TRUE(std::regex_search(lines[0].text, std::regex("执行耗费时间: \\d+\\.\\d{7}s"))) << lines[0].text;
}

// Keeps each forwarded message with its level, so that order and content can be compared
// afterwards.
struct Recorder : OMDebugger::Runtime::ILogHelper {
    std::vector<std::pair<OMDebugger::Runtime::LogLevel, std::string>> got;
    void Log(OMDebugger::Runtime::LogLevel l, const std::string& m) override { got.emplace_back(l, m); }
};

TEST(OMDebugLogger, ForwardsToTheHelperOnlyWhenSet) {
    using OMDebugger::Runtime::OMDebugLogger;
    using Level = OMDebugger::Runtime::LogLevel;
    // Sent before a helper is set: it must be dropped without failing, and it is not delivered
    // later, so four messages are expected, not five.
    OMDebugLogger::Info("nobody listens");
    auto r = std::make_shared<Recorder>();
    OMDebugLogger::SetLogHelper(r);
    // A single argument is not treated as a format string, so the placeholder survives.
    OMDebugLogger::Debug("plain {0}");
    OMDebugLogger::Fatal("{0}+{1}", 1, 2);
    OMDebugger::Runtime::Log::Warning(3.5);
    // Sixteen arguments are the most the facade accepts; index 15 picks the last of them.
    OMDebugger::Runtime::Log::Error("{15}", 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    ASSERT_EQ(r->got.size(), 4u);
    EXPECT_EQ(r->got[0], std::make_pair(Level::Debug, std::string("plain {0}")));
    EXPECT_EQ(r->got[1], std::make_pair(Level::Fatal, std::string("1+2")));
    EXPECT_EQ(r->got[2], std::make_pair(Level::Warning, std::string("3.5")));
    EXPECT_EQ(r->got[3], std::make_pair(Level::Error, std::string("15")));
}

}  // namespace
}  // namespace rook
