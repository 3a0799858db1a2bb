/*
 * Takes pictures of a small window inside a real render loop and reads the files back. SetUp
 * points the persistent data path at a fresh temporary folder, loads a package from memory,
 * creates the window and adds the component under test. The tests then request a picture, run a
 * frame so that the coroutine can finish, and look at the file, the painting mode and the log.
 * TearDown restores the former path and deletes the folder.
 */
#include "lua/ui/UIScreenShot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "lua/ui/ScreenShotPath.h"
#include "platform/engine/assets/ImageCodec.h"
#include "platform/engine/device/Platform.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/render/PaintingMode.h"
#include "platform/ui/GComponent.h"
#include "platform/ui/UIPackage.h"
#include "resources/KResourceModule.h"
#include "testing/BundleTest.h"
#include "testing/RenderTest.h"

namespace rook {
namespace {

namespace fs = std::filesystem;

// The 2x2 red image is stretched over the left 20 of the window's 40 pixels and the right half
// stays empty, so a picture shows whether content and position are right.
constexpr const char* kPackage = R"({
  "id": "shot", "name": "Shots",
  "items": [
    {"id": "w1", "name": "Window", "type": "component", "width": 40, "height": 30, "children": [
      {"name": "pic", "type": "image", "src": "i1", "x": 0, "y": 0, "width": 20, "height": 30}
    ]},
    {"id": "i1", "name": "red", "type": "image", "file": "red.png", "width": 2, "height": 2}
  ]
})";

// A file that cannot be opened reads as an empty string.
std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class UIScreenShotTest : public render::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        saved = engine::Platform::PersistentDataPath();
        static int n = 0;
        // The process id separates test programs running at once, and the counter separates the
        // tests of one run.
        doc = fs::temp_directory_path() / ("rook-shot-" + std::to_string(::getpid()) + "-" + std::to_string(++n));
        fs::remove_all(doc);
        fs::create_directories(doc);
        engine::Platform::SetPersistentDataPath(doc.string());
        Serve("Shots", kPackage);
        Picture("red.png", engine::SolidPng(2, 2, {255, 0, 0, 255}));
        ASSERT_TRUE(ui::UIPackage::AddPackage("Shots"));
        window = ui::UIPackage::CreateObject("Shots", "Window");
        ASSERT_TRUE(window);
        shot = engine::GameObject::Create("shooter")->AddComponent<UIScreenShot>();
    }
    void TearDown() override {
        // The engine is torn down first, while the folder and the path it was given still exist.
        RenderTest::TearDown();
        engine::Platform::SetPersistentDataPath(saved);
        fs::remove_all(doc);
    }
    std::string saved;
    fs::path doc;
    std::shared_ptr<ui::GObject> window;
    std::shared_ptr<UIScreenShot> shot;
};

TEST(ScreenShotPath, IsThePlayerAndTheDateWithoutLeadingZerosOrSeparators) {
    struct Case {
        int role, year, month, day;
        const char* expected;
    };
    // Player 0 still contributes its digit and a negative id its sign, and two-digit months and
    // days go in whole: 0 on 1 October 2024 gives 02024101.jpg.
    for (const Case& c : {Case{7, 2024, 3, 9, "7202439.jpg"}, Case{12345, 2025, 12, 31, "1234520251231.jpg"},
                          Case{0, 2024, 10, 1, "02024101.jpg"}, Case{-3, 2024, 1, 20, "-32024120.jpg"}}) {
        EXPECT_EQ(uicapture::ScreenShotFileName(c.role, c.year, c.month, c.day), c.expected);
    }
}

TEST_F(UIScreenShotTest, APictureOfTheComponentIsWrittenAFrameLaterAsAJpegOfItsSize) {
    const std::string path = shot->ScreenShot(7, window);
    EXPECT_EQ(path, KResourceModule::DocumentPath() + uicapture::TodaysScreenShotFileName(7));
    // The request has only entered painting mode so far; the write waits for the next frame.
    EXPECT_FALSE(fs::exists(path)) << "not before the frame";
    EXPECT_TRUE(render::PaintingMode::IsPainting(*window));
    RunFrames(1);
    ASSERT_TRUE(fs::exists(path));
    EXPECT_FALSE(render::PaintingMode::IsPainting(*window)) << "painting mode is left";
    std::string error;
    auto image = engine::ImageCodec::Decode(Read(path), error);
    ASSERT_TRUE(image) << error;
    EXPECT_EQ(image->width, 40);
    EXPECT_EQ(image->height, 30);
    // Decoded rows run from the bottom up: 15 from the top is row 29 - 15 = 14, so x 5 is pixel 14
    // * 40 + 5 = 565.
    const auto at = [&](int x, int yFromTop) { return image->pixels[static_cast<std::size_t>((29 - yFromTop) * 40 + x)]; };
    // JPEG is lossy, so the colours are held to bounds and not to exact values.
    EXPECT_GT(at(5, 15).r, 200) << "the image on the left";
    EXPECT_LT(at(30, 15).r, 40) << "nothing on the right";
}

TEST_F(UIScreenShotTest, OneCaptureADayAndAnExistingFileIsNotTouched) {
    const std::string first = shot->ScreenShot(7, window);
    // No file exists yet, so the equal answer comes from the player and the date alone.
    EXPECT_EQ(shot->ScreenShot(7, window), first) << "asked twice in the frame";
    RunFrames(1);
    const std::string bytes = Read(first);
    ASSERT_FALSE(bytes.empty());
    // The temporary stream closes at the end of this statement, so the new content is on disk
    // before the next request. The text is no JPEG, which makes an overwrite easy to notice.
    std::ofstream(first, std::ios::binary) << "kept";
    EXPECT_EQ(shot->ScreenShot(7, window), first);
    RunFrames(2);
    EXPECT_EQ(Read(first), "kept");
    EXPECT_FALSE(render::PaintingMode::IsPainting(*window)) << "no capture started";
}

TEST_F(UIScreenShotTest, EachRequestWritesItsOwnPlayersFile) {
    const std::string seven = shot->ScreenShot(7, window);
    // The second request replaces the stored path while the first capture is still waiting; both
    // files appear because each coroutine has its own copy.
    const std::string eight = shot->ScreenShot(8, window);
    RunFrames(1);
    EXPECT_TRUE(fs::exists(seven));
    EXPECT_TRUE(fs::exists(eight));
}

TEST_F(UIScreenShotTest, AComponentGoneBeforeTheFrameWritesNothingAndSaysSo) {
    const std::string path = shot->ScreenShot(9, window);
    // Disposed between the request and the frame, so the coroutine resumes to find no texture.
    window->Dispose();
    RunFrames(1);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(CountLogged(engine::LogType::Error, "the component was disposed before its picture"), 1);
    // Null is refused before a coroutine starts and logs a different message, yet the path is
    // returned all the same.
    EXPECT_EQ(shot->ScreenShot(9, nullptr), path);
    EXPECT_EQ(CountLogged(engine::LogType::Error, "there is no component to take a picture of"), 1);
}

}  // namespace
}  // namespace rook
