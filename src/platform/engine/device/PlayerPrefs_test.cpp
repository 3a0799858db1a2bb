#include "platform/engine/device/PlayerPrefs.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/engine/device/AtomicFile.h"
#include "platform/engine/device/Platform.h"

extern char** environ;

namespace rook::engine {
namespace {

namespace fs = std::filesystem;

class PlayerPrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("rook-prefs-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        Platform::SetDeviceDataPath(dir.string());
        PlayerPrefs::Reload();
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs this test binary again as a second process that only reads the settings.
    int RunReader(const std::string& key, const std::string& expected) {
        std::string filter = "--gtest_filter=PlayerPrefsReader.ReadsWhatAnotherProcessWrote";
        std::string self = fs::read_symlink("/proc/self/exe").string();
        setenv("ROOK_PREFS_DIR", dir.c_str(), 1);
        setenv("ROOK_PREFS_KEY", key.c_str(), 1);
        setenv("ROOK_PREFS_EXPECT", expected.c_str(), 1);
        char* argv[] = {self.data(), filter.data(), nullptr};
        pid_t pid;
        if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, environ) != 0) return -1;
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    fs::path dir;
};

TEST_F(PlayerPrefsTest, ValuesSurviveIntoAnotherProcess) {
    PlayerPrefs::SetString("country", "TW");
    PlayerPrefs::SetString("language", "中文");
    EXPECT_EQ(RunReader("language", "中文"), 0);
    EXPECT_EQ(RunReader("country", "TW"), 0);
    PlayerPrefs::DeleteKey("country");
    EXPECT_EQ(RunReader("country", "<absent>"), 0);
    PlayerPrefs::DeleteAll();
    EXPECT_EQ(RunReader("language", "<absent>"), 0);
}

TEST(PlayerPrefsReader, ReadsWhatAnotherProcessWrote) {
    const char* d = std::getenv("ROOK_PREFS_DIR");
    if (!d) GTEST_SKIP() << "run by PlayerPrefsTest as its second process";
    Platform::SetDeviceDataPath(d);
    std::string key = std::getenv("ROOK_PREFS_KEY");
    std::string expected = std::getenv("ROOK_PREFS_EXPECT");
    if (expected == "<absent>") {
        EXPECT_FALSE(PlayerPrefs::HasKey(key));
    } else {
        EXPECT_EQ(PlayerPrefs::GetString(key), expected);
    }
}

TEST_F(PlayerPrefsTest, MissingKeysGiveTheDefault) {
    EXPECT_EQ(PlayerPrefs::GetString("nope"), "");
    EXPECT_EQ(PlayerPrefs::GetString("nope", "fallback"), "fallback");
    EXPECT_FALSE(PlayerPrefs::HasKey("nope"));
}

TEST_F(PlayerPrefsTest, UnreadableFileIsSetAsideNotLost) {
    fs::create_directories(dir);
    std::ofstream(PlayerPrefs::FilePath()) << "{not json";
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetString("a", "d"), "d");
    PlayerPrefs::SetString("a", "1");
    std::ifstream aside(PlayerPrefs::FilePath() + ".bad");
    std::string kept((std::istreambuf_iterator<char>(aside)), {});
    EXPECT_EQ(kept, "{not json");
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetString("a"), "1");
}

TEST_F(PlayerPrefsTest, AValueThatIsNotUtf8IsStoredWithAReplacementCharacter) {
    PlayerPrefs::SetString("ok", "kept");
    PlayerPrefs::SetString("name", "a\xff\xfe" "b");
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetString("ok"), "kept");
    EXPECT_EQ(PlayerPrefs::GetString("name"), "a\xef\xbf\xbd\xef\xbf\xbd" "b");
}

TEST_F(PlayerPrefsTest, AtomicWriteLeavesNoTemporaryFiles) {
    AtomicFile::Write((dir / "sub" / "f.txt").string(), "one");
    AtomicFile::Write((dir / "sub" / "f.txt").string(), "two");
    std::ifstream in(dir / "sub" / "f.txt");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, "two");
    int files = 0;
    for (auto& e : fs::directory_iterator(dir / "sub")) files += e.is_regular_file();
    EXPECT_EQ(files, 1);
    EXPECT_THROW(AtomicFile::Write("/proc/rook-cannot-write/x", "x"), std::runtime_error);
}

}  // namespace
}  // namespace rook::engine
