// Runs the built `rook` command as a user would.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "testing/RookProcess.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

using rook::cli::testing::Rook;
using Result = rook::cli::testing::RookResult;

class RookRun : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("rook-run-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        app = std::string(ROOK_SOURCE_DIR) + "/examples/app";
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
    std::string app;
};

TEST_F(RookRun, FastRunLeavesTodaysLogFile) {
    Result r = Rook("run --fast --seconds 5 --log-file --app " + app + " --doc " + (dir / "doc").string());
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_THAT(r.output, HasSubstr("clock virtual (fast)"));
    // The launcher runs the game at 35 frames per second.
    EXPECT_THAT(r.output, HasSubstr("stopped after 175 frames"));
    int logs = 0;
    for (auto& e : fs::directory_iterator(dir / "doc" / "logs")) {
        EXPECT_THAT(e.path().filename().string(), ::testing::MatchesRegex("game_[0-9]+_[0-9]+_[0-9]+\\.log"));
        std::ifstream in(e.path());
        std::stringstream s;
        s << in.rdbuf();
        EXPECT_THAT(s.str(), HasSubstr("rook run: platform android"));
        ++logs;
    }
    EXPECT_EQ(logs, 1);
}

TEST_F(RookRun, FrameLimitAndPlatform) {
    Result r = Rook("run --fast --frames 3 --platform macos-editor --app " + app + " --doc " + (dir / "doc").string());
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_THAT(r.output, HasSubstr("platform macos-editor"));
    EXPECT_THAT(r.output, HasSubstr("stopped after 3 frames"));
    EXPECT_FALSE(fs::exists(dir / "doc" / "logs"));
}

TEST_F(RookRun, BadArgumentsAreNamed) {
    struct {
        std::string args;
        std::string says;
    } cases[] = {
        {"run --fast --app /nonexistent/app --doc " + (dir / "d").string(), "app content not found: /nonexistent/app"},
        {"run --fast --platform symbian --app " + app + " --doc " + (dir / "d").string(), "unknown platform \"symbian\""},
        {"run --fast --frames 2 --seconds 1 --app " + app + " --doc " + (dir / "d").string(), "excludes"},
        {"run --app " + app, "--doc is required"},
        {"run --fast --sdk maybe --app " + app + " --doc " + (dir / "d").string(), "maybe"},
        {"frobnicate", "subcommand is required"},
    };
    for (const auto& c : cases) {
        Result r = Rook(c.args);
        EXPECT_NE(r.code, 0) << c.args;
        EXPECT_THAT(r.output, HasSubstr(c.says)) << c.args;
    }
}

TEST_F(RookRun, ASettingIsHeldToTheRuleOfTheSettingsFile) {
    const std::string doc = " --app " + app + " --doc " + (dir / "doc").string();
    const std::string secret = "0123456789secret";  // 16 characters
    Result bad = Rook("run --fast --frames 3 --setting sdkAppKey=" + secret + doc);
    EXPECT_EQ(bad.code, 1) << bad.output;
    EXPECT_THAT(bad.output, HasSubstr(R"(rook run: --setting: "sdkAppKey" must be 32 characters, it has 16)"));
    EXPECT_THAT(bad.output, ::testing::Not(HasSubstr("secret"))) << "the key was shown";
    EXPECT_THAT(bad.output, ::testing::Not(HasSubstr("stopped after"))) << "the game ran";

    Result good = Rook("run --fast --frames 3 --setting sdkAppKey=" + secret + secret + doc);
    EXPECT_EQ(good.code, 0) << good.output;
    EXPECT_THAT(good.output, HasSubstr("stopped after 3 frames"));
    EXPECT_THAT(good.output, ::testing::Not(HasSubstr("secret"))) << "the key was shown";
}

TEST(RookCommand, HelpAndVersion) {
    Result help = Rook("--help");
    EXPECT_EQ(help.code, 0);
    EXPECT_THAT(help.output, HasSubstr("run"));
    Result version = Rook("--version");
    EXPECT_EQ(version.code, 0);
    EXPECT_THAT(version.output, ::testing::StartsWith("rook "));
}

}  // namespace
