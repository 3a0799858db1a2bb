// The content loop with the real `rook` command: init a project, check it, pack the app, serve
// it, publish a new version, and a client on the packed app updates to the published one.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "cli/demo/ChildProcess.h"
#include "cli/demo/LoopbackPort.h"
#include "testing/RookProcess.h"

namespace rook::cli {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::Not;

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class ContentLoop : public ::testing::Test {
protected:
    void SetUp() override {
        work = fs::temp_directory_path() / ("rook-content-loop-" + std::to_string(::getpid()));
        fs::remove_all(work);
        fs::create_directories(work);
        gatePort = FreeLoopbackPort();
        do contentPort = FreeLoopbackPort();
        while (contentPort == gatePort);
    }
    void TearDown() override { fs::remove_all(work); }
    std::string W(const std::string& rel) const { return (work / rel).string(); }
    testing::RookResult Init() {
        return testing::Rook("init " + W("game") + " --gate-port " + std::to_string(gatePort) + " --content-port " +
                             std::to_string(contentPort));
    }
    std::unique_ptr<ChildProcess> Serve(const std::string& policy, std::vector<std::string> extra = {}) {
        std::vector<std::string> argv{std::string(ROOK_BINARY_DIR) + "/rook", "serve", "--gate", std::to_string(gatePort),
                                      "--policy", policy, "--content", W("host"), "--content-port",
                                      std::to_string(contentPort)};
        argv.insert(argv.end(), extra.begin(), extra.end());
        auto serve = std::make_unique<ChildProcess>(argv, ChildProcess::Options{});
        if (!serve->WaitForLine([](const std::string& l) { return l.rfind("rook serve: ready", 0) == 0; }, 20s))
            ADD_FAILURE() << "rook serve did not start";
        return serve;
    }
    std::unique_ptr<ChildProcess> Run() {
        return std::make_unique<ChildProcess>(
            std::vector<std::string>{std::string(ROOK_BINARY_DIR) + "/rook", "run", "--fast", "--seconds", "600",
                                     "--app", W("game.apk"), "--doc", W("doc")},
            ChildProcess::Options{});
    }
    fs::path work;
    int gatePort = 0, contentPort = 0;
};

TEST_F(ContentLoop, InitMakesAProjectThatChecksPacksServesAndRuns) {
    const auto init = Init();
    ASSERT_EQ(init.code, 0) << init.output;
    EXPECT_THAT(ReadText(work / "game" / "configServer.json"), HasSubstr("127.0.0.1:" + std::to_string(gatePort)));
    const auto check = testing::Rook("check " + W("game"));
    EXPECT_EQ(check.code, 0) << check.output;
    EXPECT_THAT(check.output, Not(HasSubstr("warning:")));
    const auto pack = testing::Rook("pack " + W("game") + " " + W("game.apk"));
    ASSERT_EQ(pack.code, 0) << pack.output;
    fs::create_directories(work / "host");
    auto serve = Serve(W("game/policy.json"));
    auto shell = Run();
    EXPECT_TRUE(shell->WaitForLine(
        [](const std::string& l) { return l.find("Init: the demo game starts") != std::string::npos; }, 60s));
    shell->Stop(SIGTERM, 10s);
    serve->Stop(SIGTERM, 10s);

    // A second init never writes over a project.
    const auto again = Init();
    EXPECT_NE(again.code, 0);
    EXPECT_THAT(again.output, HasSubstr("exists and is not an empty folder"));
    EXPECT_TRUE(fs::exists(work / "game" / "policy.json"));
}

TEST_F(ContentLoop, AClientUpdatesToThePublishedVersion) {
    ASSERT_EQ(Init().code, 0);
    std::ofstream(work / "game/Lua/Demo/Options.lua", std::ios::trunc)
        << "return { content = \"as shipped\", quitWhenDone = true }\n";
    ASSERT_EQ(testing::Rook("pack " + W("game") + " " + W("game.apk")).code, 0);
    std::ofstream(work / "game/Lua/Demo/Options.lua", std::ios::trunc)
        << "return { content = \"as published\", quitWhenDone = true }\n";
    const auto publish = testing::Rook("publish " + W("game") + " " + W("host") + " --version 1.0.1");
    ASSERT_EQ(publish.code, 0) << publish.output;
    EXPECT_TRUE(fs::exists(work / "host/1.0.1/Bundles/Android/version_list"));
    EXPECT_THAT(publish.output, HasSubstr("clients update to 1.0.1 (hot)"));

    auto serve = Serve(W("host/policy.json"));
    auto shell = Run();
    const auto published = shell->WaitForLine(
        [](const std::string& l) { return l.find("demo: content as published") != std::string::npos; }, 120s);
    shell->Stop(SIGTERM, 10s);
    serve->Stop(SIGTERM, 10s);
    std::string seen;
    for (const auto& l : shell->output()) seen += l + "\n";
    ASSERT_TRUE(published) << seen;
    EXPECT_THAT(seen, Not(HasSubstr("demo: content as shipped")));
    EXPECT_EQ(ReadText(work / "doc" / "version.txt").substr(0, 5), "1.0.1");
}

TEST_F(ContentLoop, ServeWatchPublishesEachSettledChange) {
    ASSERT_EQ(Init().code, 0);
    std::ofstream(work / "game/Lua/Demo/Options.lua", std::ios::trunc)
        << "return { content = \"as shipped\", quitWhenDone = true }\n";
    ASSERT_EQ(testing::Rook("pack " + W("game") + " " + W("game.apk")).code, 0);
    fs::create_directories(work / "host");
    auto serve = Serve(W("game/policy.json"), {"--watch", W("game"), "--watch-interval", "0.1"});
    const auto line = [&](const std::string& text) {
        return serve->WaitForLine([&](const std::string& l) { return l.find(text) != std::string::npos; }, 60s);
    };
    // A script that does not compile is reported and nothing is published.
    std::ofstream(work / "game/Lua/Demo/Options.lua", std::ios::trunc) << "return {";
    EXPECT_TRUE(line("watch: 1.0.1 not published: 1 script does not compile: Lua/Demo/Options.lua:1:"));
    EXPECT_FALSE(fs::exists(work / "host" / "1.0.1"));
    std::ofstream(work / "game/Lua/Demo/Options.lua", std::ios::trunc)
        << "return { content = \"as watched\", quitWhenDone = true }\n";
    ASSERT_TRUE(line("watch: published 1.0.1"));

    auto shell = Run();
    const auto updated = shell->WaitForLine(
        [](const std::string& l) { return l.find("demo: content as watched") != std::string::npos; }, 120s);
    shell->Stop(SIGTERM, 10s);
    EXPECT_TRUE(updated);
    EXPECT_EQ(serve->Stop(SIGTERM, 10s), 0);
    std::string seen;
    for (const auto& l : serve->output()) seen += l + "\n";
    // The policy kept in the project changed with the publish and started no other.
    EXPECT_THAT(seen, HasSubstr("watch: versions published 1\n")) << seen;
    EXPECT_FALSE(fs::exists(work / "host" / "1.0.2"));
}

TEST_F(ContentLoop, PublishRefusesWhatItCannotPublish) {
    ASSERT_EQ(Init().code, 0);
    std::ofstream(work / "bad-policy.json") << R"({"default": {"updateType": 0}})";
    struct Case {
        std::string args, said;
    };
    const Case cases[] = {
        {"publish " + W("game") + " " + W("host") + " --version 1.x", "--version must be a version such as 1.2.3"},
        {"publish " + W("game") + " " + W("host") + " --version 1.0.1.../../escaped", "--version must be a version"},
        {"publish " + W("game") + " " + W("host") + " --version 1.0.1 --hot --force", "excludes"},
        {"publish " + W("game") + " " + W("host") + " --version 1.0.1 --policy " + W("bad-policy.json"),
         "bad-policy.json"},
        {"publish " + W("nowhere") + " " + W("host") + " --version 1.0.1", "content project not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const auto r = testing::Rook(c.args);
        EXPECT_NE(r.code, 0);
        EXPECT_THAT(r.output, HasSubstr(c.said));
    }
    EXPECT_EQ(ReadText(work / "bad-policy.json"), R"({"default": {"updateType": 0}})");
    EXPECT_FALSE(fs::exists(work / "host" / "escaped"));
    EXPECT_FALSE(fs::exists(work / "host" / "1.0.1")) << "a refused publish wrote its version folder";
}

}  // namespace
}  // namespace rook::cli
