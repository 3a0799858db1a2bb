#include <gtest/gtest.h>

#include <filesystem>

#include "platform/engine/assets/Sprite.h"
#include "platform/engine/camera/Camera.h"
#include "platform/engine/scene/Behaviour.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/scene/SpriteRenderer.h"
#include "platform/engine/scene/Transform.h"
#include "platform/engine/device/Screen.h"
#include "platform/engine/assets/Texture2D.h"
#include "testing/BundleContentTest.h"

namespace rook {
namespace {

using engine::Color32;
using testing::BundleContentTest;

class Host : public engine::Behaviour {
    ROOK_COMPONENT(Host)
};

const Color32 kRed{255, 0, 0, 255};

using ResMgrImages = BundleContentTest;

TEST_F(ResMgrImages, ImagesFromFilesAreDecodedAndCachedOnlyWhenGood) {
    const std::string png = (root / "avatar.png").string();
    Put(png, engine::SolidPng(3, 5, kRed));
    auto texture = res.GetTexture2DByFullPath(png);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->width(), 3);  // the 150 x 150 first size gives way to the image's
    EXPECT_EQ(texture->height(), 5);
    EXPECT_EQ(res.GetTexture2DByFullPath(png), texture);

    const std::string bad = (root / "bad.png").string();
    for (std::string_view bytes : {std::string_view(""), std::string_view("not an image")}) {
        Put(bad, bytes);
        lines.clear();
        EXPECT_EQ(res.GetTexture2DByFullPath(bad), nullptr);
        EXPECT_TRUE(Logged("图片尚未加载"));
    }
    EXPECT_EQ(res.GetTexture2DByFullPath((root / "none.png").string()), nullptr);
    Put(bad, engine::SolidPng(1, 1));
    ASSERT_TRUE(res.GetTexture2DByFullPath(bad));  // a failure was not cached
}

TEST_F(ResMgrImages, AScreenshotIsTakenAtTheEndOfTheFrame) {
    engine::Screen::SetResolution(64, 32);
    res.temp = nullptr;  // the one instance keeps an earlier test's shot
    // A camera that sees a white sprite on the left half of the screen.
    auto eye = engine::GameObject::Create("eye");
    eye->transform()->SetPosition({0, 0, -10});
    auto camera = eye->AddComponent<engine::Camera>();
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(16);
    auto white = std::make_shared<engine::Texture2D>(1, 1);
    white->SetPixels32({{255, 255, 255, 255}});
    auto board = engine::GameObject::Create("board");
    board->transform()->SetPosition({-16, 0, 0});
    board->transform()->SetLocalScale({32, 32, 1});
    board->AddComponent<engine::SpriteRenderer>()->SetSprite(engine::Sprite::Create(white, {0, 0, 1, 1}, {0.5f, 0.5f}, 1));
    auto host = engine::GameObject::Create("host")->AddComponent<Host>();
    host->StartCoroutine(res.ScreenShootToTex2d());
    EXPECT_EQ(res.GetScreenShot(), nullptr);
    engine::Engine::Frame();
    auto shot = res.GetScreenShot();
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->width(), 64);
    EXPECT_EQ(shot->height(), 32);
    // The screen's own pixels, opaque (24-bit): the sprite on the left, black on the right.
    EXPECT_EQ(shot->GetPixels32()[static_cast<std::size_t>(16 * 64 + 10)], (Color32{255, 255, 255, 255}));
    EXPECT_EQ(shot->GetPixels32()[static_cast<std::size_t>(16 * 64 + 50)], (Color32{0, 0, 0, 255}));
    res.temp = nullptr;
}

TEST_F(ResMgrImages, LinkPathsAreFoundDepthFirst) {
    const auto base = root / "tree";
    Put(base / "top.txt", "x");
    Put(base / "a" / "b" / "deep.txt", "x");
    std::filesystem::create_directories(base / "c" / "target");
    const std::string dir = base.string();
    EXPECT_EQ(res.GetLinkMultiplePath(dir, "top.txt"), dir + "/top.txt");
    EXPECT_EQ(res.GetLinkMultiplePath(dir, "deep.txt"), dir + "/a/b/deep.txt");
    EXPECT_EQ(res.GetLinkMultiplePath(dir, "target"), dir + "/c/target");
    EXPECT_EQ(res.GetLinkMultiplePath(dir, "nothing"), std::nullopt);
    EXPECT_TRUE(Logged("GetLinkMultiplePath: the path was not found\ndir: " + dir + "\nresName: nothing"));
    EXPECT_EQ(res.GetLinkMultiplePath(dir + "/top.txt", "x"), std::nullopt);
    EXPECT_TRUE(Logged("GetLinkMultiplePath: the folder was not found\ndir: " + dir + "/top.txt"));
}

// The search answers paths below the folder it was given: a name that reaches out of it is
// refused, even where the file it would reach exists.
TEST_F(ResMgrImages, LinkPathsStayBelowTheirFolder) {
    const auto base = root / "tree";
    Put(base / "outside.txt", "x");
    Put(base / "inner" / "a" / "b.txt", "x");
    const std::string dir = (base / "inner").string();
    const std::string names[] = {"../outside.txt", "a/b.txt", "a\\b.txt", "..", ".", std::string("b.txt\0x", 7)};
    for (const std::string& name : names) {
        lines.clear();
        EXPECT_EQ(res.GetLinkMultiplePath(dir, name), std::nullopt) << name;
        EXPECT_TRUE(Logged("GetLinkMultiplePath: refused the name")) << name;
    }
    EXPECT_EQ(res.GetLinkMultiplePath(dir, "b.txt"), dir + "/a/b.txt");
}

}  // namespace
}  // namespace rook
