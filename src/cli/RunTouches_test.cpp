// `rook run --touches FILE`: the timeline is read before anything runs and played on the
// engine clock.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "testing/RookProcess.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using rook::cli::testing::Rook;
using Result = rook::cli::testing::RookResult;

class RookRunTouches : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("rook-run-touches-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        args = " --app " + std::string(ROOK_SOURCE_DIR) + "/examples/app --doc " + (dir / "doc").string();
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Write(const std::string& name, const std::string& text) {
        const auto path = (dir / name).string();
        std::ofstream(path) << text;
        return path;
    }
    fs::path dir;
    std::string args;
};

TEST_F(RookRunTouches, PlaysTheTimelineUpToTheEndOfTheRun) {
    // At 35 frames a second, 1 s of the 2 s timeline plays: the tap, not the late drag.
    const auto file = Write("taps.txt",
                            "# a tap, then a drag too late for the run\n"
                            "0.2 0 began 540 960\n"
                            "0.3 0 ended 540 960\n"
                            "2.0 0 began 100 100\n");
    Result r = Rook("run --fast --seconds 1 --touches " + file + args);
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_THAT(r.output, HasSubstr("rook run: playing touches from " + file));
    EXPECT_THAT(r.output, HasSubstr("rook run: played 2 touches from " + file));
}

TEST_F(RookRunTouches, ABadTimelineStopsTheRunNamingTheLine) {
    const auto file = Write("bad.txt", "0 0 began 1 1\n0.1 0 pressed 1 1\n");
    Result r = Rook("run --fast --frames 3 --touches " + file + args);
    EXPECT_NE(r.code, 0);
    EXPECT_THAT(r.output, HasSubstr("--touches: " + file + ":2: bad phase \"pressed\""));
    EXPECT_THAT(r.output, Not(HasSubstr("stopped after")));
    Result missing = Rook("run --fast --frames 3 --touches " + (dir / "none.txt").string() + args);
    EXPECT_NE(missing.code, 0);
    EXPECT_THAT(missing.output, HasSubstr("cannot read touch timeline"));
}

}  // namespace
