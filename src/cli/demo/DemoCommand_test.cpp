// `rook demo` as a user runs it: twice on one work folder, the first run updates and the
// second does not.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "testing/RookProcess.h"

namespace rook::cli {
namespace {

using ::testing::HasSubstr;
using testing::Rook;

TEST(RookDemo, UpdatesToTheNewContentThenTakesTheNoUpdateRoad) {
    namespace fs = std::filesystem;
    const fs::path work = fs::temp_directory_path() / ("rook-demo-test-" + std::to_string(::getpid()));
    fs::remove_all(work);

    const auto first = Rook("demo --work " + work.string() + " --seconds 60");
    ASSERT_EQ(first.code, 0) << first.output;
    EXPECT_THAT(first.output, HasSubstr("road              HotUpdate, then restart"));
    EXPECT_THAT(first.output, HasSubstr("content after     1.0.1"));
    EXPECT_THAT(first.output, HasSubstr("demo: content 1.0.1"));
    EXPECT_THAT(first.output, HasSubstr("demo: done"));
    EXPECT_THAT(first.output, ::testing::ContainsRegex("downloaded +[1-9][0-9]* files"));

    const auto second = Rook("demo --work " + work.string() + " --seconds 60");
    ASSERT_EQ(second.code, 0) << second.output;
    EXPECT_THAT(second.output, HasSubstr("road              NoUpdate"));
    EXPECT_THAT(second.output, HasSubstr("downloaded        0 files"));
    EXPECT_THAT(second.output, HasSubstr("demo: done"));
    fs::remove_all(work);
}

}  // namespace
}  // namespace rook::cli
