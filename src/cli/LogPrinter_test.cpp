// The log as `rook run` prints it: messages taken apart from the file layout, the text and
// json forms, and the folding of repeated lines on a terminal.

#include "cli/LogPrinter.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "util/Log.h"

namespace rook::cli {
namespace {

using engine::LogType;
using std::chrono::system_clock;

// Runs From over whole messages, including ones that merely resemble the file layout and must come
// through unchanged.
TEST(LogEntry, TakesTheFileLayoutApart) {
    const std::string sep = "\n\n=================================================================\n\n";
    struct Case {
        const char* name;
        LogType type;
        std::string message;
        LogEntry expected;
    };
    // The ":0" case expects the empty site to be removed from the text and the line to stay 0. In
    // the traceback case the site stands after the trace, which shows that it is taken off first.
    // The last case has the form of a call site but no "[ERROR]" tag, so its text stays whole.
    const Case cases[] = {
        {"laid out", LogType::Log, "[12:34:56.7890]hello" + sep, {LogEntry::Level::Info, "hello", "", 0, ""}},
        {"plain", LogType::Warning, "no stamp", {LogEntry::Level::Warning, "no stamp", "", 0, ""}},
        {"error with its call site", LogType::Error,
         "[01:02:03.0004][ERROR]boom\n\nGameVersion.cpp:42\tvoid rook::GameVersion::CheckUpdate()" + sep,
         {LogEntry::Level::Error, "boom", "GameVersion.cpp", 42, ""}},
        {"error without a call site", LogType::Error, "[ERROR]boom\n\n:0\t", {LogEntry::Level::Error, "boom", "", 0, ""}},
        {"two lines of text", LogType::Error, "[ERROR]a\nb\n\nInit.lua:7\tStart",
         {LogEntry::Level::Error, "a\nb", "Init.lua", 7, ""}},
        {"a Lua traceback", LogType::Error,
         "[ERROR]x.lua:1: kaput\nstack traceback:\n\t[C]: in ?\n\nRunCommand.cpp:9\tint f()",
         {LogEntry::Level::Error, "x.lua:1: kaput", "RunCommand.cpp", 9, "\t[C]: in ?"}},
        {"a bracket that is no stamp", LogType::Log, "[abc]def", {LogEntry::Level::Info, "[abc]def", "", 0, ""}},
        {"no call site in a non-error", LogType::Log, "text\n\nfile.cpp:1\tf", {LogEntry::Level::Info, "text\n\nfile.cpp:1\tf", "", 0, ""}},
    };
    for (const auto& c : cases) {
        // Names the case in a failure, since all of them share the same checks.
        SCOPED_TRACE(c.name);
        const LogEntry e = LogEntry::From(c.type, c.message);
        // Comparing field by field shows which part differs, where one comparison of whole entries
        // would not.
        EXPECT_EQ(e.level, c.expected.level);
        EXPECT_EQ(e.text, c.expected.text);
        EXPECT_EQ(e.file, c.expected.file);
        EXPECT_EQ(e.line, c.expected.line);
        EXPECT_EQ(e.stack, c.expected.stack);
    }
}

// A moment whose local time of day is 10:20:30.456.
system_clock::time_point At() {
    std::tm tm{};
    tm.tm_year = 124;
    tm.tm_mon = 2;
    tm.tm_mday = 5;
    tm.tm_hour = 10;
    tm.tm_min = 20;
    tm.tm_sec = 30;
    // -1 lets mktime find out whether daylight saving applies. The fields are read as local time,
    // so TextLine prints 10:20:30 in whatever time zone the test runs.
    tm.tm_isdst = -1;
    // time_t is counted in whole seconds here, so the milliseconds are added afterwards.
    return system_clock::from_time_t(std::mktime(&tm)) + std::chrono::milliseconds(456);
}

TEST(LogPrinter, TextLinesAreCompactWithTheCallSiteAsFileAndLine) {
    const LogEntry error{LogEntry::Level::Error, "boom\nsecond", "Main.cpp", 12, "frame 1\nframe 2"};
    // The call site follows the last line of the text, not the first. Further text lines are
    // indented by two spaces and stack lines by four.
    EXPECT_EQ(LogPrinter::TextLine(error, At(), false),
              "10:20:30.456 ERROR boom\n  second (Main.cpp:12)\n    frame 1\n    frame 2");
    // The stamp "10:20:30.456 " takes 13 characters. The next 15 are the colour code (5), "ERROR"
    // (5), the reset (4) and a space (1).
    EXPECT_EQ(LogPrinter::TextLine(error, At(), true).substr(13, 15), "\x1b[31mERROR\x1b[0m ");
    // The escape character must come out as visible text, and "INFO" is padded to five characters
    // before the separating space.
    const LogEntry info{LogEntry::Level::Info, "escape \x1b[2J here", "", 0, ""};
    EXPECT_EQ(LogPrinter::TextLine(info, At(), false), "10:20:30.456 INFO  escape \\x1b[2J here");
}

TEST(LogPrinter, JsonLinesCarryTheFields) {
    // The byte 0xFF cannot occur in valid UTF-8, so it exercises the replacement; the three bytes
    // expected below are U+FFFD.
    const LogEntry error{LogEntry::Level::Error, "bad \xff byte", "Main.cpp", 12, "frame"};
    const auto line = nlohmann::json::parse(LogPrinter::JsonLine(error, At()));
    EXPECT_EQ(line["level"], "error");
    EXPECT_EQ(line["text"], "bad \xef\xbf\xbd byte");
    EXPECT_EQ(line["site"], "Main.cpp:12");
    EXPECT_EQ(line["stack"], "frame");
    // The time is in UTC while At() is local, so the hour depends on the machine's zone. Only the
    // milliseconds and the "Z" are fixed.
    EXPECT_TRUE(line["time"].get<std::string>().ends_with(".456Z")) << line["time"];
    const auto info = nlohmann::json::parse(LogPrinter::JsonLine({LogEntry::Level::Info, "hi", "", 0, ""}, At()));
    // The site is there but empty; the stack key is missing altogether.
    EXPECT_EQ(info["site"], "");
    EXPECT_FALSE(info.contains("stack"));
}

// What a printer wrote, through its output, line by line.
struct Printed {
    std::vector<std::string> lines;
    void Add(const std::string& bytes) {
        // Only pieces closed by a line feed are kept; a rest without one would be dropped. This
        // fits the printer, which ends what it emits with a line feed.
        size_t pos = 0;
        for (size_t end; (end = bytes.find('\n', pos)) != std::string::npos; pos = end + 1)
            lines.push_back(bytes.substr(pos, end - pos));
    }
};

TEST(LogPrinter, OnATerminalRepeatedLinesAreFoldedElsewhereNot) {
    for (bool terminal : {true, false}) {
        SCOPED_TRACE(terminal ? "terminal" : "pipe");
        // Declared outside the inner block because the printer's destructor still writes the last
        // fold count into it.
        Printed printed;
        {
            // No descriptor is needed, as the output is set before the first message. The fixed
            // clock gives each line the same stamp.
            LogPrinter printer(-1, LogPrinter::Format::Text, terminal, [] { return At(); });
            printer.SetOutput([&printed](const std::string& b) { printed.Add(b); });
            // The stamp inside the message is stripped, so the expected lines carry the printer's
            // own time and not 10:00:00.
            for (int i = 0; i < 13; ++i) printer.Write(LogType::Warning, "[10:00:00.0000]same");
            printer.Write(LogType::Log, "other");
            printer.Write(LogType::Log, "other");
            printer.Write(LogType::Log, "last");
            printer.Write(LogType::Log, "last");
            // The fold's count is written when the run ends (the printer goes).
        }
        if (terminal) {
            // 13 warnings become one line and "×12 more", and each pair of info lines becomes one
            // line and "×1 more". The last count appears only through the destructor.
            const std::vector<std::string> expected = {
                "10:20:30.456 \x1b[33mWARN \x1b[0m same", "  … ×12 more", "10:20:30.456 INFO  other", "  … ×1 more",
                "10:20:30.456 INFO  last",                "  … ×1 more",
            };
            EXPECT_EQ(printed.lines, expected);
        } else {
            // Without a terminal nothing is folded: 13 + 2 + 2 lines.
            EXPECT_EQ(printed.lines.size(), 17u);
        }
    }
}

TEST(LogPrinter, AttachedItPrintsWhatTheLogWrites) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // The write end is still open while the test reads, so a blocking read would wait forever once
    // the pipe is empty. Non-blocking, it returns -1 and the loop below ends.
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    std::vector<std::string> subscribed;
    {
        LogPrinter printer(fds[1], LogPrinter::Format::Text, false);
        printer.AttachConsole();
        // Declared after the printer, the subscription goes first when the block ends. The console
        // is released there too, before the pipe is read.
        auto subscription = Log::SubscribeLog(
            [&subscribed](const std::string& condition, const std::string&, LogLevel) { subscribed.push_back(condition); });
        Log::Error("went {0}", "wrong");
        Log::LogConsole_MultiThread("plain {0}", 1);
    }
    // The plain line is printed only: it never was a console message.
    ASSERT_EQ(subscribed.size(), 1u);
    EXPECT_NE(subscribed[0].find("went wrong"), std::string::npos);
    std::string out;
    char buffer[4096];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<size_t>(n));
    // The printer does not close its descriptor, so both ends are closed here.
    close(fds[0]);
    close(fds[1]);
    // The error once, its call site this file and line, no C++ signature; the plain line beside it.
    EXPECT_EQ(out.find("went wrong"), out.rfind("went wrong")) << out;
    // This also gives the check above its meaning: find and rfind would agree as well if the text
    // were missing altogether.
    EXPECT_NE(out.find("ERROR went wrong (LogPrinter_test.cpp:"), std::string::npos) << out;
    // TestBody is the method GoogleTest generates for a test, so its name would show up if the C++
    // signature were printed.
    EXPECT_EQ(out.find("TestBody"), std::string::npos) << out;
    EXPECT_NE(out.find("INFO  plain 1\n"), std::string::npos) << out;
}

TEST(LogPrinter, AnUnknownFormatIsAUsageError) {
    EXPECT_EQ(LogPrinter::ParseFormat("json"), LogPrinter::Format::Json);
    // "xml" stands for any name other than the two known ones; they are matched exactly.
    EXPECT_THROW(LogPrinter::ParseFormat("xml"), std::invalid_argument);
}

}  // namespace
}  // namespace rook::cli
