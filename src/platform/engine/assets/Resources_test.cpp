// Built-in resources are found in each form the in-app root takes, by their path without
// extension, and nothing outside the resource folder is ever read.

#include "platform/engine/assets/Resources.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "platform/engine/device/Platform.h"

namespace rook::engine {
namespace {

namespace fs = std::filesystem;

// An ofstream does not create folders, so the parents are made first. The temporary stream closes
// at the end of its statement, which puts the whole file on disk before any lookup runs.
void Put(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// The platform and the in-app path are process-wide, so they are saved before a test and put back
// after it; otherwise one test's root would leak into the next. The process id in the folder name
// keeps test processes running at the same time apart.
class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("rook-resources-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
        savedPlatform = Platform::Current();
        savedInApp = Platform::InAppPath();
    }
    void TearDown() override {
        Platform::Set(savedPlatform);
        Platform::SetInAppPath(savedInApp);
        fs::remove_all(root);
    }
    RuntimePlatform savedPlatform{};
    std::string savedInApp;

    // A zip package holding `entries`.
    std::string Zip(const std::map<std::string, std::string>& entries) {
        std::string path = (root / "app.apk").string();
        int error = 0;
        zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        for (const auto& [name, bytes] : entries) {
            // The final 0 leaves the buffer with the caller, and libzip reads it only in
            // zip_close. The bytes in `entries` must therefore stay alive until then.
            zip_source_t* source = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
            zip_file_add(zip, name.c_str(), source, ZIP_FL_OVERWRITE);
        }
        // The archive is written here; until this call the path holds no finished package.
        zip_close(zip);
        return path;
    }

    fs::path root;
};

TEST_F(ResourcesTest, FindsTheResourceInEachFormOfTheInAppRoot) {
    struct Case {
        const char* form;
        const char* file;  // below the root; "zip:" for an entry of a package
    };
    const Case cases[] = {
        {"content folder", "Resources/configI18nLoadingtips.txt"},
        {"unpacked package, beside assets/", "Resources/configI18nLoadingtips.txt"},
        {"unpacked package, inside assets/", "assets/Resources/configI18nLoadingtips.txt"},
        {"package, inside assets/", "zip:assets/Resources/configI18nLoadingtips.txt"},
        {"package, beside assets/", "zip:Resources/configI18nLoadingtips.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        // Emptying the root stops a file left by the previous form from answering for this one.
        fs::remove_all(root);
        fs::create_directories(root / "app");
        std::string file = c.file;
        if (file.starts_with("zip:")) {
            // substr(4) drops "zip:", so "zip:Resources/a.txt" becomes the entry
            // "Resources/a.txt". The version entry gives the package an "assets/" folder even when
            // the resource lies beside it.
            Platform::SetInAppPath(Zip({{file.substr(4), "[1]"}, {"assets/version.txt", "1.0.0"}}));
        } else {
            Put(root / "app" / file, "[1]");
            Platform::SetInAppPath((root / "app").string());
        }
        EXPECT_EQ(Resources::LoadText("configI18nLoadingtips"), "[1]");
        EXPECT_FALSE(Resources::LoadText("HotUpdate"));
    }
}

// "tips" exists twice and ".txt" wins over ".json", while "tips.json" matches as an exact path.
// Only LoadText drops the mark; Load returns all five bytes of the HotUpdate file, as binary data
// such as a font needs.
TEST_F(ResourcesTest, TriesTheExtensionsInOrderAndDropsTheByteOrderMark) {
    Put(root / "Resources" / "HotUpdate.json", "\xEF\xBB\xBF{}");
    Put(root / "Resources" / "fonts" / "ARVO-REGULAR.bytes", "\xEF\xBB\xBF font");
    Put(root / "Resources" / "tips.txt", "from txt");
    Put(root / "Resources" / "tips.json", "from json");
    Platform::SetInAppPath(root.string());
    EXPECT_EQ(Resources::LoadText("HotUpdate"), "{}");
    EXPECT_EQ(Resources::Load("HotUpdate"), "\xEF\xBB\xBF{}");
    EXPECT_EQ(Resources::Load("fonts/ARVO-REGULAR"), "\xEF\xBB\xBF font");
    EXPECT_EQ(Resources::LoadText("tips"), "from txt");
    EXPECT_EQ(Resources::LoadText("tips.json"), "from json");
}

TEST_F(ResourcesTest, TheEditorReadsTheContentProjectsOwnResources) {
    Put(root / "project" / "Resources" / "HotUpdate.json", "{\"id\":\"x\"}");
    fs::create_directories(root / "project" / "Product");
    Platform::SetInAppPath((root / "project" / "Product").string());
    // The files stay the same while the platform changes, so the differing answers come from the
    // platform alone.
    Platform::Set(RuntimePlatform::Android);
    EXPECT_FALSE(Resources::LoadText("HotUpdate"));
    Platform::Set(RuntimePlatform::LinuxEditor);
    EXPECT_EQ(Resources::LoadText("HotUpdate"), "{\"id\":\"x\"}");
    // With a trailing slash, the parent of "project/Product/" in std::filesystem is
    // "project/Product" and not "project", so this form is checked separately.
    Platform::SetInAppPath((root / "project" / "Product").string() + "/");
    EXPECT_EQ(Resources::LoadText("HotUpdate"), "{\"id\":\"x\"}");
}

TEST_F(ResourcesTest, NamesThatLeaveTheFolderOrNameAFolderGiveNothing) {
    Put(root / "app" / "Resources" / "fonts" / "a.txt", "font");
    Put(root / "app" / "secret.txt", "not a resource");
    Platform::SetInAppPath((root / "app").string());
    // With ".txt" added, both "secret" names would reach app/secret.txt. An absolute path replaces
    // the base when std::filesystem joins the two, and the last two names lead to folders.
    for (const char* name : {"../secret", "fonts/../../secret", "/etc/hostname", "", "fonts"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(Resources::Load(name));
    }
    // Proves that the folder itself is found, so the empty answers above are due to the names.
    EXPECT_EQ(Resources::Load("fonts/a"), "font");
}

TEST_F(ResourcesTest, AMissingOrBrokenPackageGivesNothing) {
    Platform::SetInAppPath((root / "missing.apk").string());
    EXPECT_FALSE(Resources::Load("HotUpdate"));
    // The file starts with the signature of a zip entry but has no archive behind it, so opening
    // fails later than for a missing file.
    Put(root / "broken.apk", "PK\x03\x04 not really a zip");
    Platform::SetInAppPath((root / "broken.apk").string());
    EXPECT_FALSE(Resources::Load("HotUpdate"));
}

}  // namespace
}  // namespace rook::engine
