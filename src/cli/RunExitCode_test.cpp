// How `rook run` ends, as the exit code a CI job acts on: the packed example game booted
// against a gate on loopback, one that is not there, and an entry script that fails.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "cli/pack/ContentPacker.h"
#include "cli/pack/ContentProject.h"
#include "cli/pack/PackOutput.h"
#include "testing/ContentTest.h"
#include "testing/ExampleGame.h"
#include "cli/demo/LoopbackPort.h"
#include "testing/RookProcess.h"
#include "testing/WebRequestTestServer.h"

namespace rook {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

// Boots the packed example game and checks the exit code together with output that shows how far
// the boot got. The gate's address is packed into the game, so a test first starts the server or
// picks a free port, then builds the package, then runs it. The server lives in the test while the
// game runs as a child process, so it is stopped only after the last run that needs it. A replaced
// entry script makes the game fail or log an error at a known point.
class RunExitCode : public testing::ContentTest {
protected:
    // The example game packed with its gate at `gate` and, when given, its entry script replaced.
    fs::path Package(const std::string& gate, const std::string& initScript = "") {
        return testing::PackExampleGame(root / "game.apk", gate, [&](pack::ContentProject& project) {
            // An empty script means that the example's own Init.lua stays in the package.
            if (initScript.empty()) return;
            const auto file = root / "Init.lua";
            std::ofstream(file) << initScript;
            // Only the source path changes. The entry keeps its place in the project, so the game
            // finds the new script under the old name, and the example's files stay untouched.
            for (auto& lua : project.lua)
                if (lua.rel == "Init.lua") lua.path = file;
        });
    }
    // The seconds are game time on the virtual clock. The default of 600 at 35 frames a second
    // allows 21000 frames.
    cli::testing::RookResult Run(const fs::path& apk, const std::string& more = "", int seconds = 600) {
        return cli::testing::Rook("run --fast --seconds " + std::to_string(seconds) + " " + more + " --app " + apk.string() + " --doc " +
                                  (root / "doc").string());
    }
};

// Starts the server with an answer that lets the boot go on without an update, and returns the
// base address for Package. The caller owns the server and keeps it running until its runs have
// ended.
std::string NoUpdateGate(engine::WebRequestTestServer& gate) {
    gate.Handle("POST", "/auth/checkupdate", [](const auto&, engine::TestHttpResponse& response) {
        response.body = R"({"isWhiteDevice":"false","updateType":"0","target":"1.0.0"})";
    });
    gate.Start();
    return gate.Url("");
}

TEST_F(RunExitCode, ABootThatReachesInitEndsWithZero) {
    engine::WebRequestTestServer gate;
    const auto apk = Package(NoUpdateGate(gate));
    const auto r = Run(apk);
    gate.Stop();
    EXPECT_EQ(r.code, 0) << r.output;
    // A limit can end a run with 0 even when the boot got nowhere near "Init", so the script's own
    // line is the proof that it ran.
    EXPECT_THAT(r.output, HasSubstr("Init: the demo game starts"));
}

TEST_F(RunExitCode, AGateThatIsNotThereStopsTheBootAtAnAlert) {
    // Nothing is expected to listen on the free port, so the update check cannot be answered. The
    // limit of 120 game seconds bounds the run.
    const auto r = Run(Package("http://127.0.0.1:" + std::to_string(cli::FreeLoopbackPort())), "", 120);
    EXPECT_EQ(r.code, 3) << r.output;
    EXPECT_THAT(r.output, HasSubstr("rook run: exit code 3"));
    EXPECT_THAT(r.output, Not(HasSubstr("Init: the demo game starts")));
}

TEST_F(RunExitCode, AnswersGivenAheadAreUsedInOrderThenTheRunEnds) {
    const auto apk = Package("http://127.0.0.1:" + std::to_string(cli::FreeLoopbackPort()));
    // "1:2" gives the key 1 for two alerts, so its line has to appear twice before the answers run
    // out.
    const auto r = Run(apk, "--answer 1:2 --answer x");
    EXPECT_EQ(r.code, 3) << r.output;
    const auto first = r.output.find("HotUpdate terminal: answered [1]");
    ASSERT_NE(first, std::string::npos) << r.output;
    const auto second = r.output.find("HotUpdate terminal: answered [1]", first + 1);
    ASSERT_NE(second, std::string::npos) << r.output;
    EXPECT_LT(second, r.output.find("no --answer left for the alert"));
    // The run ended at the alert left unanswered, long before its time limit.
    EXPECT_THAT(r.output, Not(HasSubstr("(time limit)")));
}

TEST_F(RunExitCode, AnAnswerThatNamesNoButtonEndsTheRun) {
    const auto apk = Package("http://127.0.0.1:" + std::to_string(cli::FreeLoopbackPort()));
    // The alert has no button 9. The run ends there with the code of a stopped boot instead of
    // waiting for its time limit.
    const auto r = Run(apk, "--answer 9");
    EXPECT_EQ(r.code, 3) << r.output;
    EXPECT_THAT(r.output, HasSubstr("--answer 9 names no button of the alert (1 "));
    EXPECT_THAT(r.output, Not(HasSubstr("(time limit)")));
}

TEST_F(RunExitCode, AMalformedAnswerIsAUsageError) {
    // The plain example folder is enough, with no gate running, because the arguments are refused
    // before the first frame.
    const fs::path app = fs::path(ROOK_SOURCE_DIR) / "examples" / "app";
    // A count of zero, a count that is no number, one that is too large, and a missing key.
    for (const char* answer : {"1:0", "1:many", "1:1001", ":3"}) {
        const auto r = Run(app, std::string("--answer ") + answer);
        EXPECT_EQ(r.code, 2) << answer << "\n" << r.output;
        EXPECT_THAT(r.output, HasSubstr("--answer")) << answer;
        EXPECT_THAT(r.output, Not(HasSubstr("stopped after"))) << answer;
    }
}

TEST_F(RunExitCode, ALuaErrorInInitIsItsOwnCode) {
    engine::WebRequestTestServer gate;
    const auto apk = Package(NoUpdateGate(gate), "error('the entry script fails on purpose')\n");
    const auto r = Run(apk);
    gate.Stop();
    EXPECT_EQ(r.code, 4) << r.output;
    EXPECT_THAT(r.output, HasSubstr("the entry script fails on purpose"));
}

TEST_F(RunExitCode, StrictEndsTheRunAtTheFirstErrorLine) {
    engine::WebRequestTestServer gate;
    // Log.Error writes a line but raises nothing, so "Init" completes and only --strict turns the
    // line into a failure.
    const auto apk = Package(NoUpdateGate(gate), "Log.Error('an error line from the entry script')\n");
    const auto lenient = Run(apk);
    const auto strict = Run(apk, "--strict");
    gate.Stop();
    EXPECT_EQ(lenient.code, 0) << lenient.output;
    EXPECT_EQ(strict.code, 5) << strict.output;
    EXPECT_THAT(strict.output, HasSubstr("an error line from the entry script"));
    // 600 seconds at 35 frames are 21000, the full run; the missing line shows that the strict run
    // ended early.
    EXPECT_THAT(strict.output, Not(HasSubstr("stopped after 21000 frames")));
}

}  // namespace
}  // namespace rook
