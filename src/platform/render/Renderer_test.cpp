/*
 * Renders tiny scenes and UI packages in software and compares the result with rows of letters,
 * one letter a pixel and the top row first. Capital letters are full colours, a small one is a
 * half-strength colour and a dot is the black background. World tests set up a camera and sprites;
 * UI tests first serve a package's text and pictures, then load the package, add its objects to
 * the UI root and capture the screen. A capture draws the current state at once, so a test can
 * change an object and look again without running a frame. The last test does the same with the
 * example game's own files and probes single pixels.
 */
#include "platform/render/Renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/engine/assets/ImageCodec.h"
#include "platform/engine/assets/Material.h"
#include "platform/engine/assets/Sprite.h"
#include "platform/engine/assets/Texture2D.h"
#include "platform/engine/camera/Camera.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/scene/SpriteRenderer.h"
#include "platform/engine/scene/Transform.h"
#include "platform/render/ImageWriter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/GImage.h"
#include "platform/ui/GList.h"
#include "platform/ui/GLoader.h"
#include "platform/ui/GProgressBar.h"
#include "platform/ui/GRoot.h"
#include "platform/ui/UIPackage.h"
#include "testing/BundleTest.h"
#include "testing/RenderTest.h"

namespace rook::render {
namespace {

using engine::Color32;
using engine::Vector3;

// An 8 x 8 screen seen by an orthographic camera one world unit a pixel.
class RendererTest : public RenderTest {
protected:
    // The orthographic size is half the view's height, so 4 gives 8 units over 8 pixels. The world
    // origin lies at the middle of the screen, between pixels 3 and 4, and an object at z = 0 is
    // 10 units in front of the camera.
    void SetUp() override {
        RenderTest::SetUp();
        engine::Screen::SetResolution(8, 8);
        auto go = engine::GameObject::Create("camera");
        go->transform()->SetPosition({0, 0, -10});
        camera = go->AddComponent<engine::Camera>();
        camera->SetOrthographic(true);
        camera->SetOrthographicSize(4);
        // Red, green along the bottom; blue, white along the top.
        quadrants = std::make_shared<engine::Texture2D>(2, 2);
        // Pixels go in bottom row first. Four different colours make any swap of rows or columns
        // visible.
        quadrants->SetPixels32({{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}});
    }

    // The sprite is 2 x 2 pixels at one pixel per unit with its pivot in the centre, so it covers
    // one unit to each side of `at`. The scene keeps the object, so a test may drop the returned
    // pointer.
    std::shared_ptr<engine::SpriteRenderer> AddSprite(Vector3 at) {
        auto sprite = engine::Sprite::Create(quadrants, {0, 0, 2, 2}, {0.5f, 0.5f}, 1.0f, "quadrants");
        auto go = engine::GameObject::Create("sprite");
        go->transform()->SetPosition(at);
        auto r = go->AddComponent<engine::SpriteRenderer>();
        r->SetSprite(sprite);
        return r;
    }

    std::shared_ptr<engine::Camera> camera;
    std::shared_ptr<engine::Texture2D> quadrants;
};

// Column = 4 + x and height = 4 + y give the sprite's centre. For (2, 1) that is column 6, height
// 5: the sprite fills columns 5 and 6 and heights 4 and 5, which are rows 3 and 2 from the top.
// For (-4, -3) it spans columns -1 and 0, so only its right half, white over green, is left.
TEST_F(RendererTest, AKnownSpriteLandsWhereTheCameraSeesIt) {
    struct Case {
        const char* name;
        Vector3 at;
        bool flipX;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"centred", {0, 0, 0}, false,
         {"........", "........", "........", "...BW...", "...RG...", "........", "........", "........"}},
        {"up and right, mirrored", {2, 1, 0}, true,
         {"........", "........", ".....WB.", ".....GR.", "........", "........", "........", "........"}},
        {"half off the left edge", {-4, -3, 0}, false,
         {"........", "........", "........", "........", "........", "........", "W.......", "G......."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto sprite = AddSprite(c.at);
        sprite->flipX = c.flipX;
        auto screen = Renderer::CaptureScreen();
        EXPECT_EQ(Rows(*screen, PixelKey), c.expected);
        // Removed at once, or the sprite would still be in the scene when the next case is
        // captured.
        engine::Object::DestroyImmediate(sprite->gameObject());
    }
}

// With the camera at z = -10 the sprites lie at depths 15, 11 and -10. The last is in front of no
// plane the camera draws, and at (2, 2) it would fill rows 1 and 2, which is why row 1 is looked
// at.
TEST_F(RendererTest, NearerSpritesCoverFartherOnesAndThoseBehindTheCameraAreNotDrawn) {
    auto far = AddSprite({0, 0, 5});
    // The tint multiplies the texture, so every pixel turns opaque black. Were this sprite painted
    // last, it would blot out the colours of the nearer one.
    far->SetColor({0, 0, 0, 1});  // tinted to black
    AddSprite({0.0f, 0.0f, 1});
    AddSprite({2, 2, -20});  // behind the camera
    auto screen = Renderer::CaptureScreen();
    EXPECT_EQ(Rows(*screen, PixelKey)[3], "...BW...");
    EXPECT_EQ(Rows(*screen, PixelKey)[1], "........");
}

// Diverting affects the screen pass alone: the same camera drawn directly into a texture still
// shows the sprite, and it returns to the screen once the flag is taken back.
TEST_F(RendererTest, ACameraDivertedToAnEffectLeavesTheScreenAlone) {
    AddSprite({0, 0, 0});
    Renderer::SetDiverted(*camera, true);
    EXPECT_EQ(Rows(*Renderer::CaptureScreen(), PixelKey)[3], "........");
    RenderTexture own(8, 8);
    Renderer::RenderCamera(*camera, own);
    EXPECT_EQ(Rows(own, PixelKey)[3], "...BW...") << "the camera's own image is still drawn for the effect";
    Renderer::SetDiverted(*camera, false);
    EXPECT_EQ(Rows(*Renderer::CaptureScreen(), PixelKey)[3], "...BW...");
}

// A quad is one unit wide, so a scale of 2 makes it cover columns 3 and 4. Its 1 x 1 textures are
// stretched over the whole of it. The material stays in place while the block is set, so red in
// place of green proves which one wins.
TEST_F(RendererTest, AQuadShowsThePropertyBlockTextureOverItsMaterialsAndNothingWhenDisabled) {
    auto go = engine::GameObject::Create("quad");
    go->transform()->SetLocalScale({2, 2, 1});
    auto quad = go->AddComponent<MeshRenderer>();
    auto material = std::make_shared<engine::Material>("Unlit/Texture");
    auto green = std::make_shared<engine::Texture2D>(1, 1);
    green->SetPixels32({{0, 255, 0, 255}});
    material->SetMainTexture(green);
    quad->SetMaterial(material);
    EXPECT_EQ(Rows(*Renderer::CaptureScreen(), PixelKey)[3], "...GG...");
    auto red = std::make_shared<RenderTexture>(1, 1);
    red->Clear({1, 0, 0, 1});
    MaterialPropertyBlock block;
    block.SetTexture("_MainTex", red);
    quad->SetPropertyBlock(block);
    EXPECT_EQ(Rows(*Renderer::CaptureScreen(), PixelKey)[3], "...RR...");
    quad->SetEnabled(false);
    EXPECT_EQ(Rows(*Renderer::CaptureScreen(), PixelKey)[3], "........");
}

constexpr const char* kPackage = R"({
  "id": "pk01", "name": "Pics",
  "items": [
    {"id": "c1", "name": "Panel", "type": "component", "width": 8, "height": 8, "children": [
      {"name": "clip", "type": "component", "src": "c2", "x": 0, "y": 0}
    ]},
    {"id": "c2", "name": "Clip", "type": "component", "width": 4, "height": 8, "children": [
      {"name": "img", "type": "image", "src": "i1", "x": 1, "y": 1, "width": 2, "height": 2}
    ]},
    {"id": "c3", "name": "Bar", "type": "component", "extension": "progressBar", "width": 8, "height": 2,
     "children": [{"name": "bar", "type": "image", "src": "i1", "width": 8, "height": 2}]},
    {"id": "c4", "name": "Wide", "type": "component", "width": 8, "height": 8, "children": [
      {"name": "img", "type": "image", "src": "i1", "x": 2, "y": 0, "width": 4, "height": 1},
      {"name": "pic", "type": "loader", "url": "ui://pk01i1", "x": 0, "y": 6, "width": 8, "height": 2}
    ]},
    {"id": "i1", "name": "red", "type": "image", "file": "red.png", "width": 2, "height": 2},
    {"id": "i2", "name": "broken", "type": "image", "file": "broken.png", "width": 2, "height": 2}
  ]
})";

// Shows items of the Pics package on an 8 x 8 screen, where one UI unit is one pixel.
class UIRenderTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        engine::Screen::SetResolution(8, 8);
        // The text has to be served before AddPackage asks for it. The broken picture does not
        // stop the package from loading; it matters only when something draws it.
        Serve("Pics", kPackage);
        Picture("red.png", engine::SolidPng(2, 2, {255, 0, 0, 255}));
        Picture("broken.png", "not a picture at all");
        ASSERT_TRUE(ui::UIPackage::AddPackage("Pics"));
    }
    std::shared_ptr<ui::GObject> Show(const std::string& item) {
        auto object = ui::UIPackage::CreateObject("Pics", item);
        // EXPECT and not ASSERT, since a fatal assertion can only return from a void function. A
        // failed creation therefore comes back as null, and callers that use the object check it.
        EXPECT_TRUE(object) << item;
        if (object) ui::GRoot::inst()->AddChild(object);
        return object;
    }
    std::vector<std::string> Screen() { return Rows(*Renderer::CaptureScreen(), PixelKey); }
};

// The image is 2 x 2 and sits at y = 1, so it fills rows 1 and 2 and leaves row 0 black. At x = 3
// it would cover columns 3 and 4, but Clip ends after column 3. Half alpha over black gives the
// small letter.
TEST_F(UIRenderTest, ImagesFollowVisibilityAlphaAndTheirComponentsClip) {
    auto panel = std::dynamic_pointer_cast<ui::GComponent>(Show("Panel"));
    ASSERT_TRUE(panel);
    auto clip = std::dynamic_pointer_cast<ui::GComponent>(panel->GetChild("clip"));
    auto image = clip->GetChild("img");
    struct Case {
        const char* name;
        float x, alpha;
        bool visible;
        std::string row1, row2;
    };
    const std::vector<Case> cases = {
        {"shown", 1, 1, true, ".RR.....", ".RR....."},
        {"hidden", 1, 1, false, "........", "........"},
        {"half transparent", 1, 0.5f, true, ".rr.....", ".rr....."},
        {"cut at the component's edge", 3, 1, true, "...R....", "...R...."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        image->SetXY(c.x, 1);
        image->SetAlpha(c.alpha);
        image->SetVisible(c.visible);
        const auto rows = Screen();
        EXPECT_EQ(rows[1], c.row1);
        EXPECT_EQ(rows[2], c.row2);
        EXPECT_EQ(rows[0], "........");
    }
    image->SetVisible(true);
    image->SetAlpha(1);
    // The image is still at x = 3 from the last case and is opaque itself, so the half strength
    // can come only from the panel two levels up.
    panel->SetAlpha(0.5f);
    EXPECT_EQ(Screen()[1], "...r....") << "alpha multiplies down the tree";
}

// The loader stretches a 2 x 2 picture over 8 x 2 pixels, rows 6 and 7. The bar is moved to rows 3
// and 4, which Wide leaves free; at 50 it shows 4 of its 8 columns, at 100 all of them.
TEST_F(UIRenderTest, LoadersStretchTheirPictureAndProgressBarsShowTheirValue) {
    Show("Wide");
    auto bar = std::dynamic_pointer_cast<ui::GProgressBar>(Show("Bar"));
    ASSERT_TRUE(bar);
    bar->SetXY(0, 3);
    bar->SetValue(50);
    auto rows = Screen();
    EXPECT_EQ(rows[0], "..RRRR..");
    EXPECT_EQ(rows[3], "RRRR....");
    EXPECT_EQ(rows[4], "RRRR....");
    EXPECT_EQ(rows[6], "RRRRRRRR");
    EXPECT_EQ(rows[7], "RRRRRRRR");
    bar->SetValue(100);
    EXPECT_EQ(Screen()[3], "RRRRRRRR");
}

TEST_F(UIRenderTest, AnImageThatDoesNotDecodeIsReportedOnceAndLeftEmpty) {
    auto broken = Show("broken");
    ASSERT_TRUE(broken);
    broken->SetSize(8, 8);
    // The second capture meets the same broken picture again and must not log a second error.
    for (int i = 0; i < 2; ++i) {
        for (const auto& row : Screen()) EXPECT_EQ(row, "........");
    }
    EXPECT_EQ(CountLogged(engine::LogType::Error, "UI: the image 'broken' (broken.png) of package 'Pics' does not decode"), 1);
    // A loader on an item whose file is missing altogether.
    Picture("red.png", "");
    // Pictures are kept once loaded, so without this the emptied file would not be read. Wide uses
    // the picture in both its children, yet the failure is logged once.
    UIImages::Clear();
    Show("Wide");
    for (const auto& row : Screen()) EXPECT_EQ(row, "........");
    EXPECT_EQ(CountLogged(engine::LogType::Error, "does not decode: no image data"), 1);
}

TEST_F(UIRenderTest, PicturesOfTheScreenEncodeAsPngAndJpegOfTheSizeAsked) {
    Show("Wide");
    // An odd size, so neither side is a multiple of JPEG's 8-pixel blocks and a mistake in row
    // padding would show.
    engine::Screen::SetResolution(37, 21);
    auto screen = Renderer::CaptureScreen();
    ASSERT_EQ(screen->width(), 37);
    struct Case {
        const char* name;
        std::string bytes;
    };
    // JPEG is lossy, so the colour is checked against bounds and not for equality. Index 14 * 37 +
    // 4 is column 4 of the row 14 above the bottom, and 21 - 1 - 14 = 6 is that row counted from
    // the top, the loader's first.
    for (const Case& c : {Case{"png", ImageWriter::EncodePng(*screen)}, Case{"jpeg", ImageWriter::EncodeJpg(*screen)}}) {
        SCOPED_TRACE(c.name);
        std::string error;
        auto decoded = engine::ImageCodec::Decode(c.bytes, error);
        ASSERT_TRUE(decoded) << error;
        EXPECT_EQ(decoded->width, 37);
        EXPECT_EQ(decoded->height, 21);
        // The loader's red band, 6 pixels from the top (rows are stored bottom first).
        const Color32 top = decoded->pixels[static_cast<std::size_t>(14 * 37 + 4)];
        EXPECT_GT(top.r, 200);
        EXPECT_LT(top.g, 60);
    }
    EXPECT_EQ(ImageWriter::EncodeJpg(2, 2, {}), "") << "pixels that do not fit the size";
}

// Pictures cut from atlases, nine-slice pictures and fills, on an 8 x 8 screen.
constexpr const char* kSlices = R"({
  "id": "sl01", "name": "Slices",
  "items": [
    {"id": "c1", "name": "Framed", "type": "component", "width": 8, "height": 8, "children": [
      {"name": "frame", "type": "image", "src": "i1", "width": 8, "height": 8}
    ]},
    {"id": "c2", "name": "Cut", "type": "component", "width": 8, "height": 8, "children": [
      {"name": "blue", "type": "image", "src": "i2", "x": 0, "y": 0, "width": 2, "height": 2},
      {"name": "green", "type": "loader", "url": "ui://sl01i3", "x": 4, "y": 0, "width": 2, "height": 1}
    ]},
    {"id": "c3", "name": "Filled", "type": "component", "width": 8, "height": 8, "children": [
      {"name": "bar", "type": "image", "src": "i4", "width": 8, "height": 8,
       "fillMethod": "horizontal", "fillAmount": 0.5}
    ]},
    {"id": "i1", "name": "frame", "type": "image", "file": "frame.png", "scale9Grid": [1, 1, 1, 1]},
    {"id": "i2", "name": "blue", "type": "image", "atlas": "a1", "rect": [1, 0, 1, 1]},
    {"id": "i3", "name": "green", "type": "image", "atlas": "a1", "rect": [0, 1, 1, 1]},
    {"id": "i4", "name": "red", "type": "image", "file": "red.png", "width": 2, "height": 2},
    {"id": "a1", "name": "atlas0", "type": "atlas", "file": "atlas0.png"}
  ]
})";

// Small pictures are encoded in memory with one colour a pixel, so each letter of a captured row
// tells which source pixel it came from.
class UISlicesTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        engine::Screen::SetResolution(8, 8);
        const Color32 R{255, 0, 0, 255}, G{0, 255, 0, 255}, B{0, 0, 255, 255}, W{255, 255, 255, 255};
        // Red corners, green edges, a blue middle.
        Picture("frame.png", ImageWriter::EncodePng(3, 3, {R, G, R, G, B, G, R, G, R}, true));
        // Top row red, blue; bottom row green, white (pixels bottom row first).
        Picture("atlas0.png", ImageWriter::EncodePng(2, 2, {G, W, R, B}, true));
        Picture("red.png", engine::SolidPng(2, 2, R));
        Serve("Slices", kSlices);
        ASSERT_TRUE(ui::UIPackage::AddPackage("Slices"));
    }
    std::shared_ptr<ui::GComponent> Show(const std::string& item) {
        // The cast makes an item that is not a component fail here as well, with null returned to
        // the caller.
        auto object = std::dynamic_pointer_cast<ui::GComponent>(ui::UIPackage::CreateObject("Slices", item));
        EXPECT_TRUE(object) << item;
        if (object) ui::GRoot::inst()->AddChild(object);
        return object;
    }
    std::vector<std::string> Screen() { return Rows(*Renderer::CaptureScreen(), PixelKey); }
};

// The grid [1, 1, 1, 1] marks the middle pixel of the 3 x 3 picture, leaving borders of one pixel.
// At 8 x 8 the borders stay one pixel thick and the middle stretches to 6. At height 1 the two
// borders need 2 pixels, so each shrinks to half a pixel and no blue is left.
TEST_F(UISlicesTest, ANineSliceStretchedKeepsItsCorners) {
    const std::vector<std::string> framed = {"RGGGGGGR", "GBBBBBBG", "GBBBBBBG", "GBBBBBBG",
                                             "GBBBBBBG", "GBBBBBBG", "GBBBBBBG", "RGGGGGGR"};
    auto panel = Show("Framed");
    ASSERT_TRUE(panel);
    EXPECT_EQ(Screen(), framed);
    // Lower than its two borders: they shrink in proportion and the middle row goes.
    panel->GetChild("frame")->SetSize(8, 1);
    const auto rows = Screen();
    EXPECT_EQ(rows[0], "RGGGGGGR");
    EXPECT_EQ(rows[1], "........");
}

// Rectangles in the package count from the atlas's top left: [1, 0, 1, 1] is the blue pixel at the
// top right and [0, 1, 1, 1] the green one at the bottom left. Any bleeding from the red or white
// neighbours would change a letter. Blue goes through an image and green through a loader, so both
// paths are covered.
TEST_F(UISlicesTest, ImagesOfAnAtlasDrawTheirRectangleOfIt) {
    Show("Cut");
    const auto rows = Screen();
    EXPECT_EQ(rows[0], "BB..GG..");
    EXPECT_EQ(rows[1], "BB......");
    EXPECT_EQ(rows[2], "........");
    // One picture serves both images.
    auto blue = ui::UIPackage::GetItemByURL("ui://sl01i2");
    auto green = ui::UIPackage::GetItemByURL("ui://sl01i3");
    ASSERT_TRUE(blue && green);
    EXPECT_EQ(UIImages::Get(*blue), UIImages::Get(*green));
    EXPECT_EQ(blue->width, 1) << "an atlas image without a size takes its rectangle's";
}

// A quarter of 8 is 2 columns or rows, a half is 4. Row 4 is the first of the lower half, so it is
// lit when filled by half from the bottom and dark when filled by a quarter from the top. Amounts
// above 1 count as full and a NaN as empty; with no method the amount is ignored.
TEST_F(UISlicesTest, AFillShowsItsAmountFromItsOrigin) {
    auto panel = Show("Filled");
    ASSERT_TRUE(panel);
    auto bar = std::dynamic_pointer_cast<ui::GImage>(panel->GetChild("bar"));
    ASSERT_TRUE(bar);
    EXPECT_EQ(Screen()[3], "RRRR....") << "as the package gives it";
    using ui::FillMethod, ui::FillOrigin;
    struct Case {
        const char* name;
        ui::Fill fill;
        std::string top, bottom, middleRow;
    };
    const std::vector<Case> cases = {
        {"none", {FillMethod::None, FillOrigin::Left, 0.5f}, "RRRRRRRR", "RRRRRRRR", "RRRRRRRR"},
        {"from the right", {FillMethod::Horizontal, FillOrigin::Right, 0.25f}, "......RR", "......RR", "......RR"},
        {"from the top", {FillMethod::Vertical, FillOrigin::Top, 0.25f}, "RRRRRRRR", "........", "........"},
        {"from the bottom", {FillMethod::Vertical, FillOrigin::Bottom, 0.5f}, "........", "RRRRRRRR", "RRRRRRRR"},
        {"empty", {FillMethod::Horizontal, FillOrigin::Left, 0}, "........", "........", "........"},
        {"beyond full", {FillMethod::Horizontal, FillOrigin::Left, 3}, "RRRRRRRR", "RRRRRRRR", "RRRRRRRR"},
        {"not a number", {FillMethod::Horizontal, FillOrigin::Left, std::nanf("")}, "........", "........", "........"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the whole fill, method and origin included, so no case depends on the one
        // before it.
        bar->SetFill(c.fill);
        const auto rows = Screen();
        EXPECT_EQ(rows[0], c.top);
        EXPECT_EQ(rows[7], c.bottom);
        EXPECT_EQ(rows[4], c.middleRow);
    }
}

// The loader is built by hand with no package or address, so its picture comes only from the
// texture handed to it. Half of 8 columns is 4, and the single blue pixel is stretched before the
// fill cuts it.
TEST_F(UISlicesTest, ALoaderFillsItsExternalTextureToo) {
    auto loader = std::make_shared<ui::GLoader>();
    loader->SetSize(8, 8);
    auto texture = std::make_shared<engine::Texture2D>(1, 1);
    texture->SetPixels32({{0, 0, 255, 255}});
    loader->OnExternalLoaded(std::make_shared<ui::NTexture>(texture));
    loader->SetFill({ui::FillMethod::Horizontal, ui::FillOrigin::Left, 0.5f});
    ui::GRoot::inst()->AddChild(loader);
    EXPECT_EQ(Screen()[5], "BBBB....");
}

// Binary mode keeps the bytes of a PNG as they are on platforms that translate line ends. A file
// that cannot be opened gives an empty string, so the failure appears later, when the package or
// its picture is used.
std::string ReadShipped(const std::string& file) {
    std::ifstream in(std::string(ROOK_SOURCE_DIR) + "/examples/game/Resources/" + file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The example game's window as the package ships it: a nine-slice panel, bars cut from an
// atlas, a bar filled in part.
TEST_F(UISlicesTest, TheShippedDemoWindowDrawsItsPanelBarsAndList) {
    // Large enough for the whole window, and the probe points below are pixels of this size, so
    // they have to change with it.
    engine::Screen::SetResolution(750, 400);
    for (const char* file : {"demo_panel.png", "demo_atlas.png"}) Picture(file, ReadShipped(file));
    Serve("Demo", ReadShipped("Demo.json"));
    ASSERT_TRUE(ui::UIPackage::AddPackage("Demo"));
    auto window = std::dynamic_pointer_cast<ui::GComponent>(ui::UIPackage::CreateObject("Demo", "MainWindow"));
    ASSERT_TRUE(window);
    ui::GRoot::inst()->AddChild(window);
    // The window's script fills the goods list; two items show how it lays them out.
    auto goods = std::dynamic_pointer_cast<ui::GList>(window->GetChild("_goods"));
    ASSERT_TRUE(goods);
    // Has to come before the capture, which draws the list as it stands at that moment.
    goods->SetNumItems(2);
    auto screen = Renderer::CaptureScreen();
    // Top-left pixels; rows are stored bottom first.
    auto at = [&](int x, int y) { return screen->Texel(x, screen->height() - 1 - y).To32(); };
    // The checks are plain function pointers, which a lambda converts to only while it captures
    // nothing. Most test ranges of colour, so small changes in shading do not break them.
    struct Case {
        const char* name;
        int x, y;
        bool (*check)(const Color32&);
    };
    // Points are paired around an edge: x = 300 and 450 on row 262 lie on either side of the end
    // of the energy bar's fill, and 165 and 174 on row 374 on either side of the second item's
    // left edge. Opaque black is the cleared background, so it means that nothing was drawn there.
    const std::vector<Case> cases = {
        {"outside the panel", 10, 10, [](const Color32& c) { return c == Color32{0, 0, 0, 255}; }},
        {"the panel's frame, as thick as in the picture", 22, 175,
         [](const Color32& c) { return c.r > 180 && c.g > 140 && c.b < 100; }},
        {"the panel's stretched middle", 375, 320, [](const Color32& c) { return c.b > 50 && c.r < 40 && c.g < 50; }},
        {"the filled part of the energy bar", 300, 262, [](const Color32& c) { return c.g > 100 && c.r < 100; }},
        {"past the energy bar's fill", 450, 262, [](const Color32& c) { return c.g < 50 && c.b > 50; }},
        {"the level bar's track, cut from the atlas", 610, 212, [](const Color32& c) { return c.r < 60 && c.g < 60; }},
        {"the first item of the goods list", 44, 374, [](const Color32& c) { return c != Color32{0, 0, 0, 255}; }},
        {"the gap between two goods items", 165, 374, [](const Color32& c) { return c == Color32{0, 0, 0, 255}; }},
        {"the second goods item", 174, 374, [](const Color32& c) { return c != Color32{0, 0, 0, 255}; }},
    };
    for (const Case& c : cases) {
        const Color32 p = at(c.x, c.y);
        // Does not stop at the first miss, so one run reports all wrong points. The casts print
        // the channels as numbers, since a byte would be written as a character.
        EXPECT_TRUE(c.check(p)) << c.name << ": " << int(p.r) << "," << int(p.g) << "," << int(p.b);
    }
}

}  // namespace
}  // namespace rook::render
