/*
 * Runs the resets of the recorded update on prepared files and reads the document root back. The
 * fixture supplies a package version before each test, so a test adds only the downloaded state it
 * needs, or takes the package version away.
 */
#include <gtest/gtest.h>

#include "testing/ContentTest.h"
#include "resources/KResourceModule.h"
#include "update/GameVersion.h"

namespace rook {
namespace {

namespace fs = std::filesystem;
using testing::ContentTest;
using testing::RootKind;

class GameVersionClean : public ContentTest {
protected:
    void SetUp() override {
        ContentTest::SetUp();
        // The padding makes the two records distinguishable: the trimmed "1.2.3" goes to one, the
        // untouched text to the other.
        InApp("version.txt", " 1.2.3\r\n");
        UseRoot(RootKind::AndroidBare);
        KResourceModule::Instance(false);
    }
};

TEST_F(GameVersionClean, StatusResetRecordsThePackageVersionAndDropsTheList) {
    Doc("version.txt", "1.9.0");
    Doc("Bundles/Android/version_list", "old list");
    Doc("Bundles/Android/ui/kept", "bundle");
    GameVersion::CleanHotUpdateStatus();
    EXPECT_EQ(Read(doc / "transfered_version.txt"), "1.2.3");
    EXPECT_EQ(Read(doc / "version.txt"), " 1.2.3\r\n");
    EXPECT_FALSE(fs::exists(doc / "Bundles/Android/version_list"));
    EXPECT_TRUE(fs::exists(doc / "Bundles/Android/ui/kept"));
    // Again, with nothing left to delete.
    EXPECT_NO_THROW(GameVersion::CleanHotUpdateStatus());
}

TEST_F(GameVersionClean, AMissingPackageVersionIsABrokenInstallation) {
    fs::remove(content / "version.txt");
    // The version is read before anything is written, which is why no transfer record may exist
    // after the exception.
    EXPECT_THROW(GameVersion::setTransferVersion(), FileError);
    EXPECT_FALSE(fs::exists(doc / "transfered_version.txt"));
}

}  // namespace
}  // namespace rook
