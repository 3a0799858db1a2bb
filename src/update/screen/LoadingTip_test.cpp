// Tips by the device's language, the fall-backs for unknown ids, languages and columns, and
// what a broken tips text does.

#include "update/screen/LoadingTip.h"

#include <gtest/gtest.h>

#include "platform/engine/device/Platform.h"
#include "platform/engine/device/SystemInfo.h"
#include "testing/ContentTest.h"

namespace rook {
namespace {

// Gives each test a device and a content folder of its own to read tips from. The tips table is
// static, so a test relies on starting with it unloaded.
class LoadingTipTest : public testing::ContentTest {
protected:
    void SetUp() override {
        ContentTest::SetUp();
        engine::Platform::Set(engine::RuntimePlatform::Android);
        engine::Platform::SetInAppPath(content.string());
    }
    // GetTip must not have run before this in a test, unless Reset follows, because a loaded table
    // is not read again.
    void Tips(const std::string& json) { InApp("Resources/configI18nLoadingtips.txt", json); }
    // Changes the language on a copy of the current device and sets the whole copy back, so the
    // other device fields keep their values.
    static void Language(const std::string& name) {
        auto device = engine::SystemInfo::Device();
        device.systemLanguage = name;
        engine::SystemInfo::SetDevice(device);
    }
    int Errors() const {
        int n = 0;
        // The comparison adds 1 for an error line and 0 for any other, so the warnings about
        // skipped tips do not count.
        for (const auto& [type, line] : lines) n += type == engine::LogType::Error;
        return n;
    }
};

// The first tip deliberately has no "ar" column and the second has only "en", which lets the cases
// below reach the missing-column fall-back.
constexpr const char* kTips = R"([
  {"id": "login_failed", "cn": "登录失败", "en": "Login failed", "tw": "登入失敗", "fr": "Échec",
   "gr": "Fehlgeschlagen", "ru": "Ошибка", "pt": "Falhou", "jp": "ログイン失敗"},
  {"id": "no_french", "en": "English only"}
])";

TEST_F(LoadingTipTest, GivesTheTipInTheDevicesLanguage) {
    Tips(kTips);
    struct Case {
        const char* language;
        const char* id;
        const char* expected;
    };
    const Case cases[] = {
        {"English", "login_failed", "Login failed"},
        {"Japanese", "login_failed", "ログイン失敗"},
        {"Chinese", "login_failed", "登录失败"},
        {"ChineseSimplified", "login_failed", "登录失败"},
        {"ChineseTraditional", "login_failed", "登入失敗"},
        {"German", "login_failed", "Fehlgeschlagen"},
        {"Unknown", "login_failed", "Login failed"},
        {"Klingon", "login_failed", "Login failed"},  // not in the table: the "en" column
        {"Arabic", "login_failed", "login_failed"},   // the tip has no "ar" column: the id
        {"French", "no_french", "no_french"},
        {"English", "no_french", "English only"},
        {"English", "检测版本更新", "检测版本更新"},  // a status text, not an id
        {"Japanese", "", ""},
    };
    // The table is loaded once, in the first round; the language is looked up on every call, so
    // switching it between rounds needs no Reset.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.id);
        Language(c.language);
        EXPECT_EQ(LoadingTip::GetTip(c.id), c.expected);
    }
    EXPECT_EQ(Errors(), 0);
}

TEST_F(LoadingTipTest, ALaterTipOfTheSameIdReplacesTheEarlierWhole) {
    // The third object replaces the first in the table instead of merging with it. "a" ends up
    // with "en" = "second" and no "fr", so French gets the id "a", not "premier".
    Tips(R"([{"id": "a", "en": "first", "fr": "premier"}, {"id": "b", "en": "b"}, {"id": "a", "en": "second"}])");
    Language("French");
    EXPECT_EQ(LoadingTip::GetTip("a"), "a");
    Language("English");
    EXPECT_EQ(LoadingTip::GetTip("a"), "second");
    EXPECT_EQ(LoadingTip::GetTip("b"), "b");
}

TEST_F(LoadingTipTest, LoadsOnFirstUseOnly) {
    // Guards the premise: tips left over from another test would make the checks below
    // meaningless.
    EXPECT_TRUE(LoadingTip::tips.empty());
    Tips(R"([{"id": "a", "en": "one"}])");
    Language("English");
    EXPECT_EQ(LoadingTip::GetTip("a"), "one");
    Tips(R"([{"id": "a", "en": "two"}])");
    // The resource now says "two", but the table still holds "one" because GetTip does not look at
    // the resource again.
    EXPECT_EQ(LoadingTip::GetTip("a"), "one");
    // Prepared again, the tips are read again.
    LoadingTip::Reset();
    EXPECT_TRUE(LoadingTip::tips.empty());
    EXPECT_EQ(LoadingTip::GetTip("a"), "two");
}

TEST_F(LoadingTipTest, SkipsWhatIsNoTipAndKeepsTheRest) {
    // Of five entries two survive. The object without an id and the one whose id is the number 7
    // are left out with a warning, and the bare string is passed over silently. Within "a", the
    // number and the null are dropped while "en" stays.
    Tips(R"([{"id": "a", "en": "kept", "count": 3, "jp": null}, {"en": "no id"}, {"id": 7, "en": "id not a text"},
             "not an object", {"id": "b", "en": "also kept"}])");
    Language("English");
    EXPECT_EQ(LoadingTip::GetTip("a"), "kept");
    EXPECT_EQ(LoadingTip::GetTip("b"), "also kept");
    // Checked before the operator[] below, which would itself insert an entry if "a" were absent.
    EXPECT_EQ(LoadingTip::tips.size(), 2u);
    EXPECT_FALSE(LoadingTip::tips["a"].contains("count"));
    Language("Japanese");
    // The null "jp" was never stored, so the lookup finds no such column and falls back to the id,
    // not to "en".
    EXPECT_EQ(LoadingTip::GetTip("a"), "a");
}

// One way the tips text can be unusable, with a fragment of the error it has to log.
struct BrokenTips {
    const char* name;
    const char* text;  // null: no such resource
    const char* error;
};

// Found by googletest through the parameter's namespace; failures then show the case name instead
// of the struct's raw bytes.
void PrintTo(const BrokenTips& b, std::ostream* os) { *os << b.name; }

class LoadingTipBrokenTest : public LoadingTipTest, public ::testing::WithParamInterface<BrokenTips> {};

// Each case starts with no tips loaded (ContentTest), so each loads them for the first time.
TEST_P(LoadingTipBrokenTest, IsReportedOnceAndIdsShowAsTheyAre) {
    // With a null text no resource is written, which is what makes the load itself fail.
    if (GetParam().text) Tips(GetParam().text);
    Language("English");
    EXPECT_EQ(LoadingTip::GetTip("a"), "a");
    EXPECT_EQ(LoadingTip::GetTip("login_failed"), "login_failed");
    // Two lookups but one error: the first failed load already counts as loaded, so the second
    // call goes straight to the empty table.
    EXPECT_EQ(Errors(), 1);
    EXPECT_TRUE(Logged(GetParam().error)) << AllLines();
}

// "Truncated" fails in the parser and "NotAnArray" parses to an object, yet both end at the same
// array check and message. The lambda turns each name into the test's suffix, so names must be
// unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Tips, LoadingTipBrokenTest,
                         ::testing::Values(BrokenTips{"Missing", nullptr, "no built-in text \"configI18nLoadingtips\""},
                                           BrokenTips{"Truncated", "[{\"id\": \"a\", ", "not a JSON array"},
                                           BrokenTips{"NotAnArray", "{\"id\": \"a\", \"en\": \"x\"}", "not a JSON array"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoadingTipTest, TheShippedTipsHaveEveryColumnOfTheLanguageTable) {
    Put(content / "Resources" / "configI18nLoadingtips.txt",
        Read(std::string(ROOK_SOURCE_DIR) + "/examples/game/Resources/configI18nLoadingtips.txt"));
    // This call also loads the table. The loops below read it directly, and over an empty table
    // they would pass without checking anything.
    ASSERT_NE(LoadingTip::GetTip("login_failed"), "login_failed");
    EXPECT_EQ(Errors(), 0);
    for (const auto& [id, columns] : LoadingTip::tips) {
        // Several languages share a column, such as "cn" for Chinese and ChineseSimplified, so one
        // missing text can be reported twice.
        for (const auto& [language, column] : LoadingTip::languages) {
            auto text = columns.find(column);
            EXPECT_TRUE(text != columns.end() && !text->second.empty()) << id << " lacks " << column;
        }
    }
}

}  // namespace
}  // namespace rook
