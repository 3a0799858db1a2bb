#include "update/Version.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "testing/ContentTest.h"
#include "resources/KResourceModule.h"
#include "update/UpdateType.h"

namespace rook {
namespace {

using testing::ContentTest;
using testing::RootKind;

class VersionTest : public ContentTest {};

TEST_F(VersionTest, ReadsThreePartsOfTheText) {
    struct {
        std::string text;
        std::string string;
        int32_t main, sub, fix;
    } cases[] = {
        {"1.4.27", "1.4.27", 1, 4, 27},
        {"1.2.3\n", "1.2.3", 1, 2, 3},
        {"1.2.3\r\n", "1.2.3", 1, 2, 3},
        {"1..5", "1..5", 1, 0, 5},
        {" 1 . 2 . 3 ", "1 . 2 . 3", 1, 2, 3},
        {"1.2.3.4.5", "1.2.3.4.5", 1, 2, 3},
        {"01.02.003", "01.02.003", 1, 2, 3},
        {"", "0.0.0", 0, 0, 0},
        {"0.0.0", "0.0.0", 0, 0, 0},
        {"2147483647.0.1", "2147483647.0.1", 2147483647, 0, 1},
    };
    for (const auto& c : cases) {
        const Version v(c.text);
        EXPECT_EQ(v.String, c.string) << c.text;
        EXPECT_EQ(v.Main, c.main) << c.text;
        EXPECT_EQ(v.Sub, c.sub) << c.text;
        EXPECT_EQ(v.Fix, c.fix) << c.text;
    }
    EXPECT_TRUE(lines.empty()) << AllLines();
    EXPECT_EQ(Version().String, "0.0.0");
    EXPECT_TRUE(Version().isZero());
    EXPECT_TRUE(Version("").isZero());
    EXPECT_TRUE(Version("0.0.0").isZero());
    EXPECT_FALSE(Version("0.0.1").isZero());
}

TEST_F(VersionTest, MalformedTextIsLoggedWithWhatIsWrong) {
    struct {
        std::string text;
        int32_t main, sub, fix;
        std::string says;
    } cases[] = {
        {"1.2", 1, 2, 0, "Malformed version text \"1.2\": it has 2 parts, not three"},
        {"7", 7, 0, 0, "Malformed version text \"7\": it has 1 part, not three"},
        {"1.x.3", 1, 0, 3, "Malformed version text \"1.x.3\": part 2 \"x\" is not a number"},
        {"1.2.3a", 1, 2, 0, "part 3 \"3a\" is not a number"},
        {"+-1.0.0", 0, 0, 0, "part 1 \"+-1\" is not a number"},
        {"99999999999.0.0", 0, 0, 0, "part 1 \"99999999999\" is out of range"},
        {"\n", 0, 0, 0, "Malformed version text \"\": it has 1 part"},
    };
    for (const auto& c : cases) {
        lines.clear();
        const Version v(c.text);
        EXPECT_EQ(v.Main, c.main) << c.text;
        EXPECT_EQ(v.Sub, c.sub) << c.text;
        EXPECT_EQ(v.Fix, c.fix) << c.text;
        EXPECT_TRUE(Logged(c.says)) << c.text << "\n" << AllLines();
    }
}

TEST(VersionCompare, PartsDecideNotTheText) {
    EXPECT_GT(Version("1.10.0"), Version("1.9.9"));
    EXPECT_GT(Version("2.0.0"), Version("1.99.99"));
    EXPECT_LT(Version("1.2.3"), Version("1.2.4"));
    EXPECT_EQ(Version("1.2.3"), Version("01.2.3"));
    EXPECT_EQ(Version("1.2.3"), Version("1.2.3 "));
    EXPECT_EQ(Version("1.2.3"), Version("1.2.3.9"));
    EXPECT_NE(Version("1.2.3"), Version("1.3.2"));
    EXPECT_LE(Version("1.2.3"), Version("1.2.3"));
    EXPECT_GE(Version("1.2.3"), Version("1.2.3"));
    EXPECT_LE(Version(), Version("0.0.1"));
    EXPECT_EQ(static_cast<int32_t>(UpdateType::HotUpdate), 3);
}

class VersionFiles : public ContentTest, public ::testing::WithParamInterface<RootKind> {};

TEST_P(VersionFiles, LocalVersionFollowsTheSearchStrategy) {
    InApp("version.txt", "1.1.5\n");
    Doc("version.txt", "1.2.1\n");
    UseRoot(GetParam());
    KResourceModule::Instance(false);
    KResourceModule::UseDocFiles = true;
    EXPECT_EQ(Version::GetLocalVersion().String, "1.2.1");
    KResourceModule::UseDocFiles = false;
    EXPECT_EQ(Version::GetLocalVersion().String, "1.1.5");
    EXPECT_EQ(Version::GetInAppVersion().String, "1.1.5");
}

INSTANTIATE_TEST_SUITE_P(Root, VersionFiles, ::testing::Values(RootKind::AndroidPackage, RootKind::WindowsFolder),
                         testing::RootKindName);

TEST_F(VersionTest, MissingVersionFiles) {
    UseRoot(RootKind::WindowsFolder);
    KResourceModule::Instance(false);
    EXPECT_TRUE(Version::GetLocalVersion().isZero());
    EXPECT_EQ(Version::GetLocalVersion().String, "0.0.0");
    EXPECT_THROW(Version::GetInAppVersion(), FileError);
}

}  // namespace
}  // namespace rook
