/*
 * Tests the asset bridge against real packages built in a temporary folder: a zip archive, an
 * unpacked package and a bare content folder. The fixture writes the same content in each form and
 * points the engine's in-app path at it, and the tests then go through the static bridge calls.
 * The bridge's package outlives a single test, so the fixture gives each test a fresh path and
 * puts the old in-app path back afterwards.
 */
#include "platform/android/AssetBridge.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "platform/engine/device/Platform.h"

namespace rook::android {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using engine::Platform;

// The length is given because the text starts and ends with a NUL: three bytes, "zip" and one more
// make 7. A read that stopped at a NUL or changed bytes would not compare equal.
const std::string kBinary("\x00\x01\xFFzip\x00", 7);

class AssetBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedInApp = Platform::InAppPath();
        // A folder of its own for each test: the bridge keeps a package open for as long as
        // the in-app path names it, so a package of an earlier test at the same path would
        // be answered from.
        static int tests = 0;
        // The process id keeps test processes that run side by side apart, and the counter does so
        // for tests within one process.
        root = fs::temp_directory_path() /
               ("rook-assets-" + std::to_string(::getpid()) + "-" + std::to_string(++tests));
        fs::remove_all(root);
        fs::create_directories(root);
        // Where an escaping path would land, for every package form below.
        Put(root / "secret", "outside");
        // From unpacked/assets, "../secret" would resolve to this file; from the bare folder it
        // would resolve to the one above. Both exist, so a path that got out would find something
        // and fail the test.
        Put(root / "unpacked" / "secret", "outside the assets");
    }
    void TearDown() override {
        Platform::SetInAppPath(savedInApp);
        fs::remove_all(root);
    }

    // Creates missing parent folders and replaces a file that is already there, which the damage
    // tests use to overwrite a package in place.
    static void Put(const fs::path& path, std::string_view bytes) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    // A zip archive of `entries` (name -> bytes; a name ending in "/" is a folder entry),
    // stored uncompressed so that a test can find and damage the bytes.
    static void Zip(const fs::path& path, const std::map<std::string, std::string>& entries) {
        // The ASSERT macros in this helper return from the helper only, so a caller carries on
        // after a failure here.
        int code = 0;
        zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        ASSERT_NE(za, nullptr);
        for (const auto& [name, bytes] : entries) {
            if (name.back() == '/') {
                ASSERT_GE(zip_dir_add(za, name.c_str(), 0), 0);
                continue;
            }
            // The source does not copy the bytes (last argument 0). They are read in zip_close, so
            // they must live until then; `entries` belongs to the caller and does.
            zip_source_t* src = zip_source_buffer(za, bytes.data(), bytes.size(), 0);
            const zip_int64_t idx = zip_file_add(za, name.c_str(), src, 0);
            ASSERT_GE(idx, 0);
            zip_set_file_compression(za, static_cast<zip_uint64_t>(idx), ZIP_CM_STORE, 0);
        }
        // Closing is what writes the archive to disk.
        ASSERT_EQ(zip_close(za), 0);
    }

    // The last two entries lie outside "assets/" and must never be found through the bridge.
    std::map<std::string, std::string> Entries() const {
        return {{"assets/", ""},
                {"assets/version.txt", "1.2.3\n"},
                {"assets/Bundles/", ""},
                {"assets/Bundles/Android/ui.bundle", kBinary},
                {"Resources/fonts.txt", "not an asset"},
                {"secret", "outside the assets"}};
    }

    // The same content in each form the bridge reads.
    std::string MakePackage(const std::string& form) {
        // The zip form takes the entries as they are, folder entries and outsiders included. The
        // folder forms write only the files under "assets/", and their folders arise from the file
        // paths.
        if (form == "zip") {
            const fs::path apk = root / "app.apk";
            Zip(apk, Entries());
            return apk.string();
        }
        const fs::path folder = root / (form == "unpacked" ? "unpacked" : "bare");
        const fs::path assets = form == "unpacked" ? folder / "assets" : folder;
        for (const auto& [name, bytes] : Entries()) {
            if (name.back() == '/' || !name.starts_with("assets/")) continue;
            // Drops the 7 characters of "assets/", so "assets/version.txt" is written as
            // "version.txt" below the form's own assets folder.
            Put(assets / name.substr(7), bytes);
        }
        // Gives the unpacked form a real file beside its assets folder, so that the lookup of
        // "Resources/fonts.txt" is refused by place and not just for want of a file.
        if (form == "unpacked") Put(folder / "Resources" / "fonts.txt", "not an asset");
        return folder.string();
    }

    fs::path root;

private:
    std::string savedInApp;
};

// Runs each TEST_P once per package form, with the form's name as the parameter.
class AssetBridgeForms : public AssetBridgeTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(AssetBridgeForms, AnswersTheAssetsFolderOnly) {
    Platform::SetInAppPath(MakePackage(GetParam()));
    EXPECT_TRUE(AssetBridge::isAssetExists("version.txt"));
    EXPECT_TRUE(AssetBridge::isAssetExists("Bundles/Android/ui.bundle"));
    EXPECT_EQ(AssetBridge::getAssetBytes("Bundles/Android/ui.bundle"), kBinary);
    EXPECT_EQ(AssetBridge::getAssetString("version.txt"), "1.2.3\n");

    // The NUL case needs its length spelled out: 11 characters, the NUL and 9 more make 21. Cut
    // off at the NUL it would name version.txt, which exists, so the case fails if the path is
    // ever shortened that way.
    struct {
        std::string path;
        const char* why;
    } absent[] = {
        {"missing.txt", "no such asset"},
        {"VERSION.TXT", "paths are case-sensitive"},
        {"Bundles", "a folder"},
        {"Bundles/", "a folder entry"},
        {"", "the assets folder itself"},
        {"Resources/fonts.txt", "beside assets/, not in it"},
        {"../secret", "a parent segment"},
        {"Bundles/../../secret", "a parent segment further in"},
        {"..\\secret", "a parent segment with a backslash"},
        {(root / "secret").string(), "an absolute path"},
        {std::string("version.txt\0../secret", 21), "a NUL byte"},
    };
    for (const auto& c : absent) {
        EXPECT_FALSE(AssetBridge::isAssetExists(c.path)) << c.why;
        EXPECT_EQ(AssetBridge::getAssetBytes(c.path), std::nullopt) << c.why;
    }
}

INSTANTIATE_TEST_SUITE_P(Package, AssetBridgeForms, ::testing::Values("zip", "unpacked", "bare"));

TEST_F(AssetBridgeTest, FolderFormsAreTold) {
    const std::pair<std::string, std::string> forms[] = {
        {"zip", "zip archive"}, {"unpacked", "unpacked package folder"}, {"bare", "content folder"}};
    for (const auto& [form, kind] : forms) {
        // Each form lies at a different path, which is what makes the bridge open a new package on
        // every round.
        Platform::SetInAppPath(MakePackage(form));
        EXPECT_EQ(AssetBridge::Package().Kind(), kind);
    }
}

TEST_F(AssetBridgeTest, PackageStaysOpenUntilTheInAppPathChanges) {
    const std::string apk = MakePackage("zip");
    Platform::SetInAppPath(apk);
    // This call has to come before the file is removed, as it is the one that opens the archive.
    ASSERT_TRUE(AssetBridge::isAssetExists("version.txt"));
    // The open archive keeps its bytes although the file is gone.
    fs::remove(apk);
    EXPECT_EQ(AssetBridge::getAssetString("version.txt"), "1.2.3\n");

    Platform::SetInAppPath(MakePackage("bare"));
    // Written after the path is set but before the next bridge call. Only the bare folder has this
    // file, so finding it shows that the zip package was given up.
    Put(root / "bare" / "only-here.txt", "x");
    EXPECT_TRUE(AssetBridge::isAssetExists("only-here.txt"));
}

TEST_F(AssetBridgeTest, UnopenablePackageIsNamedAndRetried) {
    const fs::path apk = root / "broken.apk";
    struct {
        std::function<void()> make;
        const char* says;
    } cases[] = {
        {[] {}, "app package not found: "},
        {[&] { Put(apk, "this is not a zip archive, only text that is long enough"); }, "is not readable as a zip archive"},
    };
    // The path is set once and stays the same through all the cases. Every new attempt therefore
    // comes from the bridge holding no package after a failure, not from a path change.
    Platform::SetInAppPath(apk.string());
    for (const auto& c : cases) {
        c.make();
        try {
            AssetBridge::isAssetExists("version.txt");
            ADD_FAILURE() << c.says;
        } catch (const AppPackageError& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.says));
            EXPECT_THAT(e.what(), HasSubstr(apk.string()));
        }
    }
    // Once the package is sound the next call opens it.
    Zip(apk, Entries());
    // Zip has truncated the text file and written a proper archive under the same name.
    EXPECT_TRUE(AssetBridge::isAssetExists("version.txt"));
}

TEST_F(AssetBridgeTest, DamagedEntryRaisesNamingIt) {
    const fs::path apk = root / "app.apk";
    const std::string payload = "payload that the test damages in place";
    Zip(apk, {{"assets/data.bin", payload}, {"assets/good.txt", "fine"}});
    std::string bytes;
    {
        std::ifstream in(apk, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        bytes = s.str();
    }
    const size_t at = bytes.find(payload);
    ASSERT_NE(at, std::string::npos);
    // Flips one bit of the fourth payload byte, turning "l" into "L". The length stays the same,
    // so the read gets through all the bytes and fails only at the final probe.
    bytes[at + 3] ^= 0x20;  // the CRC no longer matches
    Put(apk, bytes);
    Platform::SetInAppPath(apk.string());

    // Existence is answered by locating the name, without reading the data, so the damage does not
    // show yet.
    EXPECT_TRUE(AssetBridge::isAssetExists("data.bin"));
    try {
        AssetBridge::getAssetBytes("data.bin");
        ADD_FAILURE() << "a damaged entry was read";
    } catch (const AppPackageError& e) {
        EXPECT_THAT(e.what(), HasSubstr("assets/data.bin"));
        EXPECT_THAT(e.what(), HasSubstr(apk.string()));
    }
    // The failed read closed its entry and left the archive open, so other entries can still be
    // read.
    EXPECT_EQ(AssetBridge::getAssetString("good.txt"), "fine");
}

}  // namespace
}  // namespace rook::android
