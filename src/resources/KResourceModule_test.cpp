#include "resources/KResourceModule.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/android/AssetBridge.h"
#include "testing/ContentTest.h"
#include "resources/ResMgr/ResMgr.h"

namespace rook {
namespace {

namespace fs = std::filesystem;
using engine::Platform;
using engine::RuntimePlatform;
using ::testing::HasSubstr;
using testing::ContentTest;
using testing::RootKind;

struct RootsCase {
    const char* name;
    RuntimePlatform platform;
    const char* inApp;
    const char* applicationPath;
    const char* productPathWithProtocol;
    const char* productPath;
    const char* bundles;
    const char* docWithProtocol;
};

class Roots : public ContentTest, public ::testing::WithParamInterface<RootsCase> {};

TEST_P(Roots, AreFixedByPlatform) {
    const RootsCase& c = GetParam();
    Platform::Set(c.platform);
    Platform::SetInAppPath(c.inApp);
    Platform::SetPersistentDataPath("/data/user/0/game/files//");
    KResourceModule::Instance(false);
    EXPECT_EQ(KResourceModule::ApplicationPath(), c.applicationPath);
    EXPECT_EQ(KResourceModule::ProductPathWithProtocol(), c.productPathWithProtocol);
    EXPECT_EQ(KResourceModule::ProductPath(), c.productPath);
    EXPECT_EQ(KResourceModule::BundlesPathRelative(), c.bundles);
    EXPECT_EQ(KResourceModule::DocumentPath(), "/data/user/0/game/files/");
    EXPECT_EQ(KResourceModule::GetAppDataPath(), "/data/user/0/game/files");
    EXPECT_EQ(KResourceModule::DocumentPathWithProtocol, c.docWithProtocol);
    // Later calls keep the first roots and the first flag.
    Platform::SetInAppPath("/elsewhere");
    KResourceModule::Instance(true);
    EXPECT_EQ(KResourceModule::ProductPath(), c.productPath);
    EXPECT_FALSE(KResourceModule::GetIsSimulateHotUpdate());
}

INSTANTIATE_TEST_SUITE_P(
    Platform, Roots,
    ::testing::Values(
        RootsCase{"Android", RuntimePlatform::Android, "/data/app/game/base.apk", "jar:file:///data/app/game/base.apk!/assets",
                  "jar:file:///data/app/game/base.apk!/assets/", "/data/app/game/base.apk!/assets/", "Bundles/Android/",
                  "file:///data/user/0/game/files/"},
        RootsCase{"Windows", RuntimePlatform::WindowsPlayer, "C:\\Games\\My Game\\StreamingAssets\\",
                  "file:///C:/Games/My Game/StreamingAssets", "file:///C:/Games/My Game/StreamingAssets/",
                  "C:/Games/My Game/StreamingAssets/", "Bundles/Windows/", "file:////data/user/0/game/files/"},
        RootsCase{"MacOS", RuntimePlatform::OSXPlayer, "/Applications/Game.app/Contents/Data", "file:///Applications/Game.app/Contents/Data",
                  "file:///Applications/Game.app/Contents/Data/", "/Applications/Game.app/Contents/Data/", "Bundles/MacOS/",
                  "file:///data/user/0/game/files/"},
        RootsCase{"iOS", RuntimePlatform::IPhonePlayer, "/var/containers/My Game.app/Data/Raw",
                  "file:///var/containers/My%20Game.app/Data/Raw", "file:///var/containers/My%20Game.app/Data/Raw/",
                  "/var/containers/My Game.app/Data/Raw/", "Bundles/iOS/", "file:///data/user/0/game/files/"}),
    [](const auto& info) { return std::string(info.param.name); });

class Lookup : public ContentTest, public ::testing::WithParamInterface<RootKind> {
protected:
    void SetUp() override {
        ContentTest::SetUp();
        InApp("version.txt", "1.0.0");
        InApp("Bundles/Android/a.bundle", "bundle");
        Doc("version.txt", "1.1.0");
        Doc("only-doc.txt", "doc");
        UseRoot(GetParam());
        KResourceModule::Instance(false);
        android = Platform::Current() == RuntimePlatform::Android;
    }
    std::string DocPath(const std::string& rel) const { return KResourceModule::DocumentPath() + rel; }
    // What an in-app hit answers: always a URL on Android.
    std::string InAppPath(const std::string& rel, bool withProtocol) const {
        return (withProtocol || android ? KResourceModule::ProductPathWithProtocol() : KResourceModule::ProductPath()) + rel;
    }
    bool android = false;
};

TEST_P(Lookup, DocumentFirstWhileEnabledThenInApp) {
    using T = GetResourceFullPathType;
    struct {
        bool useDocFiles;
        std::string url;
        bool withProtocol;
        bool containDocFiles;
        T type;
        std::optional<std::string> fullPath;
    } cases[] = {
        {true, "version.txt", false, false, T::InDocument, DocPath("version.txt")},
        {true, "version.txt", true, false, T::InDocument, KResourceModule::DocumentPathWithProtocol + "version.txt"},
        {false, "version.txt", false, false, T::InApp, InAppPath("version.txt", false)},
        {false, "version.txt", true, false, T::InApp, InAppPath("version.txt", true)},
        {false, "version.txt", false, true, T::InDocument, DocPath("version.txt")},
        {false, "only-doc.txt", false, false, T::Invalid, std::nullopt},
        {true, "Bundles/Android/a.bundle", false, false, T::InApp, InAppPath("Bundles/Android/a.bundle", false)},
        {true, "missing.txt", false, false, T::Invalid, std::nullopt},
        {true, "Bundles/Android", false, false, T::Invalid, std::nullopt},
    };
    for (const auto& c : cases) {
        KResourceModule::UseDocFiles = c.useDocFiles;
        const auto found = KResourceModule::GetResourceFullPath(c.url, c.withProtocol, c.containDocFiles);
        EXPECT_EQ(found.type, c.type) << c.url << " useDocFiles " << c.useDocFiles;
        EXPECT_EQ(found.fullPath, c.fullPath) << c.url << " useDocFiles " << c.useDocFiles;
    }
    EXPECT_TRUE(Logged("[Not Found] StreamingAssetsPath Url Resource: missing.txt"));
    KResourceModule::UseDocFiles = false;
    EXPECT_EQ(KResourceModule::GetResourceFullPath("missing.txt"), "");
    EXPECT_EQ(ResMgr::GetSteamingAssetPath("only-doc.txt"), "");
}

TEST_P(Lookup, InAppFilesAndCandidates) {
    EXPECT_TRUE(KResourceModule::IsStreamingAssetsExists("version.txt"));
    EXPECT_TRUE(KResourceModule::IsStreamingAssetsExists("Bundles\\Android\\a.bundle"));
    EXPECT_FALSE(KResourceModule::IsStreamingAssetsExists("only-doc.txt"));
    EXPECT_FALSE(KResourceModule::IsStreamingAssetsExists("Bundles"));
    EXPECT_EQ(KResourceModule::LoadSyncFromStreamingAssets("version.txt"), "1.0.0");
    try {
        KResourceModule::LoadSyncFromStreamingAssets("missing.txt");
        ADD_FAILURE() << "a missing in-app file was read";
    } catch (const FileError& e) {
        EXPECT_STREQ(e.what(), "Not exist StreamingAssets path: missing.txt");
    }

    const auto doc = KResourceModule::TryGetDocumentResourceUrl("only-doc.txt", true);
    EXPECT_TRUE(doc.exists);
    EXPECT_EQ(doc.newUrl, KResourceModule::DocumentPathWithProtocol + "only-doc.txt");
    const auto inApp = KResourceModule::TryGetInAppStreamingUrl("missing.txt", false);
    EXPECT_FALSE(inApp.exists);
    EXPECT_EQ(inApp.newUrl, KResourceModule::ProductPath() + "missing.txt");
    EXPECT_TRUE(KResourceModule::TryGetInAppStreamingUrl("version.txt", true).exists);
}

TEST_P(Lookup, PathsThatLeaveTheirRootFindNothing) {
    // Real files wait where each escaping path would land.
    Put(root / "secret", "outside");
    Put(content.parent_path() / "secret", "outside");
    Doc("sub/x", "x");
    const std::string paths[] = {
        "../secret",
        "sub/../../secret",
        "..\\secret",
        "sub\\..\\..\\secret",
        (root / "secret").string(),
        "\\" + (root / "secret").relative_path().string(),
        std::string("version.txt\0.bak", 16),  // cut short at the C boundary it names a real file
    };
    for (const auto& path : paths) {
        lines.clear();
        const auto found = KResourceModule::GetResourceFullPath(path, false, true);
        EXPECT_EQ(found.type, GetResourceFullPathType::Invalid) << path;
        EXPECT_EQ(found.fullPath, std::nullopt) << path;
        EXPECT_FALSE(KResourceModule::TryGetDocumentResourceUrl(path, false).exists) << path;
        EXPECT_FALSE(KResourceModule::TryGetInAppStreamingUrl(path, false).exists) << path;
        EXPECT_FALSE(KResourceModule::IsStreamingAssetsExists(path)) << path;
        EXPECT_EQ(ResMgr::LoadFileBytes(path, true), std::nullopt) << path;
        EXPECT_THROW(KResourceModule::LoadSyncFromStreamingAssets(path), FileError) << path;
        EXPECT_TRUE(Logged("refused the content path")) << path;
    }
}

INSTANTIATE_TEST_SUITE_P(Root, Lookup,
                         ::testing::Values(RootKind::AndroidPackage, RootKind::AndroidFolder, RootKind::AndroidBare,
                                           RootKind::WindowsFolder),
                         testing::RootKindName);

class KResourceModuleTest : public ContentTest {};

TEST_F(KResourceModuleTest, NoInAppContentMeansNothingInApp) {
    // An unset in-app root must not turn into the working folder.
    fs::current_path(root);
    Put(root / "version.txt", "1.0.0");
    Platform::Set(RuntimePlatform::LinuxPlayer);
    Platform::SetInAppPath("");
    KResourceModule::Instance(false);
    EXPECT_FALSE(KResourceModule::IsStreamingAssetsExists("version.txt"));
    EXPECT_EQ(KResourceModule::GetResourceFullPath("version.txt"), "");
    EXPECT_TRUE(Logged("no in-app content was given"));
}

TEST_F(KResourceModuleTest, UnreadablePackageMeansTheBridgeIsMissing) {
    Put(root / "broken.apk", "a text file, not a zip archive at all");
    Platform::Set(RuntimePlatform::Android);
    Platform::SetInAppPath((root / "broken.apk").string());
    KResourceModule::Instance(false);
    EXPECT_TRUE(Logged("the app package cannot be read"));
    try {
        KResourceModule::IsStreamingAssetsExists("version.txt");
        ADD_FAILURE() << "a broken package answered";
    } catch (const FileError& e) {
        EXPECT_THAT(e.what(), HasSubstr("Android plug-in is missing"));
        EXPECT_THAT(e.what(), HasSubstr(android::AssetBridge::ClassName));
        EXPECT_THAT(e.what(), HasSubstr("broken.apk"));
    }
}

TEST_F(KResourceModuleTest, ResetPreparesTheRootsAgainFromTheFoldersOfThen) {
    const fs::path first = root / "first";
    const fs::path second = root / "second";
    Put(first / "a.txt", "first");
    Put(second / "b.txt", "second");
    Platform::Set(RuntimePlatform::LinuxEditor);
    KResourceModule::SetEditorProject("/work/project", "WebGL");
    Platform::SetInAppPath(first.string());
    KResourceModule::Instance(false);
    KResourceModule::UseDocFiles = false;
    EXPECT_TRUE(KResourceModule::TryGetInAppStreamingUrl("a.txt", false).exists);

    KResourceModule::Reset();
    EXPECT_EQ(KResourceModule::ProductPath(), "");
    EXPECT_TRUE(KResourceModule::UseDocFiles);
    EXPECT_EQ(KResourceModule::EditorActiveBuildTarget(), "StandaloneLinux64");  // no project open
    Platform::Set(RuntimePlatform::WindowsPlayer);
    Platform::SetInAppPath(second.string());
    KResourceModule::Instance(true);
    EXPECT_EQ(KResourceModule::ProductPath(), second.generic_string() + "/");
    EXPECT_EQ(KResourceModule::BundlesPathRelative(), "Bundles/Windows/");
    EXPECT_EQ(KResourceModule::DocumentPathWithProtocol, "file:///" + KResourceModule::DocumentPath());
    EXPECT_TRUE(KResourceModule::GetIsSimulateHotUpdate());
    EXPECT_FALSE(KResourceModule::TryGetInAppStreamingUrl("a.txt", false).exists);
    EXPECT_TRUE(KResourceModule::TryGetInAppStreamingUrl("b.txt", false).exists);
}

TEST_F(KResourceModuleTest, AnUnknownBuildPlatformIsReportedOncePerPreparation) {
    Platform::Set(RuntimePlatform::LinuxPlayer);
    const auto reports = [this] {
        int n = 0;
        for (const auto& [type, line] : lines) n += line.find("no build platform name for platform") != std::string::npos;
        return n;
    };
    EXPECT_EQ(KResourceModule::GetBuildPlatformName(), "Windows");
    EXPECT_EQ(KResourceModule::GetBuildPlatformName(), "Windows");
    EXPECT_EQ(reports(), 1);
    KResourceModule::Reset();
    EXPECT_EQ(KResourceModule::GetBuildPlatformName(), "Windows");
    EXPECT_EQ(reports(), 2);
}

TEST_F(KResourceModuleTest, ReadAllBytesOfAMissingFileIsLoggedAndRaised) {
    const std::string missing = (doc / "nothing.bin").string();
    EXPECT_THROW(KResourceModule::ReadAllBytes(missing), FileError);
    EXPECT_TRUE(Logged("ReadAllBytes file not found: " + missing));
    Doc("bytes.bin", std::string("\0\1\2", 3));
    EXPECT_EQ(KResourceModule::ReadAllBytes((doc / "bytes.bin").string()), std::string("\0\1\2", 3));
}

TEST_F(KResourceModuleTest, BuildPlatformNameFollowsTheEditorsBuildTarget) {
    struct {
        RuntimePlatform platform;
        std::string target;  // "" = no project open
        std::string name;
    } cases[] = {
        {RuntimePlatform::LinuxEditor, "Android", "Android"},
        {RuntimePlatform::OSXEditor, "iOS", "iOS"},
        {RuntimePlatform::OSXEditor, "StandaloneOSX", "MacOS"},
        {RuntimePlatform::WindowsEditor, "StandaloneWindows", "Windows"},
        {RuntimePlatform::WindowsEditor, "StandaloneWindows64", "Windows"},
        {RuntimePlatform::OSXEditor, "", "MacOS"},
        {RuntimePlatform::WindowsEditor, "", "Windows"},
        {RuntimePlatform::Android, "iOS", "Android"},  // a device ignores the editor
        {RuntimePlatform::IPhonePlayer, "", "iOS"},
        {RuntimePlatform::OSXPlayer, "", "MacOS"},
    };
    for (const auto& c : cases) {
        Platform::Set(c.platform);
        KResourceModule::SetEditorProject(c.target.empty() ? "" : "/work/project", c.target);
        EXPECT_EQ(KResourceModule::GetBuildPlatformName(), c.name) << Platform::Name(c.platform) << " " << c.target;
    }
    EXPECT_FALSE(Logged("no build platform name"));
    Platform::Set(RuntimePlatform::LinuxEditor);
    KResourceModule::SetEditorProject("/work/project", "WebGL");
    EXPECT_EQ(KResourceModule::GetBuildPlatformName(), "Windows");
    EXPECT_TRUE(Logged("no build platform name for the editor's build target WebGL; using Windows"));
    EXPECT_EQ(KResourceModule::EditorProductFullPath(), "/work/project/Product");
    EXPECT_EQ(KResourceModule::EditorToolsFullPath(), "/work/project/Tools");
}

}  // namespace
}  // namespace rook
