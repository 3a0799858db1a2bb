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

// Starts the built command as a child process and judges it from outside, by its exit code and its
// captured output. The fixture offers a scratch folder and the path of the example app, and a run
// that needs a document folder gets one below the scratch folder, where its logs can be read
// afterwards. Tables of cases drive several runs through the same checks, with the arguments or
// the name added to the failure message to tell which run broke. The Lua test also counts folders
// in the shared temp folder, so its result depends on what other processes leave there meanwhile.
class RookRun : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run side by side apart; tests within one
        // process reuse the path one after another.
        dir = fs::temp_directory_path() / ("rook-run-" + std::to_string(::getpid()));
        // Process ids come round again, so whatever an earlier, killed process left under this
        // name goes first. The folder itself is not created here.
        fs::remove_all(dir);
        app = std::string(ROOK_SOURCE_DIR) + "/examples/app";
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
    std::string app;
};

TEST_F(RookRun, FastRunLeavesTodaysLogFile) {
    // The virtual clock makes the frame count independent of the machine: 5 game seconds at 35
    // frames each are 175 frames.
    Result r = Rook("run --fast --seconds 5 --log-file --app " + app + " --doc " + (dir / "doc").string());
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_THAT(r.output, HasSubstr("clock virtual (fast)"));
    // The launcher runs the game at 35 frames per second.
    EXPECT_THAT(r.output, HasSubstr("stopped after 175 frames"));
    int logs = 0;
    // The iterator throws when the folder is missing, so a run that wrote no logs fails here too.
    for (auto& e : fs::directory_iterator(dir / "doc" / "logs")) {
        // MatchesRegex compares the whole file name, so an extra prefix or another ending fails as
        // well.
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
    // The counterpart of the test above: without --log-file the run must not even create the
    // folder.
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
        {"frobnicate", "unknown command frobnicate"},
    };
    for (const auto& c : cases) {
        Result r = Rook(c.args);
        // Only a failure is asked for here, while UsageErrorsExitTwoAndSayWhatIsWrong pins the
        // exact code; what counts is that the message names the bad value.
        EXPECT_NE(r.code, 0) << c.args;
        EXPECT_THAT(r.output, HasSubstr(c.says)) << c.args;
    }
}

TEST_F(RookRun, UsageErrorsExitTwoAndSayWhatIsWrong) {
    // Starts with a space so that it can be appended straight to the options under test. The cases
    // without it are about a missing option, an unknown one or another command.
    const std::string doc = " --app " + app + " --doc " + (dir / "d").string();
    // The lower bounds differ: a frame limit starts at 1, so 0 is refused, while a time limit may
    // be 0 and needs -1 to fail.
    struct {
        std::string args;
        std::string says;
    } cases[] = {
        // Named first, not hidden behind a missing required option.
        {"run --bogus", "unknown option --bogus"},
        {"run --fast --bogus" + doc, "unknown option --bogus"},
        {"pack --bogus", "unknown option --bogus"},
        {"frobnicate --app x", "unknown command frobnicate (commands: run, pack, serve, demo, doc, check, publish, init)"},
        {"run --frames 0" + doc, "--frames: a whole number from 1 to 1000000000, not 0"},
        {"run --frames 2.5" + doc, "--frames: a whole number from 1 to 1000000000, not 2.5"},
        {"run --seconds -1" + doc, "--seconds: a number from 0 to 1000000000, not -1"},
        {"run --seconds soon" + doc, "--seconds: a number from 0 to 1000000000, not soon"},
        {"run --fast --platform symbian" + doc, "unknown platform \"symbian\""},
        {"run --doc " + (dir / "d").string(), "--app is required"},
        {"pack /nowhere /tmp/x.apk --platform Symbian", "Symbian"},
    };
    for (const auto& c : cases) {
        Result r = Rook(c.args);
        EXPECT_EQ(r.code, 2) << c.args << "\n" << r.output;
        EXPECT_THAT(r.output, HasSubstr(c.says)) << c.args;
        // That line reports the end of the frame loop, so its absence shows that the arguments
        // were refused before the game ran.
        EXPECT_THAT(r.output, ::testing::Not(HasSubstr("stopped after"))) << c.args;
    }
}

TEST_F(RookRun, PlatformNamesAreTakenInEitherCase) {
    for (const char* name : {"android", "Android", "iOS", "ios", "MacOS-Editor"}) {
        Result r = Rook(std::string("run --fast --frames 2 --platform ") + name + " --app " + app + " --doc " +
                        (dir / "d").string());
        EXPECT_EQ(r.code, 0) << name << "\n" << r.output;
        EXPECT_THAT(r.output, HasSubstr("stopped after 2 frames")) << name;
    }
    // `rook pack` takes the run's spelling too: the name is accepted and the pack goes on to the
    // missing project.
    for (const char* name : {"android", "ANDROID", "ios"}) {
        Result r = Rook(std::string("pack /nowhere/project ") + (dir / "x.apk").string() + " --platform " + name);
        // The exit code is not checked, because the missing project ends the pack in any case; a
        // message about the option would mean that the name was refused.
        EXPECT_THAT(r.output, ::testing::Not(HasSubstr("--platform"))) << name << "\n" << r.output;
    }
}

TEST_F(RookRun, ASettingIsHeldToTheRuleOfTheSettingsFile) {
    const std::string doc = " --app " + app + " --doc " + (dir / "doc").string();
    // Half the required length: alone it must be refused, and written twice it makes 2 x 16 = 32
    // characters and passes. The readable word in it lets the checks find any echo of the value.
    const std::string secret = "0123456789secret";  // 16 characters
    Result bad = Rook("run --fast --frames 3 --setting sdkAppKey=" + secret + doc);
    // Code 1 and not 2: the option itself is well formed, but its value is judged as if it stood
    // in the package's settings file.
    EXPECT_EQ(bad.code, 1) << bad.output;
    EXPECT_THAT(bad.output, HasSubstr(R"(rook run: --setting: "sdkAppKey" must be 32 characters, it has 16)"));
    EXPECT_THAT(bad.output, ::testing::Not(HasSubstr("secret"))) << "the key was shown";
    EXPECT_THAT(bad.output, ::testing::Not(HasSubstr("stopped after"))) << "the game ran";

    Result good = Rook("run --fast --frames 3 --setting sdkAppKey=" + secret + secret + doc);
    EXPECT_EQ(good.code, 0) << good.output;
    EXPECT_THAT(good.output, HasSubstr("stopped after 3 frames"));
    EXPECT_THAT(good.output, ::testing::Not(HasSubstr("secret"))) << "the key was shown";
}

// The temporary folders of --lua runs on their own left in the temp folder.
size_t ScratchFolders() {
    // Counts by name prefix in the whole temp folder, so a caller compares two counts and does not
    // expect zero: a killed run may have left a folder behind.
    size_t n = 0;
    for (const auto& e : fs::directory_iterator(fs::temp_directory_path()))
        if (e.path().filename().string().starts_with("rook-lua-")) ++n;
    return n;
}

TEST_F(RookRun, ALuaFileRunsOnItsOwnWithItsArguments) {
    // SetUp only clears the folder, and an ofstream does not create missing parents, so the script
    // could not be written without this.
    fs::create_directories(dir);
    const auto script = (dir / "script.lua").string();
    std::ofstream(script) << R"(local first, second = ...
print("got " .. select("#", ...) .. " " .. tostring(first) .. " " .. tostring(second))
print("arg " .. tostring(arg[0]) .. " " .. tostring(arg[1]) .. " " .. #arg)
if first == "fail" then error("failing as asked") end
if first == "exit" then os.exit(tonumber(second)) end
)";
    // The count from select tells no arguments at all from nil ones, and #arg leaves out arg[0],
    // the script's path. After "--" the words -v and --x reach the script instead of being read as
    // options of the command.
    struct {
        std::string args;
        int code;
        std::string says;
    } cases[] = {
        {"one two", 0, "got 2 one two\narg " + script + " one 2\n"},
        {"", 0, "got 0 nil nil"},
        {"-- -v --x", 0, "got 2 -v --x"},
        {"fail", 1, "script.lua:4: failing as asked"},
        {"exit 7", 7, "got 2 exit 7"},
        {"exit 0", 0, "got 2 exit 0"},
    };
    // Taken once before the loop, so a folder left by one case also shows in every later
    // comparison.
    const size_t before = ScratchFolders();
    for (const auto& c : cases) {
        Result r = Rook("run --lua " + script + " " + c.args);
        EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.output;
        EXPECT_THAT(r.output, HasSubstr(c.says)) << c.args;
        // Nothing of the boot unless asked.
        EXPECT_THAT(r.output, ::testing::Not(HasSubstr("rook run: app"))) << c.args;
        EXPECT_THAT(r.output, ::testing::Not(HasSubstr("InitSdk -> "))) << c.args;
        // The temporary app and document folder are gone, os.exit or not.
        EXPECT_EQ(ScratchFolders(), before) << c.args;
    }
    // A script on its own logs from "warning" up. Asking for "info" brings the start-up line back,
    // which shows that the threshold hid it above.
    Result asked = Rook("run --log-level info --lua " + script);
    EXPECT_EQ(asked.code, 0) << asked.output;
    EXPECT_THAT(asked.output, HasSubstr("rook run: app"));
    // Without --lua no script could take the extra word, so it is a usage error and not silently
    // dropped.
    Result stray = Rook("run --fast --frames 2 stray --app " + app + " --doc " + (dir / "d").string());
    EXPECT_EQ(stray.code, 2) << stray.output;
    EXPECT_THAT(stray.output, HasSubstr("arguments are for a --lua file: stray"));
}

TEST(RookCommand, HelpAndVersion) {
    Result help = Rook("--help");
    EXPECT_EQ(help.code, 0);
    EXPECT_THAT(help.output, HasSubstr("run"));
    Result version = Rook("--version");
    EXPECT_EQ(version.code, 0);
    // StartsWith is stricter than HasSubstr: a log line printed ahead of the version fails the
    // test.
    EXPECT_THAT(version.output, ::testing::StartsWith("rook "));
}

}  // namespace
