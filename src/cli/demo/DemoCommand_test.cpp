// `rook demo` as a user runs it: twice on one work folder, the first run updates and the
// second does not; the first also saves its pictures and hears of a version published while
// it runs.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/engine/assets/ImageCodec.h"
#include "testing/RookProcess.h"

namespace rook::cli {
namespace {

using ::testing::HasSubstr;
using testing::Rook;

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A picture of the screen that decodes and shows something: not one flat colour.
void ExpectAPicture(const std::filesystem::path& path) {
    SCOPED_TRACE(path.string());
    ASSERT_TRUE(std::filesystem::exists(path));
    std::string error;
    auto image = engine::ImageCodec::Decode(ReadFile(path), error);
    ASSERT_TRUE(image) << error;
    ASSERT_FALSE(image->pixels.empty());
    const auto first = image->pixels.front();
    std::size_t differ = 0;
    for (const auto& p : image->pixels) differ += p == first ? 0 : 1;
    EXPECT_GT(differ, image->pixels.size() / 100) << "more than one percent of the pixels differ from the first";
}

TEST(RookDemo, UpdatesToTheNewContentThenTakesTheNoUpdateRoad) {
    namespace fs = std::filesystem;
    const fs::path work = fs::temp_directory_path() / ("rook-demo-test-" + std::to_string(::getpid()));
    fs::remove_all(work);

    const fs::path pictures = work / "pictures";
    const auto first = Rook("demo --work " + work.string() + " --seconds 60 --pictures " + pictures.string());
    ASSERT_EQ(first.code, 0) << first.output;
    EXPECT_THAT(first.output, HasSubstr("pictures          " + (pictures / "hotupdate.png").string()));
    ExpectAPicture(pictures / "hotupdate.png");
    ExpectAPicture(pictures / "game.png");
    EXPECT_THAT(first.output, HasSubstr("road              HotUpdate, then restart"));
    EXPECT_THAT(first.output, HasSubstr("content after     1.0.1"));
    EXPECT_THAT(first.output, HasSubstr("demo: content 1.0.1"));
    EXPECT_THAT(first.output, HasSubstr("demo: done"));
    // 1.0.2 is published while 1.0.1 runs; the running client asks the gate again and hears of it.
    EXPECT_THAT(first.output, HasSubstr("demo: new version 1.0.2 available (running 1.0.1)"));
    EXPECT_THAT(first.output, HasSubstr("published later   1.0.2, and the running client heard of it from the gate"));
    EXPECT_THAT(first.output, ::testing::ContainsRegex("downloaded +[1-9][0-9]* files"));

    const auto second = Rook("demo --work " + work.string() + " --seconds 60");
    ASSERT_EQ(second.code, 0) << second.output;
    EXPECT_THAT(second.output, HasSubstr("road              NoUpdate"));
    EXPECT_THAT(second.output, HasSubstr("downloaded        0 files"));
    EXPECT_THAT(second.output, HasSubstr("demo: done"));
    fs::remove_all(work);
}

// A remembered port that another process holds now: the demo moves to new ports and still
// updates, instead of failing to start its servers.
TEST(RookDemo, RunsAgainWhenItsRememberedPortIsTaken) {
    namespace fs = std::filesystem;
    const fs::path work = fs::temp_directory_path() / ("rook-demo-ports-" + std::to_string(::getpid()));
    fs::remove_all(work);
    const auto first = Rook("demo --work " + work.string() + " --seconds 60");
    ASSERT_EQ(first.code, 0) << first.output;
    int gate = 0, content = 0;
    std::ifstream(work / "ports.txt") >> gate >> content;
    ASSERT_GT(gate, 0);

    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    // The first run's connections may still hold the port in TIME-WAIT; a listener may bind
    // over those, and holds the port against the second run all the same.
    const int on = 1;
    ASSERT_EQ(setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on), 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(gate));
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(listen(fd, 1), 0);
    const auto second = Rook("demo --work " + work.string() + " --seconds 60");
    close(fd);
    EXPECT_EQ(second.code, 0) << second.output;
    EXPECT_THAT(second.output, HasSubstr("is in use; picking new ports"));
    EXPECT_THAT(second.output, HasSubstr("content after     1.0.1"));
    int newGate = 0;
    std::ifstream(work / "ports.txt") >> newGate;
    EXPECT_NE(newGate, gate);
    fs::remove_all(work);
}

}  // namespace
}  // namespace rook::cli
