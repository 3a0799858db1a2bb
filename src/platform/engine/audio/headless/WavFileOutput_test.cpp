#include "platform/engine/audio/headless/WavFileOutput.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "testing/AudioTest.h"

namespace rook::engine {
namespace {

namespace fs = std::filesystem;

class WavFileOutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("rook-wavout-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(WavFileOutputTest, WritesACompleteFileOnlyWhenClosed) {
    const std::string path = (dir_ / "sub" / "mix.wav").string();
    std::string error;
    auto out = WavFileOutput::Open(path, error);
    ASSERT_TRUE(out) << error;
    // Values past full scale are clipped, not wrapped.
    out->Write(std::vector<float>{0.5f, -0.5f, 1.5f, -3.0f});
    out->Write(std::vector<float>{0.0f, 0.25f});
    EXPECT_FALSE(fs::exists(path));
    ASSERT_TRUE(out->Close(error)) << error;
    EXPECT_FALSE(fs::exists(path + ".part"));
    const std::string bytes = testing::ReadFileBytes(path);
    ASSERT_EQ(bytes.size(), 44u + 12u);
    const PcmData pcm = testing::ReadWav(bytes);
    EXPECT_EQ(pcm.channels, 2);
    EXPECT_EQ(pcm.frequency, 48000);
    ASSERT_EQ(pcm.frames(), 3);
    const float expected[] = {0.5f, -0.5f, 1.0f, -1.0f, 0.0f, 0.25f};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(pcm.samples[i], expected[i], 1e-4) << i;
    EXPECT_FALSE(out->Close(error));
}

TEST_F(WavFileOutputTest, AnOutputNeverClosedLeavesNoFile) {
    const std::string path = (dir_ / "mix.wav").string();
    {
        std::string error;
        auto out = WavFileOutput::Open(path, error);
        ASSERT_TRUE(out) << error;
        out->Write(std::vector<float>(100, 0.1f));
    }
    EXPECT_FALSE(fs::exists(path));
    EXPECT_FALSE(fs::exists(path + ".part"));
}

TEST_F(WavFileOutputTest, AnUnwritablePathIsAClearError) {
    fs::create_directories(dir_);
    testing::WriteFileBytes(dir_ / "file", "x");
    std::string error;
    EXPECT_EQ(WavFileOutput::Open((dir_ / "file" / "mix.wav").string(), error), nullptr);
    EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
}

}  // namespace
}  // namespace rook::engine
