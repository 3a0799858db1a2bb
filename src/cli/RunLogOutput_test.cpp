// Where and how `rook run` prints its log, as a user and a CI job see it: each entry once, on
// stderr, stdout left to the run's own output; json lines for machines; on a terminal (a real
// pseudo-terminal) repeated lines folded and call sites as file:line.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include <poll.h>

#include <chrono>
#include <csignal>

#include "cli/demo/LoopbackPort.h"
#include "testing/ContentTest.h"
#include "testing/ExampleGame.h"

namespace rook {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

struct Streams {
    int code = -1;
    std::string out, err;
};

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

class RunLogOutput : public testing::ContentTest {
protected:
    fs::path Script(const std::string& lua) {
        const auto file = root / "script.lua";
        std::ofstream(file) << lua;
        return file;
    }
    // The run with stdout and stderr kept apart.
    Streams Run(const std::string& args) {
        const auto out = root / "out.txt", err = root / "err.txt";
        const std::string cmd = std::string(ROOK_BINARY_DIR) + "/rook run " + args + " >" + out.string() + " 2>" +
                                err.string() + " </dev/null";
        const int status = std::system(cmd.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadAll(out), ReadAll(err)};
    }
};

const char* kScript = R"(print("result line")
Log.Error("went wrong once")
Log.Warning("careful")
error("kaput")
)";

TEST_F(RunLogOutput, EachEntryOnceOnStderrAndStdoutForTheRunsOwnOutput) {
    const auto r = Run("--lua " + Script(kScript).string());
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_EQ(r.out, "result line\n");
    EXPECT_EQ(Count(r.err, "went wrong once"), 1u) << r.err;
    EXPECT_EQ(Count(r.err, "kaput"), 1u) << r.err;
    EXPECT_THAT(r.err, HasSubstr("WARN  careful"));
    // Call sites as file:line: the script's own, and the native one of the failed run.
    EXPECT_THAT(r.err, ::testing::ContainsRegex(R"(ERROR went wrong once \(.*script\.lua:2\))"));
    EXPECT_THAT(r.err, ::testing::ContainsRegex(R"(ERROR rook run --lua: .*kaput.* \(RunCommand\.cpp:[0-9]+\))"));
    EXPECT_THAT(r.err, Not(HasSubstr("rook::cli")));
    EXPECT_THAT(r.err, Not(HasSubstr("=====")));
}

TEST_F(RunLogOutput, JsonLinesParseWithTheirFields) {
    const auto r = Run("--log-format json --lua " + Script(kScript).string());
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_EQ(r.out, "result line\n");
    std::istringstream lines(r.err);
    int errors = 0;
    bool stackSeen = false;
    for (std::string line; std::getline(lines, line);) {
        SCOPED_TRACE(line);
        const auto j = nlohmann::json::parse(line, nullptr, false);
        ASSERT_TRUE(j.is_object());
        for (const char* field : {"level", "time", "text", "site"}) EXPECT_TRUE(j.contains(field)) << field;
        if (j["level"] == "error") {
            ++errors;
            EXPECT_THAT(j["site"].get<std::string>(), ::testing::MatchesRegex(R"(.+:[0-9]+)"));
            stackSeen = stackSeen || (j.contains("stack") && !j["stack"].get<std::string>().empty());
        }
    }
    EXPECT_EQ(errors, 2);
    EXPECT_TRUE(stackSeen) << "the Lua error's traceback";
}

// Whatever is printed, the daily file keeps its own layout: time stamp, text, separator.
TEST_F(RunLogOutput, TheDailyFileKeepsItsLayout) {
    const auto app = root / "app";
    fs::create_directories(app);
    std::ofstream(app / "stage") << "Develop\n";
    std::ofstream(app / "version.txt") << "1.0.0\n";
    std::ofstream(app / "configServer.json") << R"({"Develop":{"Gate":"http://127.0.0.1:9","Hotupdate":"http://127.0.0.1:9"}})";
    const auto doc = root / "doc";
    const auto r = Run("--log-format json --log-file --app " + app.string() + " --doc " + doc.string() + " --lua " +
                       Script("Log.Warning(\"to the file\")\n").string());
    EXPECT_EQ(r.code, 0) << r.err;
    std::string file;
    for (const auto& entry : fs::directory_iterator(doc / "logs")) file += ReadAll(entry.path());
    EXPECT_THAT(file, ::testing::ContainsRegex(R"(\[[0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{4}\]to the file)"));
    EXPECT_THAT(file, HasSubstr("]to the file\n\n" + std::string(65, '=') + "\n\n"));
    EXPECT_THAT(r.err, HasSubstr(R"("text":"to the file")"));
}

TEST_F(RunLogOutput, AnUnknownLogFormatIsAUsageError) {
    const auto r = Run("--log-format xml --lua " + Script("").string());
    EXPECT_EQ(r.code, 2);
    EXPECT_THAT(r.err, HasSubstr("--log-format"));
}

// What a child on a pseudo-terminal shows until it ends, or until `until` is true of it.
std::string ReadPty(int master, const std::function<bool(const std::string&)>& until = {}) {
    std::string shown;
    char buffer[4096];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n > 0) shown.append(buffer, static_cast<size_t>(n));
        else if (n < 0 && errno == EINTR) continue;
        else break;  // EIO once the child has gone
        if (until && until(shown)) break;
    }
    return shown;
}

// On a pseudo-terminal, as a person runs it: repeated lines folded, different ones not.
TEST_F(RunLogOutput, OnATerminalRepeatedLinesAreFolded) {
    const auto script = Script(R"(for i = 1, 12 do Log.Warning("same again") end
Log.Warning("something else")
Log.Warning("something else")
)");
    int master = -1;
    const pid_t child = forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(child, 0);
    if (child == 0) {
        const std::string rook = std::string(ROOK_BINARY_DIR) + "/rook";
        execl(rook.c_str(), rook.c_str(), "run", "--lua", script.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    const std::string shown = ReadPty(master);
    int status = 0;
    waitpid(child, &status, 0);
    close(master);
    EXPECT_EQ(Count(shown, "same again"), 1u) << shown;
    EXPECT_THAT(shown, HasSubstr("… ×11 more"));
    EXPECT_EQ(Count(shown, "something else"), 1u) << shown;
    EXPECT_THAT(shown, HasSubstr("… ×1 more"));
}

// ^C while the hot-update screen's status line is up: the run ends, and the terminal is left
// with the line cleared and the cursor shown.
TEST_F(RunLogOutput, AnInterruptedRunLeavesTheTerminalClean) {
    const auto apk = testing::PackExampleGame(root / "game.apk",
                                              "http://127.0.0.1:" + std::to_string(cli::FreeLoopbackPort()));
    int master = -1;
    const pid_t child = forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(child, 0);
    if (child == 0) {
        const std::string rook = std::string(ROOK_BINARY_DIR) + "/rook";
        const std::string doc = (root / "doc").string();
        execl(rook.c_str(), rook.c_str(), "run", "--app", apk.c_str(), "--doc", doc.c_str(), "--seconds", "120",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    std::string shown = ReadPty(master, [](const std::string& s) { return s.find("\x1b[?25l") != std::string::npos; });
    ASSERT_NE(shown.find("\x1b[?25l"), std::string::npos) << "no status line was drawn: " << shown;
    kill(child, SIGINT);
    shown += ReadPty(master);
    int status = 0;
    waitpid(child, &status, 0);
    close(master);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_THAT(shown, HasSubstr("rook run: stopped after"));
    const size_t shownAgain = shown.rfind("\x1b[?25h");
    ASSERT_NE(shownAgain, std::string::npos);
    EXPECT_LT(shown.rfind("\x1b[?25l"), shownAgain);
    EXPECT_EQ(shown.substr(shownAgain - 5), "\r\x1b[2K\x1b[?25h") << "the status line was not the last thing cleared";
}

}  // namespace
}  // namespace rook
