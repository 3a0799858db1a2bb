/*
 * Checks how the app's settings come out of appSettings.json, how NAME=VALUE texts change them,
 * and how bad input is refused. Tests of Parse work on a bare text, while tests of Load first put
 * files into a package with InApp and pick its root with UseRoot. Set, Override, Load and Current
 * share one process-wide value, so a test that depends on the starting state sets it itself.
 * Refusals arrive as AppSettingsError, and the tests look at both the reason given and the absence
 * of the app key from the message.
 */
#include "app/AppSettings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "testing/ContentTest.h"
#include "update/ContentBoot.h"
#include "util/GlitchmoorTool.h"

namespace rook {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testing::RootKind;

// Holds all six text members and leaves out downloadStartsPerFrame. The key is 26 letters and 6
// digits, which makes exactly the 32 characters Parse demands; the values all differ, so a mix-up
// of two members would show.
const char* kFull = R"({
  "sdkGameId": "90210",
  "sdkAppKey": "abcdefghijklmnopqrstuvwxyz012345",
  "wechatAppId": "wx-test",
  "qqAppId": "q-test",
  "wechatUniversalLink": "https://link.example/",
  "crashReporterAppId": "crash-test"
})";

class AppSettingsTest : public testing::ContentTest {};

TEST_F(AppSettingsTest, PackageWithoutTheFileRunsOnBuiltInSettings) {
    UseRoot(RootKind::WindowsFolder);
    // No InApp call came before, so the package has no appSettings.json; Load must answer the
    // defaults here instead of throwing.
    const AppSettings& s = AppSettings::Load();
    EXPECT_EQ(s.sdkGameId, AppSettings::Defaults().sdkGameId);
    EXPECT_EQ(s.sdkAppKey.size(), AppSettings::AppKeyLength);
    EXPECT_FALSE(s.wechatAppId.empty());
    EXPECT_FALSE(s.qqAppId.empty());
    EXPECT_FALSE(s.wechatUniversalLink.empty());
}

TEST_F(AppSettingsTest, ReadsEveryMemberThroughTheAppPackage) {
    InApp("appSettings.json", kFull);
    UseRoot(RootKind::AndroidPackage);
    // Load, not Current: the settings are process-wide, and an earlier test may have loaded them.
    const AppSettings& s = AppSettings::Load();
    EXPECT_EQ(s.sdkGameId, "90210");
    EXPECT_EQ(s.sdkAppKey, "abcdefghijklmnopqrstuvwxyz012345");
    EXPECT_EQ(s.wechatAppId, "wx-test");
    EXPECT_EQ(s.qqAppId, "q-test");
    EXPECT_EQ(s.wechatUniversalLink, "https://link.example/");
    EXPECT_EQ(s.crashReporterAppId, "crash-test");
}

TEST_F(AppSettingsTest, LeftOutMembersKeepTheirDefaultsUnknownOnesAreWarned) {
    // Names are matched with their case: "qqAppID" differs from "qqAppId" in its last letter
    // alone, yet it counts as unknown. An unknown member brings a warning and does not stop the
    // parse.
    const AppSettings s = AppSettings::Parse(R"({"qqAppId": "q-9", "qqAppID": "typo"})");
    EXPECT_EQ(s.qqAppId, "q-9");
    EXPECT_EQ(s.sdkGameId, AppSettings::Defaults().sdkGameId);
    EXPECT_EQ(s.sdkAppKey, AppSettings::Defaults().sdkAppKey);
    EXPECT_TRUE(Logged("unknown member \"qqAppID\""));
}

TEST_F(AppSettingsTest, MalformedFilesNameTheFileNeverTheKey) {
    const std::string shortKey = "0123456789abcdef0123456789abcde";  // 31 characters
    // Each row pairs a text with the words that must follow "appSettings.json: " in the error. The
    // numbers -1 and 1001 lie one step outside the range and are quoted by value, while 2.5 and
    // "5" are reported by their JSON type.
    const struct {
        std::string text;
        const char* why;
    } cases[] = {
        {"{\"sdkGameId\": ", "not JSON"},
        {"[\"sdkGameId\"]", "must be a JSON object"},
        {R"({"sdkGameId": 20481})", "\"sdkGameId\" must be a string, it is number"},
        {R"({"crashReporterAppId": null})", "\"crashReporterAppId\" must be a string, it is null"},
        {R"({"sdkAppKey": ")" + shortKey + R"("})", "\"sdkAppKey\" must be 32 characters, it has 31"},
        {R"({"downloadStartsPerFrame": -1})", "\"downloadStartsPerFrame\" must be a whole number from 0 to 1000, it is -1"},
        {R"({"downloadStartsPerFrame": 1001})", "\"downloadStartsPerFrame\" must be a whole number from 0 to 1000, it is 1001"},
        {R"({"downloadStartsPerFrame": "5"})", "\"downloadStartsPerFrame\" must be a whole number from 0 to 1000, it is string"},
        {R"({"downloadStartsPerFrame": 2.5})", "\"downloadStartsPerFrame\" must be a whole number from 0 to 1000, it is number"},
    };
    for (const auto& c : cases) {
        // The try block is written out because the message is examined; EXPECT_THROW would check
        // the type alone. Reaching ADD_FAILURE means Parse returned, and the loop still goes on to
        // the next row.
        try {
            AppSettings::Parse(c.text);
            ADD_FAILURE() << c.text;
        } catch (const AppSettingsError& e) {
            // Parse gets no file name here, so this also pins the name it uses when the caller
            // gives none.
            EXPECT_THAT(e.what(), HasSubstr(std::string("appSettings.json: ") + c.why)) << c.text;
            EXPECT_THAT(e.what(), Not(HasSubstr(shortKey)));
        }
    }
}

TEST_F(AppSettingsTest, DownloadStartsPerFrameComesFromTheFileOrTheCommandLine) {
    // The settings are process-wide: the next test finds the built-in ones.
    struct Restore {
        // A destructor puts the defaults back even when an exception leaves the test early, so the
        // 0 set below cannot leak into later tests.
        ~Restore() { AppSettings::Set(AppSettings::Defaults()); }
    } restore;
    EXPECT_EQ(AppSettings::Defaults().downloadStartsPerFrame, 1);
    // 0 and 1000 are the two ends of the range, and both belong to it.
    EXPECT_EQ(AppSettings::Parse(R"({"downloadStartsPerFrame": 0})").downloadStartsPerFrame, 0);
    EXPECT_EQ(AppSettings::Parse(R"({"downloadStartsPerFrame": 1000})").downloadStartsPerFrame, 1000);

    AppSettings::Set(AppSettings::Defaults());
    // 0 differs from the default 1, so the check below can tell a working override from one that
    // did nothing.
    AppSettings::Override("downloadStartsPerFrame=0");
    EXPECT_EQ(AppSettings::Current().downloadStartsPerFrame, 0);
    // The texts are an empty value, one below the range, one above it, trailing text and a leading
    // space. A lenient reader such as strtol would take "3x" and " 3" as 3, so the whole value has
    // to be digits.
    for (const char* bad : {"downloadStartsPerFrame=", "downloadStartsPerFrame=-1", "downloadStartsPerFrame=1001",
                            "downloadStartsPerFrame=3x", "downloadStartsPerFrame= 3"}) {
        try {
            AppSettings::Override(bad);
            ADD_FAILURE() << bad;
        } catch (const AppSettingsError& e) {
            EXPECT_THAT(e.what(), HasSubstr("\"downloadStartsPerFrame\" must be a whole number from 0 to 1000")) << bad;
        }
        // Checked after each text, so a refused value that was stored before its check would be
        // caught at once.
        EXPECT_EQ(AppSettings::Current().downloadStartsPerFrame, 0) << bad;
    }
    try {
        AppSettings::Override("downloadStartsPerFrames=2");
        ADD_FAILURE() << "an unknown name taken";
    } catch (const AppSettingsError& e) {
        // The closing bracket ends the list of known names. It also keeps the match off the
        // misspelt name, where an "s" follows instead of the bracket.
        EXPECT_THAT(e.what(), HasSubstr("downloadStartsPerFrame)"));
    }
}

TEST_F(AppSettingsTest, BrokenFileFailsTheLoadAndKeepsTheCurrentSettings) {
    AppSettings mine = AppSettings::Defaults();
    // A mark the defaults do not have: if the failed load fell back on the defaults, the last
    // check would see it.
    mine.sdkGameId = "set-before";
    AppSettings::Set(mine);
    InApp("appSettings.json", "{");
    UseRoot(RootKind::WindowsFolder);
    EXPECT_THROW(AppSettings::Load(), AppSettingsError);
    EXPECT_EQ(AppSettings::Current().sdkGameId, "set-before");
}

TEST_F(AppSettingsTest, BootHandsTheCrashReporterItsAppId) {
    InApp("version.txt", "1.0.0");
    InApp("stage", "Develop");
    InApp("configServer.json", R"({"Develop": {"Gate": "http://127.0.0.1:1"}})");
    InApp("appSettings.json", kFull);
    UseRoot(RootKind::WindowsFolder);
    ContentBoot::Prepare(false);
    // The id comes from crashReporterAppId in kFull, which shows that Prepare both loads the
    // settings and passes them on.
    EXPECT_EQ(GlitchmoorTool::AppId, "crash-test");
    EXPECT_THAT(AllLines(), Not(HasSubstr("abcdefghijklmnopqrstuvwxyz012345")));
}

}  // namespace
}  // namespace rook

namespace rook {
namespace {

TEST(AppSettingsParse, ANumberOutOfRangeIsAnErrorNamingTheFile) {
    // Found by fuzzing: JSON that parses but holds a number no double can hold.
    try {
        // The largest double is about 1.8e308, so 1e999 does not fit. The reader itself gives up,
        // hence "not JSON" and not the wrong-type message that 20481 gets. The second argument
        // replaces the file name in the error.
        AppSettings::Parse(R"({"sdkGameId": 1e999})", "pkg/appSettings.json");
        ADD_FAILURE() << "taken";
    } catch (const AppSettingsError& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr("pkg/appSettings.json: not JSON"));
    }
}

TEST(AppSettingsOverride, SetsOneMemberAndRefusesWhatItDoesNotKnow) {
    AppSettings::Set(AppSettings::Defaults());
    AppSettings::Override("sdkGameId=777");
    AppSettings::Override("wechatUniversalLink=https://x.example/a=b");  // the first "=" splits
    EXPECT_EQ(AppSettings::Current().sdkGameId, "777");
    EXPECT_EQ(AppSettings::Current().wechatUniversalLink, "https://x.example/a=b");
    EXPECT_EQ(AppSettings::Current().qqAppId, AppSettings::Defaults().qqAppId);

    // The first row has no "=" and the second has nothing before it, so both lack a name. The
    // first also runs a key into the member's name, so quoting the input back would print the key.
    const struct {
        const char* given;
        const char* error;
    } refused[] = {
        {"sdkAppKeyfedcba9876543210fedcba98765432", "a setting must be given as NAME=VALUE"},
        {"=1", "a setting must be given as NAME=VALUE"},
        {"gameId=1", "unknown setting \"gameId\" (known: sdkGameId, sdkAppKey"},
    };
    for (const auto& r : refused) {
        try {
            AppSettings::Override(r.given);
            ADD_FAILURE() << r.given << " was taken";
        } catch (const AppSettingsError& e) {
            EXPECT_THAT(e.what(), ::testing::HasSubstr(r.error)) << r.given;
            EXPECT_THAT(e.what(), ::testing::Not(::testing::HasSubstr("fedcba"))) << "a value was quoted back";
        }
    }
    // Three refusals later the value from the first override still stands.
    EXPECT_EQ(AppSettings::Current().sdkGameId, "777");
    AppSettings::Set(AppSettings::Defaults());
}

TEST(AppSettingsOverride, AValueIsHeldToTheRuleTheFileIsHeldTo) {
    const std::string key32 = "fedcba9876543210fedcba9876543210";
    // Dropping the first character of key32 leaves 31 and adding one makes 33, so the lengths lie
    // on both sides of the 32 allowed, with the empty value as the extreme.
    const struct {
        const char* member;
        std::string value;
        const char* why;
    } refused[] = {
        {"sdkAppKey", key32.substr(1), "\"sdkAppKey\" must be 32 characters, it has 31"},
        {"sdkAppKey", key32 + "f", "\"sdkAppKey\" must be 32 characters, it has 33"},
        {"sdkAppKey", "", "\"sdkAppKey\" must be 32 characters, it has 0"},
    };
    AppSettings::Set(AppSettings::Defaults());
    for (const auto& c : refused) {
        // The trace gives the value's length and not the value.
        SCOPED_TRACE(std::string(c.member) + " of " + std::to_string(c.value.size()) + " characters");
        const std::string fromFile = "{\"" + std::string(c.member) + "\": \"" + c.value + "\"}";
        const std::string fromCommandLine = std::string(c.member) + "=" + c.value;
        // Both roads get the same value and must give the same reason. The lambdas hold references
        // to this round's strings, so they must run before the round ends, as they do here.
        for (const auto& attempt : std::vector<std::function<void()>>{[&] { AppSettings::Parse(fromFile); },
                                                                      [&] { AppSettings::Override(fromCommandLine); }}) {
            try {
                attempt();
                ADD_FAILURE() << "taken";
            } catch (const AppSettingsError& e) {
                EXPECT_THAT(e.what(), ::testing::HasSubstr(c.why));
                EXPECT_THAT(e.what(), ::testing::Not(::testing::HasSubstr("fedcba"))) << "the key was quoted back";
            }
        }
        EXPECT_EQ(AppSettings::Current().sdkAppKey, AppSettings::Defaults().sdkAppKey) << "a refused value was kept";
    }
    // The full 32 characters pass, so the refusals above were about length and not about the
    // member being closed to overrides.
    AppSettings::Override("sdkAppKey=" + key32);
    EXPECT_EQ(AppSettings::Current().sdkAppKey, key32);
    AppSettings::Set(AppSettings::Defaults());
}

}  // namespace
}  // namespace rook
