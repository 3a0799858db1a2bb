// `rook run --screenshot FILE [--at SECONDS]`: pictures of the screen at game times or at the
// end of the run, PNG or JPEG by the file's name; bad requests stop the run before it starts.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/engine/assets/ImageCodec.h"
#include "testing/AudioTest.h"
#include "testing/RookProcess.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using rook::cli::testing::Rook;

class RookRunScreenshot : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("rook-run-shot-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    rook::cli::testing::RookResult Run(const std::string& shots) {
        return Rook("run --fast --seconds 1 --app " + std::string(ROOK_SOURCE_DIR) + "/examples/app --doc " +
                    (dir / "doc").string() + " " + shots);
    }
    fs::path dir;
};

TEST_F(RookRunScreenshot, WritesEachPictureAtItsTimeOrAtTheEnd) {
    const fs::path early = dir / "early.png", late = dir / "late.jpg";
    const auto r = Run("--screenshot " + early.string() + " --at 0.5 --screenshot " + late.string());
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_THAT(r.output, HasSubstr("wrote screenshot " + early.string() + " (1080x1920) at 0.5"));
    EXPECT_THAT(r.output, HasSubstr("wrote screenshot " + late.string() + " (1080x1920) at 1.0"));
    struct Case {
        fs::path file;
        const char* magic;
    };
    for (const Case& c : {Case{early, "\x89PNG"}, Case{late, "\xff\xd8\xff"}}) {
        SCOPED_TRACE(c.file.string());
        const std::string bytes = rook::testing::ReadFileBytes(c.file);
        EXPECT_EQ(bytes.rfind(c.magic, 0), 0u);
        std::string error;
        auto image = rook::engine::ImageCodec::Decode(bytes, error);
        ASSERT_TRUE(image) << error;
        EXPECT_EQ(image->width, 1080);
        EXPECT_EQ(image->height, 1920);
    }
}

TEST_F(RookRunScreenshot, BadRequestsStopTheRunBeforeItStarts) {
    struct Case {
        std::string args;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"--screenshot " + (dir / "a.png").string() + " --at 1 --at 2", "--at: 2 times for 1 --screenshot files"},
        {"--screenshot " + (dir / "a.png").string() + " --at -1", "is not a time in seconds"},
        {"--screenshot " + (dir / "none" / "a.png").string(), "does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const auto r = Run(c.args);
        EXPECT_NE(r.code, 0) << r.output;
        EXPECT_THAT(r.output, HasSubstr(c.message));
        EXPECT_THAT(r.output, ::testing::Not(HasSubstr("stopped after")));
    }
}

}  // namespace
