#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "testing/ContentTest.h"
#include "resources/KResourceModule.h"
#include "resources/ResMgr/ResMgr.h"

namespace rook {
namespace {

namespace fs = std::filesystem;
using engine::Platform;
using engine::RuntimePlatform;
using ::testing::HasSubstr;
using testing::ContentTest;
using testing::RootKind;

class SearchStrategy : public ContentTest, public ::testing::WithParamInterface<RootKind> {
protected:
    void SetUp() override {
        ContentTest::SetUp();
        InApp("version.txt", "1.9.9\n");
        InApp("stage", "ChinaQA\n");
        UseRoot(GetParam());
        KResourceModule::Instance(false);
    }
};

TEST_P(SearchStrategy, UsesDocumentContentOnlyWhenSameStageAndNewer) {
    struct {
        const char* name;
        std::optional<std::string> docVersion, docStage;  // nullopt: no such document file
        bool useDocFiles;
        const char* says;
    } cases[] = {
        {"only in-app content", std::nullopt, std::nullopt, false, "只有内部文件, UseDocFiles: false"},
        {"equal version", "1.9.9", "ChinaQA\n", false, "外部版本小, UseDocFiles: false"},
        {"higher, same stage", "1.10.0", "ChinaQA\n", true, "外部版本大, UseDocFiles: true"},
        {"higher, other stage", "1.10.0", "ChinaProduction\n", false, "外部版本小, UseDocFiles: false"},
        {"higher, stage differing in white space", "1.10.0", "ChinaQA", false, "外部版本小, UseDocFiles: false"},
        {"higher, no document stage", "2.0.0", std::nullopt, true, "外部版本大, UseDocFiles: true"},
        {"lower", "1.9.8", "ChinaQA\n", false, "外部版本小, UseDocFiles: false"},
        {"malformed", "1.x", "ChinaQA\n", false, "外部版本小, UseDocFiles: false"},
    };
    for (const auto& c : cases) {
        fs::remove_all(doc);
        if (c.docVersion) Doc("version.txt", *c.docVersion);
        if (c.docStage) Doc("stage", *c.docStage);
        // Each run starts from the other answer, so a run that decides nothing shows.
        KResourceModule::UseDocFiles = !c.useDocFiles;
        lines.clear();
        ResMgr::SetFileSearchStrategy();
        EXPECT_EQ(KResourceModule::UseDocFiles, c.useDocFiles) << c.name;
        EXPECT_TRUE(Logged(c.says)) << c.name << "\n" << AllLines();
        EXPECT_EQ(ResMgr::GetLocalVersion(), c.docVersion ? *c.docVersion : "1.9.9\n") << c.name;
    }
    EXPECT_TRUE(Logged("IsBiggerThan: malformed version text \"1.x\""));
}

TEST_P(SearchStrategy, LoadFileBytesFollowsTheSearch) {
    Doc("version.txt", "2.0.0");
    Doc("Lua/only-doc.zip", "doc");
    KResourceModule::UseDocFiles = false;
    EXPECT_EQ(ResMgr::LoadFileBytes("version.txt", false), "1.9.9\n");
    EXPECT_EQ(ResMgr::LoadFileBytes("version.txt", true), "2.0.0");
    EXPECT_EQ(ResMgr::LoadFileBytes("Lua/only-doc.zip", false), std::nullopt);
    KResourceModule::UseDocFiles = true;
    EXPECT_EQ(ResMgr::LoadFileBytes("version.txt", false), "2.0.0");
    EXPECT_EQ(ResMgr::LoadFileBytes("Lua/only-doc.zip", false), "doc");
    EXPECT_EQ(ResMgr::LoadFileBytes("missing", true), std::nullopt);
    EXPECT_EQ(ResMgr::LoadInAppFileBytes("version.txt"), "1.9.9\n");
    EXPECT_EQ(ResMgr::GetPackageVersion(), "1.9.9\n");
    EXPECT_EQ(ResMgr::GetPackageStage(), "ChinaQA\n");
    EXPECT_EQ(ResMgr::GetLocalStage(), "ChinaQA\n");  // the document has none
}

TEST_P(SearchStrategy, CopyAndWriteStayInTheDocumentRoot) {
    ResMgr::CopyFile("version.txt");
    EXPECT_EQ(Read(doc / "version.txt"), "1.9.9\n");
    ResMgr::WriteDocFile("Bundles/Android/dynamicres/new.bundle", "one");
    ResMgr::WriteDocFile("Bundles/Android/dynamicres/new.bundle", "two");
    EXPECT_EQ(Read(doc / "Bundles/Android/dynamicres/new.bundle"), "two");
    EXPECT_THROW(ResMgr::CopyFile("missing.txt"), FileError);
    EXPECT_FALSE(fs::exists(doc / "missing.txt"));
    const std::string refused[] = {"../escaped", "a/../../escaped", "..\\escaped", "", (root / "escaped").string()};
    for (const auto& path : refused) {
        EXPECT_THROW(ResMgr::WriteDocFile(path, "x"), FileError) << path;
        EXPECT_THROW(ResMgr::CopyFile(path), FileError) << path;
    }
    EXPECT_FALSE(fs::exists(root / "escaped"));
}

TEST_P(SearchStrategy, UnzipsGzipFiles) {
    Doc("Bundles/Android/version_list", Util::Zip("a.bundle=0123=4\n"));
    Doc("plain.txt", "not gzip");
    KResourceModule::UseDocFiles = true;
    EXPECT_EQ(ResMgr::LoadAndUnzipFile("Bundles/Android/version_list"), "a.bundle=0123=4\n");
    EXPECT_EQ(ResMgr::LoadAndUnzipFile("missing"), std::nullopt);
    try {
        ResMgr::LoadAndUnzipFile("plain.txt");
        ADD_FAILURE() << "plain text was gunzipped";
    } catch (const GzipError& e) {
        EXPECT_THAT(e.what(), HasSubstr("plain.txt is not a readable gzip file"));
    }
    EXPECT_THROW(ResMgr::LoadAndUnzipInAppFile("version.txt"), GzipError);
}

INSTANTIATE_TEST_SUITE_P(Root, SearchStrategy,
                         ::testing::Values(RootKind::AndroidPackage, RootKind::AndroidFolder, RootKind::WindowsFolder),
                         testing::RootKindName);

class BrokenInstallation : public ContentTest {};

TEST_F(BrokenInstallation, SearchStrategyNeedsThePackageStage) {
    InApp("version.txt", "1.0.0");
    Doc("version.txt", "2.0.0");
    UseRoot(RootKind::AndroidFolder);
    KResourceModule::Instance(false);
    try {
        ResMgr::SetFileSearchStrategy();
        ADD_FAILURE() << "no error without an in-app stage";
    } catch (const FileError& e) {
        EXPECT_STREQ(e.what(), "Not exist StreamingAssets path: stage");
    }
}

class EditorMode : public ContentTest {
protected:
    void SetUp() override {
        ContentTest::SetUp();
        InApp("version.txt", "1.0.0");
        InApp("stage", "Develop");
        Doc("version.txt", "9.0.0");
        Doc("stage", "Develop");
        Doc("only-doc.txt", "doc");
        Platform::Set(RuntimePlatform::OSXEditor);
        Platform::SetInAppPath(content.string());
    }
};

TEST_F(EditorMode, DirectReadIgnoresTheDocumentRoot) {
    KResourceModule::Instance(false);
    EXPECT_TRUE(ResMgr::IsReadDirect());
    ResMgr::SetFileSearchStrategy();
    EXPECT_FALSE(KResourceModule::UseDocFiles);
    KResourceModule::UseDocFiles = true;
    EXPECT_EQ(ResMgr::LoadFileBytes("version.txt", true), "1.0.0");
    EXPECT_THROW(ResMgr::LoadFileBytes("only-doc.txt", true), FileError);
}

TEST_F(EditorMode, SimulatingAnUpdateBehavesLikeADevice) {
    KResourceModule::Instance(true);
    EXPECT_FALSE(ResMgr::IsReadDirect());
    ResMgr::SetFileSearchStrategy();
    EXPECT_TRUE(KResourceModule::UseDocFiles);
    EXPECT_EQ(ResMgr::LoadFileBytes("version.txt", false), "9.0.0");
    EXPECT_TRUE(Logged("[Use PersistentDataPath] " + KResourceModule::DocumentPath() + "version.txt"));
}

TEST(IsBiggerThan, ComparesPartsAsIntegers) {
    struct {
        const char* self;
        const char* other;
        bool bigger;
    } cases[] = {
        {"1.10.0", "1.9.9", true},  {"2.0.0", "1.99.99", true}, {"1.2.3", "1.2.3", false},
        {"1.2.3", "1.2.4", false},  {"1.2.4", "1.2.3", true},   {" 1 . 2 . 4 \n", "1.2.3", true},
        {"1..5", "1.0.4", true},    {"1.2.3.9", "1.2.3", false}, {"01.2.3", "1.2.3", false},
        {"1.2.", "1.1.9", true},    {"1.2", "1.1.0", false},    {"a.b.c", "0.0.0", false},
        {"1.0.0", "", false},       {"99999999999.0.0", "1.0.0", false},
    };
    for (const auto& c : cases) EXPECT_EQ(ResMgr::IsBiggerThan(c.self, c.other), c.bigger) << c.self << " vs " << c.other;
}

}  // namespace
}  // namespace rook
