#include "resources/ResourcePath.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "testing/ContentTest.h"
#include "resources/KResourceModule.h"

namespace rook {
namespace {

using engine::Platform;
using engine::RuntimePlatform;
using testing::ContentTest;
using testing::RootKind;

class ResourcePathTest : public ContentTest, public ::testing::WithParamInterface<RootKind> {
protected:
    void SetUp() override {
        ContentTest::SetUp();
        InApp("configI18nLoadingtips", "\xEF\xBB\xBFtips");
        InApp("Bundles/Android/version_list", Util::Zip("a=b=1\n"));
        Doc("configI18nLoadingtips", "hello");
        UseRoot(GetParam());
        KResourceModule::Instance(false);
        android = Platform::Current() == RuntimePlatform::Android;
    }
    bool android = false;
};

TEST_P(ResourcePathTest, ResolvesBothRoots) {
    ResourcePath tips("configI18nLoadingtips");
    EXPECT_EQ(tips.UnsafePathInApp(),
              (android ? KResourceModule::ProductPathWithProtocol() : KResourceModule::ProductPath()) + "configI18nLoadingtips");
    EXPECT_EQ(tips.PathInApp(), android ? "configI18nLoadingtips" : KResourceModule::ProductPath() + "configI18nLoadingtips");
    EXPECT_EQ(tips.PathInDocument(), KResourceModule::DocumentPath() + "configI18nLoadingtips");
    KResourceModule::UseDocFiles = true;
    EXPECT_EQ(tips.CurrentPath(), tips.PathInDocument());
    KResourceModule::UseDocFiles = false;
    EXPECT_EQ(tips.CurrentPath(), tips.PathInApp());
    // A byte-order mark is not part of the text; on Android the bridge's bytes stay UTF-8.
    EXPECT_EQ(tips.InAppContent(), android ? "\xEF\xBB\xBFtips" : "tips");
    EXPECT_EQ(tips.DocumentContent(), "hello");
    EXPECT_EQ(tips.DocumentMD5(), "5d41402abc4b2a76b9719d911017c592");
    EXPECT_EQ(ResourcePath("Bundles/Android/version_list").InAppUnzipContent(), "a=b=1\n");

    ResourcePath none("missing.txt");
    EXPECT_EQ(none.UnsafePathInDocument(), KResourceModule::DocumentPath() + "missing.txt");
    for (const auto& r : {none, ResourcePath("../doc/configI18nLoadingtips")}) {
        EXPECT_EQ(r.PathInApp(), std::nullopt) << r.RelativePath;
        EXPECT_EQ(r.PathInDocument(), std::nullopt) << r.RelativePath;
        EXPECT_EQ(r.CurrentPath(), std::nullopt) << r.RelativePath;
        EXPECT_EQ(r.InAppContent(), std::nullopt) << r.RelativePath;
        EXPECT_EQ(r.DocumentContent(), std::nullopt) << r.RelativePath;
        EXPECT_EQ(r.DocumentUnzipContent(), std::nullopt) << r.RelativePath;
        EXPECT_EQ(r.InAppUnzipContent(), std::nullopt) << r.RelativePath;
        EXPECT_EQ(r.DocumentMD5(), std::nullopt) << r.RelativePath;
    }
    EXPECT_TRUE(Logged("refused the content path \"../doc/configI18nLoadingtips\""));
}

INSTANTIATE_TEST_SUITE_P(Root, ResourcePathTest, ::testing::Values(RootKind::AndroidPackage, RootKind::WindowsFolder),
                         testing::RootKindName);

class DocumentText : public ContentTest {};

TEST_F(DocumentText, ByteOrderMarkPicksTheEncoding) {
    struct {
        std::string bytes;
        std::string text;
    } cases[] = {
        {"plain \xC3\xA9", "plain \xC3\xA9"},
        {"\xEF\xBB\xBFwith mark", "with mark"},
        {std::string("\xFF\xFEh\0\xE9\0", 6), "h\xC3\xA9"},
        {std::string("\xFE\xFF\0h\xD8\x3D\xDE\x00", 8), "h\xF0\x9F\x98\x80"},
        {"bad \xFF byte", "bad \xEF\xBF\xBD byte"},
    };
    KResourceModule::Instance(false);
    for (const auto& c : cases) {
        Doc("text.txt", c.bytes);
        EXPECT_EQ(ResourcePath("text.txt").DocumentContent(), c.text) << c.text;
    }
    Doc("list", "not gzip");
    EXPECT_THROW(ResourcePath("list").DocumentUnzipContent(), GzipError);
}

}  // namespace
}  // namespace rook
