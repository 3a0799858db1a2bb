// Touch timelines: the text format, its refusals (each naming the line), and playing one on
// the engine clock into the gesture service.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/engine/time/Time.h"
#include "platform/gesture/TouchTimeline.h"
#include "testing/GestureTest.h"

namespace rook::gesture {
namespace {

using P = TouchPhase;

TEST(TouchTimelineFormat, ReadsLinesCommentsAndBlanks) {
    const auto t = TouchTimeline::Parse(
        "# a tap, then a drag\r\n"
        "\n"
        "0     0 began 540 960\r\n"
        "0.1\t0\tended 540 960   # up again\n"
        "  0.5 1 began 10.5 -3\n"
        "0.5 1 moved 1e2 20\n"
        "0.6 1 canceled 100 20");
    const auto& e = t.entries();
    ASSERT_EQ(e.size(), 5u);
    EXPECT_EQ(e[0].line, 3);
    EXPECT_EQ(e[1].phase, P::Ended);
    EXPECT_DOUBLE_EQ(e[1].time, 0.1);
    EXPECT_EQ(e[2].position, engine::Vector2(10.5f, -3));
    EXPECT_EQ(e[3].position, engine::Vector2(100, 20));
    EXPECT_EQ(e[4].phase, P::Canceled);
    EXPECT_EQ(e[4].fingerId, 1);
    EXPECT_EQ(e[4].line, 7);
}

TEST(TouchTimelineFormat, AnEmptyTextIsAnEmptyTimeline) {
    EXPECT_TRUE(TouchTimeline::Parse("").entries().empty());
    EXPECT_TRUE(TouchTimeline::Parse("# nothing\n\n").entries().empty());
}

struct BadCase {
    const char* name;
    std::string text;
    const char* error;  // the whole message starts with it
};

class BadTimelines : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadTimelines, AreRefusedNamingTheLine) {
    const auto& c = GetParam();
    try {
        TouchTimeline::Parse(c.text, "taps.txt");
        FAIL() << "accepted";
    } catch (const TouchTimelineError& e) {
        EXPECT_EQ(std::string(e.what()).rfind(c.error, 0), 0u) << e.what();
    }
}

const std::string kDown = "0 0 began 1 1\n";

INSTANTIATE_TEST_SUITE_P(
    Touch, BadTimelines,
    ::testing::Values(
        BadCase{"TooFewFields", "0 0 began 1\n", "taps.txt:1: expected 5 fields (seconds finger phase x y), found 4"},
        BadCase{"TooManyFields", "0 0 began 1 2 3\n", "taps.txt:1: expected 5 fields"},
        BadCase{"BadTime", "# x\nsoon 0 began 1 1\n", "taps.txt:2: bad time \"soon\""},
        BadCase{"NegativeTime", "-1 0 began 1 1\n", "taps.txt:1: bad time \"-1\""},
        BadCase{"InfiniteTime", "inf 0 began 1 1\n", "taps.txt:1: bad time"},
        BadCase{"TimeGoesBack", "1 0 began 1 1\n0.5 0 ended 1 1\n", "taps.txt:2: time \"0.5\" goes back"},
        BadCase{"FingerNotANumber", "0 one began 1 1\n", "taps.txt:1: bad finger \"one\": 0 to 31"},
        BadCase{"FingerTooHigh", "0 32 began 1 1\n", "taps.txt:1: bad finger \"32\""},
        BadCase{"FingerWithTail", "0 1x began 1 1\n", "taps.txt:1: bad finger \"1x\""},
        BadCase{"BadPhase", "0 0 pressed 1 1\n", "taps.txt:1: bad phase \"pressed\": began, moved, ended or canceled"},
        BadCase{"StationaryIsNoEvent", "0 0 stationary 1 1\n", "taps.txt:1: bad phase"},
        BadCase{"BadX", "0 0 began left 1\n", "taps.txt:1: bad x \"left\""},
        BadCase{"HugeY", "0 0 began 1 1e9\n", "taps.txt:1: bad y \"1e9\""},
        BadCase{"NaNY", "0 0 began 1 nan\n", "taps.txt:1: bad y"},
        BadCase{"MoveWithoutDown", "0 0 moved 1 1\n", "taps.txt:1: finger 0 moved without being down"},
        BadCase{"UpWithoutDown", kDown + "0 0 ended 1 1\n0 0 ended 1 1\n", "taps.txt:3: finger 0 ended without being down"},
        BadCase{"DownTwice", kDown + "0.1 0 began 1 1\n", "taps.txt:2: finger 0 began while already down"},
        BadCase{"LongLine", kDown + std::string(1100, ' ') + "\n", "taps.txt:2: line longer than 1024 characters"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TouchTimelineFormat, TooManyTouchesAreRefused) {
    std::string text;
    for (std::size_t i = 0; i < TouchTimeline::kMaxEntries / 2 + 1; ++i) text += "0 0 began 1 1\n0 0 ended 1 1\n";
    try {
        TouchTimeline::Parse(text, "many");
        FAIL() << "accepted";
    } catch (const TouchTimelineError& e) {
        EXPECT_EQ(std::string(e.what()), "many:100001: more than 100000 touches");
    }
}

TEST(TouchTimelineFormat, LoadReadsAFileAndNamesItInErrors) {
    const auto dir = std::filesystem::temp_directory_path() / ("rook-touches-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto good = (dir / "good.txt").string();
    const auto bad = (dir / "bad.txt").string();
    std::ofstream(good) << "0 0 began 1 2\n";
    std::ofstream(bad) << "0 0 began 1 2\nnope\n";
    EXPECT_EQ(TouchTimeline::Load(good).entries().size(), 1u);
    EXPECT_THROW(
        {
            try {
                TouchTimeline::Load(bad);
            } catch (const TouchTimelineError& e) {
                EXPECT_EQ(std::string(e.what()).rfind(bad + ":2: expected 5 fields", 0), 0u) << e.what();
                throw;
            }
        },
        TouchTimelineError);
    EXPECT_THROW(TouchTimeline::Load((dir / "missing.txt").string()), TouchTimelineError);
    std::filesystem::remove_all(dir);
}

class TouchTimelinePlay : public GestureTest {};

TEST_F(TouchTimelinePlay, PlaysOnTheEngineClockIntoTheService) {
    TouchTimelinePlayer player(TouchTimeline::Parse(
        "0.5 0 began 100 100\n"
        "0.6 0 ended 100 100\n"
        "1.0 0 began 200 200\n"
        "1.1 0 moved 220 200\n"
        "1.2 0 ended 220 200\n"));
    player.Tick();  // not started: nothing
    engine::Engine::Frame();
    EXPECT_TRUE(records.empty());
    player.Start();
    const double origin = engine::Time::realtimeSinceStartupAsDouble();
    double tapAt = -1;
    service->On(GestureType::TouchStart).Add([&](const Gesture&) {
        if (tapAt < 0) tapAt = engine::Time::realtimeSinceStartupAsDouble() - origin;
    });
    for (int i = 0; i < 60 && !player.finished(); ++i) {
        player.Tick();
        engine::Engine::Frame();
    }
    engine::Engine::Frame();
    engine::Engine::Frame();
    EXPECT_TRUE(player.finished());
    EXPECT_EQ(player.played(), 5u);
    // Injected by the first tick at or after 0.5 s, applied in the frame after it.
    EXPECT_NEAR(tapAt, 0.5 + kFrame, 1e-6);
    EXPECT_EQ(Kinds(), Names({"TouchStart", "TouchUp", "SimpleTap", "TouchStart", "DragStart", "TouchUp", "DragEnd"}));
}

}  // namespace
}  // namespace rook::gesture
