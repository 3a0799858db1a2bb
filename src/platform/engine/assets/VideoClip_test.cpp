/*
 * Checks how clips are read from JSON text and from a bundle, and what they show at given times.
 * Good descriptions are compared field by field, broken ones must give null and log an error, and
 * bad frame entries must only warn. Clips are built through FromJson or a bundle here, so Create's
 * limits are tested by way of the parser.
 */
#include "platform/engine/assets/VideoClip.h"

#include <gtest/gtest.h>

#include "platform/engine/assets/AssetBundle.h"
#include "testing/BundleTest.h"
#include "testing/EngineTest.h"

namespace rook::engine {
namespace {

class VideoClipTest : public EngineTest {};

TEST_F(VideoClipTest, ADescriptionGivesLengthSizeAndAColourASecond) {
    auto clip = VideoClip::FromJson(
        R"({"length": 2.5, "width": 750, "height": 1334, "frames": ["#ff0000", null, "#00ff0080", "#0000ff"]})",
        "intro");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name(), "intro");
    EXPECT_DOUBLE_EQ(clip->length(), 2.5);
    EXPECT_EQ(clip->width(), 750);
    EXPECT_EQ(clip->height(), 1334);
    struct Case {
        double time;
        std::optional<Color> color;
    };
    // The length 2.5 rounds up to three seconds: red, no colour, half-transparent green. The blue
    // fourth entry must never appear, and a negative time shows the first second.
    const Case cases[] = {
        {0, Color{1, 0, 0, 1}},  {0.99, Color{1, 0, 0, 1}}, {1, std::nullopt}, {2.2, Color{0, 1, 0, 128 / 255.0f}},
        {2.5, Color{0, 1, 0, 128 / 255.0f}},  // the end shows the last second; the fourth entry is past it
        {-1, Color{1, 0, 0, 1}},
    };
    for (const Case& c : cases) EXPECT_EQ(clip->ColorAt(c.time), c.color) << c.time;
    auto bare = VideoClip::FromJson(R"({"length": 1, "width": 2, "height": 2})", "bare");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->ColorAt(0), std::nullopt) << "no frames: the test pattern";
}

TEST_F(VideoClipTest, ABrokenDescriptionIsRefusedWithAnError) {
    // Besides text that is not a JSON object, the cases cover a missing or quoted length, lengths
    // at or below 0 and above the cap, and sides of 0, 20000 or absent.
    const char* broken[] = {
        "not json", "[1]", R"({"width": 2, "height": 2})", R"({"length": "2", "width": 2, "height": 2})",
        R"({"length": 0, "width": 2, "height": 2})", R"({"length": -1, "width": 2, "height": 2})",
        R"({"length": 1e9, "width": 2, "height": 2})", R"({"length": 1, "width": 0, "height": 2})",
        R"({"length": 1, "width": 2, "height": 20000})", R"({"length": 1})",
    };
    for (const char* text : broken) {
        EXPECT_FALSE(VideoClip::FromJson(text, "bad")) << text;
    }
    EXPECT_GE(CountLogged(LogType::Error, "VideoClip 'bad'"), 8);
    // One byte past the cap. The spaces are not valid JSON either, so the message checked next
    // shows that the size was what refused it.
    EXPECT_FALSE(VideoClip::FromJson(std::string(VideoClip::kMaxBytes + 1, ' '), "huge"));
    EXPECT_EQ(CountLogged(LogType::Error, "more than"), 1);
}

TEST_F(VideoClipTest, ABadFrameEntryShowsTheTestPatternWithAWarning) {
    // "red" has no '#' and 7 is not a string. The green after them must still belong to second 2.
    auto clip = VideoClip::FromJson(R"({"length": 3, "width": 2, "height": 2, "frames": ["red", 7, "#00ff00"]})", "c");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->ColorAt(0), std::nullopt);
    EXPECT_EQ(clip->ColorAt(1), std::nullopt);
    EXPECT_EQ(clip->ColorAt(2), (Color{0, 1, 0, 1}));
    EXPECT_EQ(CountLogged(LogType::Warning, "frames["), 2);
}

TEST_F(VideoClipTest, ABundleHoldsClipsAsVideoEntries) {
    auto bundle = ZipWriter()
                      .Add("video/intro.video", R"({"length": 4, "width": 8, "height": 6})")
                      .Add("video/broken.video", "{")
                      .Load();
    // The broken entry does not stop the bundle from loading; it only fails when asked for, below.
    ASSERT_TRUE(bundle);
    auto clip = std::dynamic_pointer_cast<VideoClip>(bundle->LoadAsset("intro", "VideoClip"));
    ASSERT_TRUE(clip);
    EXPECT_DOUBLE_EQ(clip->length(), 4);
    EXPECT_EQ(clip->width(), 8);
    EXPECT_FALSE(bundle->LoadAsset("broken", "VideoClip"));
    bundle->Unload(true);
}

}  // namespace
}  // namespace rook::engine
