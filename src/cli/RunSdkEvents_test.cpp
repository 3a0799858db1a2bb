// `rook run --sdk-event` and `--click-notification` on the packed example game: the SDK's
// native layer calls and a notification click, on the run's timeline, reach the demo scripts;
// what the layer refuses is logged and the run goes on.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "cli/pack/ContentPacker.h"
#include "cli/pack/PackOutput.h"
#include "testing/ContentTest.h"
#include "testing/ExampleGame.h"
#include "testing/RookProcess.h"
#include "testing/WebRequestTestServer.h"

namespace rook {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

class RunSdkEvents : public testing::ContentTest {
protected:
    // The example game, packed against a gate on loopback that lets it into the game.
    std::string PackedGame(engine::WebRequestTestServer& gate) {
        gate.Handle("POST", "/auth/checkupdate", [](const auto&, engine::TestHttpResponse& response) {
            response.body = R"({"isWhiteDevice":"false","updateType":"0","target":"1.0.0"})";
        });
        gate.Start();
        return testing::PackExampleGame(root / "game.apk", gate.Url("")).string();
    }
};

TEST_F(RunSdkEvents, TheTimelineReachesTheDemoScriptsAndBadCallsAreLoggedWhileTheRunGoesOn) {
    engine::WebRequestTestServer gate;
    const std::string apk = PackedGame(gate);
    // The game is entered a few seconds in (the SDK's start-up, the launcher's wait, the gate's
    // answer); the timeline starts well after, and the run goes on after the bad calls.
    const std::string huge(70000, 'x');
    const std::string timeline = " --sdk-event 'OnRcsdkLoginSuccess={\"uid\":\"42\"}@60'"
                                 " --sdk-event OnFireBaseTokenReceived=push-1@61"
                                 " --sdk-event OnRcsdkOfflineSuccess@62"
                                 " --sdk-event NoSuchCall=1@63"
                                 " --sdk-event OnFireBaseTokenReceived@64"
                                 " --sdk-event OnRcsdkLoginSuccess=" + huge + "@65"
                                 " --sdk-event OnRcsdkPurchaseSuccess=after-the-bad-ones@70"
                                 " --click-notification 7@90"
                                 " --click-notification 8@91";
    const auto r = cli::testing::Rook("run --fast --seconds 120 --app " + apk + " --doc " + (root / "doc").string() +
                                      timeline);
    gate.Stop();
    ASSERT_EQ(r.code, 0) << r.output.substr(0, 20000);
    EXPECT_THAT(r.output, HasSubstr("rook run: 7 SDK events and 2 notification clicks on the timeline"));
    for (const char* line : {"Init: the demo game starts", "demo sdk: notification 7 in a second",
                             "demo sdk: login {\"uid\":\"42\"}", "demo sdk: push token push-1, the facade keeps push-1",
                             "demo sdk: offline success", "Notification 7 shown: Daily reward | Your reward is ready",
                             "Notification 7 clicked", "demo sdk: notification clicked: reward-7",
                             "demo sdk: purchase after-the-bad-ones", "stopped after"}) {
        EXPECT_THAT(r.output, HasSubstr(line));
    }
    EXPECT_LT(r.output.find("Init: the demo game starts"), r.output.find("demo sdk: login"))
        << "the timeline started after the game";
    // The refused ones, each in one line, the huge argument not echoed.
    EXPECT_THAT(r.output, HasSubstr("SimulatedSdk: the SDK layer makes no call \"NoSuchCall\""));
    EXPECT_THAT(r.output, HasSubstr("SimulatedSdk: OnFireBaseTokenReceived refused: it needs an argument"));
    EXPECT_THAT(r.output, HasSubstr("SimulatedSdk: OnRcsdkLoginSuccess refused: its argument of 70000 bytes"));
    EXPECT_THAT(r.output, HasSubstr("Notification 8 click: no such notification is shown"));
    EXPECT_THAT(r.output, Not(HasSubstr(std::string(1000, 'x'))));
}

TEST_F(RunSdkEvents, AMalformedTimelineEntryIsAUsageErrorNamingIt) {
    const std::string args = " --app " + std::string(ROOK_SOURCE_DIR) + "/examples/app --doc " + (root / "doc").string();
    const struct {
        const char* option;
        const char* says;
    } cases[] = {
        {"--sdk-event OnRcsdkOfflineSuccess", "--sdk-event: SDK event \"OnRcsdkOfflineSuccess\": expected NAME[=ARG]@SECONDS"},
        {"--sdk-event OnRcsdkOfflineSuccess@soon", "the time after \"@\" must be a number of seconds"},
        {"--click-notification seven@1", "--click-notification: notification click \"seven@1\": the id must be a 32-bit integer"},
    };
    for (const auto& c : cases) {
        const auto r = cli::testing::Rook(std::string("run --fast --frames 3 ") + c.option + args);
        EXPECT_EQ(r.code, 2) << c.option << "\n" << r.output;
        EXPECT_THAT(r.output, HasSubstr(c.says)) << c.option;
        EXPECT_THAT(r.output, Not(HasSubstr("stopped after"))) << c.option;
    }
}

}  // namespace
}  // namespace rook
