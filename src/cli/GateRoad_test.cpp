// The boot road against the real gate of `rook serve`: `rook run` on the packed example game
// reaches the game's "Init" on a no-update answer, and the gate's reports file holds the
// road's event reports, each with exactly the members the client sends, in their order.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/demo/ChildProcess.h"
#include "cli/demo/LoopbackPort.h"
#include "cli/pack/ContentPacker.h"
#include "cli/pack/ContentProject.h"
#include "cli/pack/PackOutput.h"

namespace rook::cli {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ::testing::ElementsAre;

std::vector<nlohmann::ordered_json> Reports(const fs::path& file) {
    std::vector<nlohmann::ordered_json> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) lines.push_back(nlohmann::ordered_json::parse(line));
    }
    return lines;
}

TEST(GateRoad, TheRoadReachesTheGameAndReportsItsEventsToTheGate) {
    const fs::path work = fs::temp_directory_path() / ("rook-gate-road-" + std::to_string(::getpid()));
    fs::remove_all(work);
    fs::create_directories(work);
    const int port = FreeLoopbackPort();
    std::ofstream(work / "policy.json")
        << R"({"default": {"updateType": 0, "target": "${version}", "isWhiteDevice": false}})";
    ChildProcess serve({std::string(ROOK_BINARY_DIR) + "/rook", "serve", "--gate", std::to_string(port), "--policy",
                        (work / "policy.json").string(), "--reports", (work / "reports.jsonl").string()},
                       ChildProcess::Options{});
    ASSERT_TRUE(serve.WaitForLine([](const std::string& l) { return l.find("rook serve: ready") == 0; }, 20s));

    auto project = pack::ContentProject::Read((fs::path(ROOK_SOURCE_DIR) / "examples" / "game").string());
    const std::string gate = "http://127.0.0.1:" + std::to_string(port);
    project.configServer = R"({"Develop":{"Gate":")" + gate + R"(","Hotupdate":")" + gate + R"(/cdn"}})";
    pack::PackOutput::WritePackage(pack::ContentPacker(project, "Android").Run(), work / "game.apk");

    ChildProcess shell({std::string(ROOK_BINARY_DIR) + "/rook", "run", "--fast", "--seconds", "600", "--app",
                        (work / "game.apk").string(), "--doc", (work / "doc").string()},
                       ChildProcess::Options{});
    const auto entered =
        shell.WaitForLine([](const std::string& l) { return l.find("Init: the demo game starts") != std::string::npos; }, 60s);
    // The opening routine's last step comes 5 s of game time after the start.
    const auto opened = shell.WaitForLine(
        [](const std::string& l) { return l.find("-------------------------------Main.PlayTips") != std::string::npos; }, 60s);
    shell.Stop(SIGTERM, 10s);
    ASSERT_TRUE(entered) << "the road did not reach Init";
    ASSERT_TRUE(opened);
    // Reports still in flight when the shell stopped are not waited for; those that arrived are.
    serve.Stop(SIGTERM, 10s);

    const auto reports = Reports(work / "reports.jsonl");
    ASSERT_FALSE(reports.empty());
    std::vector<std::string> events;
    for (const auto& r : reports) {
        std::vector<std::string> members;
        for (const auto& [name, value] : r.items()) members.push_back(name);
        EXPECT_THAT(members, ElementsAre("device_id", "app_version", "pkg_version", "player_id", "server_id", "event",
                                         "key", "value", "device_os"));
        events.push_back(r["event"].get<std::string>() + "/" + r["key"].get<std::string>());
        // The start-up reports go out before the device is asked for its identifier.
        if (r["event"] == "OpenApp") {
            EXPECT_EQ(r["device_id"], "") << r.dump();
        }
        if (r["event"] == "connect_gate") {
            EXPECT_EQ(r["key"], "127.0.0.1");
            EXPECT_EQ(r["app_version"], "1.0.0");
            EXPECT_EQ(r["pkg_version"], "1.0.0");
            EXPECT_NE(r["device_id"], "");
        }
    }
    // The launch id rides on the start report.
    const auto at = [&](const std::string& e) {
        return std::find(events.begin(), events.end(), e) - events.begin();
    };
    ASSERT_THAT(events, ::testing::Contains("OpenApp/start"));
    ASSERT_THAT(events, ::testing::Contains("SdkInit/Success"));
    ASSERT_THAT(events, ::testing::Contains("connect_gate/127.0.0.1"));
    // Reports are posted without waiting for one another, so only steps far apart on the road
    // are compared: the start and the SDK's start-up both come before the gate's answer.
    EXPECT_LT(at("OpenApp/start"), at("connect_gate/127.0.0.1"));
    EXPECT_LT(at("SdkInit/Success"), at("connect_gate/127.0.0.1"));
    EXPECT_THAT(reports[static_cast<size_t>(at("OpenApp/start"))]["value"].get<std::string>(),
                ::testing::MatchesRegex("[0-9]+_[0-9]+"));
    fs::remove_all(work);
}

}  // namespace
}  // namespace rook::cli
