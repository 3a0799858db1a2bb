// `rook run --audio-out FILE`: the mix is written as a complete WAV file when the run ends, the
// same bytes for the same run on the virtual clock; a file that cannot be made stops the run before it starts.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "testing/AudioTest.h"
#include "testing/RookProcess.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using rook::cli::testing::Rook;

class RookRunAudioOut : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("rook-run-audio-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    rook::cli::testing::RookResult Run(const fs::path& out, const std::string& doc) {
        return Rook("run --fast --frames 40 --app " + std::string(ROOK_SOURCE_DIR) + "/examples/app --doc " +
                    (dir / doc).string() + " --audio-out " + out.string());
    }
    fs::path dir;
};

TEST_F(RookRunAudioOut, WritesTheWholeRunAndTheSameBytesEveryTime) {
    const auto first = Run(dir / "out" / "a.wav", "doc-a");
    ASSERT_EQ(first.code, 0) << first.output;
    EXPECT_THAT(first.output, HasSubstr("of audio to " + (dir / "out" / "a.wav").string()));
    EXPECT_FALSE(fs::exists(dir / "out" / "a.wav.part"));
    const std::string bytes = rook::testing::ReadFileBytes(dir / "out" / "a.wav");
    const auto pcm = rook::testing::ReadWav(bytes);
    EXPECT_EQ(pcm.channels, 2);
    EXPECT_EQ(pcm.frequency, 48000);
    // 40 frames of 1/30 s or 1/35 s (the launcher sets 35 a second as it wakes).
    EXPECT_GE(pcm.seconds(), 40.0 / 35 - 1e-3);
    EXPECT_LE(pcm.seconds(), 40.0 / 30 + 1e-3);

    const auto second = Run(dir / "b.wav", "doc-b");
    ASSERT_EQ(second.code, 0) << second.output;
    EXPECT_EQ(rook::testing::ReadFileBytes(dir / "b.wav"), bytes);
}

TEST_F(RookRunAudioOut, AFileThatCannotBeMadeStopsTheRunBeforeItStarts) {
    rook::testing::WriteFileBytes(dir / "plain", "x");
    const auto r = Run(dir / "plain" / "mix.wav", "doc");
    EXPECT_NE(r.code, 0) << r.output;
    EXPECT_THAT(r.output, HasSubstr("--audio-out: cannot create"));
    EXPECT_THAT(r.output, ::testing::Not(HasSubstr("stopped after")));
}

}  // namespace
