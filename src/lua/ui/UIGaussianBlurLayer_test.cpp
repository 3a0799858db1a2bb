/*
 * Runs the blur layer through real engine frames and checks its passes, its use of the texture
 * pool and its switching of quad and camera. SetUp registers two recording kernels and a shader
 * made of them; Build then sets up a camera, a sprite that fills its view and the layer, so it has
 * to follow SetUp. Each pass appends its source and target size to the list behind Steps() and
 * copies the pixels, which lets tests compare both the order of passes and the colour that
 * arrives.
 */
#include "lua/ui/UIGaussianBlurLayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/assets/Sprite.h"
#include "platform/engine/assets/Texture2D.h"
#include "platform/engine/camera/Camera.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/scene/SpriteRenderer.h"
#include "platform/engine/scene/Transform.h"
#include "platform/render/Kernels.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Shader.h"
#include "testing/RenderTest.h"

namespace rook {
namespace {

using render::RenderTexture;
using render::RenderTextureFormat;

std::vector<std::string>& Steps() {
    // Shared by all tests of the process, because the kernels are registered globally; SetUp and
    // the loop over cases clear it.
    static std::vector<std::string> steps;
    return steps;
}

// A camera that sees one solid sprite over the whole screen, and the layer on its quad's object,
// with a shader whose passes write down the sizes they draw between.
class BlurLayerTest : public render::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        Steps().clear();
        // The order matters in the shader below: "Recordhalve" becomes pass 0 and "Recorddouble"
        // pass 1, the numbers the layer blits with.
        for (const char* pass : {"halve", "double"}) {
            render::Shader::RegisterKernel(std::string("Record") + pass, [pass](const render::PixelSource& src, RenderTexture& dst) {
                Steps().push_back(std::string(pass) + " " + std::to_string(src.width()) + "x" + std::to_string(src.height()) +
                                  ">" + std::to_string(dst.width()) + "x" + std::to_string(dst.height()));
                // A plain copy keeps the camera's colour intact through the passes, so a texel of
                // the result can be checked.
                render::kernels::Copy(src, dst);
            });
        }
        shader = std::make_shared<render::Shader>("Test/Blur", std::vector<std::string>{"Recordhalve", "Recorddouble"});
        ASSERT_TRUE(render::Shader::Register(shader));
    }

    void Build(int screenW, int screenH, bool withQuad = true) {
        engine::Screen::SetResolution(screenW, screenH);
        auto cam = engine::GameObject::Create("blur camera");
        cam->transform()->SetPosition({0, 0, -10});
        camera = cam->AddComponent<engine::Camera>();
        camera->SetOrthographic(true);
        // Orthographic size is half the view height, so one world unit is one pixel: at 16x8 the
        // size is 4 and the view 16 by 8 units, just what the scaled backdrop covers.
        camera->SetOrthographicSize(static_cast<float>(screenH) / 2);
        pixel = std::make_shared<engine::Texture2D>(1, 1);
        pixel->SetPixels32({{255, 0, 0, 255}});
        auto backdrop = engine::GameObject::Create("backdrop");
        backdrop->transform()->SetLocalScale({static_cast<float>(screenW), static_cast<float>(screenH), 1});
        sprite = backdrop->AddComponent<engine::SpriteRenderer>();
        // One pixel per unit and a centred pivot give a 1x1 unit sprite around the origin, before
        // scaling.
        sprite->SetSprite(engine::Sprite::Create(pixel, {0, 0, 1, 1}, {0.5f, 0.5f}, 1.0f));
        auto holder = engine::GameObject::Create("blur layer");
        // Added before the layer, whose Awake looks for the renderer on its own object.
        if (withQuad) quad = holder->AddComponent<render::MeshRenderer>();
        layer = holder->AddComponent<UIGaussianBlurLayer>();
        layer->m_shr = shader;
        // The layer was enabled without a camera when it was added, so it is Start, in the first
        // frame, that diverts this one.
        layer->m_camera = camera;
    }

    std::shared_ptr<render::Shader> shader;
    std::shared_ptr<engine::Camera> camera;
    std::shared_ptr<engine::Texture2D> pixel;
    std::shared_ptr<engine::SpriteRenderer> sprite;
    std::shared_ptr<render::MeshRenderer> quad;
    std::shared_ptr<UIGaussianBlurLayer> layer;
};

TEST_F(BlurLayerTest, TheImageIsHalvedThreeTimesAndDoubledBackThenShownOnTheQuad) {
    Build(16, 8);
    EXPECT_EQ(layer->m_MeshRenderer, quad) << "the quad of the same object";
    RunFrames(1);
    // Three halvings and as many doublings, with each pass starting from the size the one before
    // ended on.
    const std::vector<std::string> expected = {"halve 16x8>8x4", "halve 8x4>4x2", "halve 4x2>2x1",
                                               "double 2x1>4x2", "double 4x2>8x4", "double 8x4>16x8"};
    EXPECT_EQ(Steps(), expected);
    ASSERT_TRUE(layer->m_rt);
    EXPECT_EQ(layer->m_rt->width(), 16);
    EXPECT_EQ(layer->m_rt->format(), RenderTextureFormat::ARGBHalf);
    EXPECT_EQ(layer->prop->GetTexture("_MainTex"), layer->m_rt);
    EXPECT_EQ(quad->propertyBlock().GetTexture("_MainTex"), layer->m_rt);
    EXPECT_TRUE(quad->enabled());
    EXPECT_FALSE(camera->enabled());
    // The layer asked for seven temporaries, the source and six pass targets, and gave six back.
    EXPECT_EQ(RenderTexture::temporariesInUse(), 1) << "only the shown image stays out of the pool";
    EXPECT_FLOAT_EQ(layer->m_rt->Texel(8, 4).r, 1.0f) << "the camera's picture";
    // Further frames add no steps, because LateUpdate returns on a disabled camera.
    RunFrames(2);
    EXPECT_EQ(Steps().size(), expected.size()) << "one shot: the camera is off";
}

TEST_F(BlurLayerTest, HalvingStopsOnceTheImageIsOnePixel) {
    struct Case {
        int w, h, iter;
        std::vector<std::string> steps;
    };
    // 2x2 reaches one pixel in a single halving. 4x2 needs two, its height clamped at 1, and comes
    // back square. 1x1 still gets the unconditional first pass. With iter 1 the halving loop is
    // not entered although the image is large enough.
    const std::vector<Case> cases = {
        {2, 2, 3, {"halve 2x2>1x1", "double 1x1>2x2"}},
        {4, 2, 3, {"halve 4x2>2x1", "halve 2x1>1x1", "double 1x1>2x2", "double 2x2>4x4"}},
        {1, 1, 3, {"halve 1x1>1x1", "double 1x1>2x2"}},
        {16, 8, 1, {"halve 16x8>8x4", "double 8x4>16x8"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " iter " + std::to_string(c.iter));
        Steps().clear();
        Build(c.w, c.h);
        // Can be set after Build, since the count is read only when the image is blurred.
        layer->m_iter = c.iter;
        RunFrames(1);
        EXPECT_EQ(Steps(), c.steps);
        // Each case starts from an empty scene and an empty pool, so that objects and textures of
        // the last size do not carry over.
        engine::Engine::Shutdown();
        RenderTexture::ClearPool();
    }
}

TEST_F(BlurLayerTest, ReEnablingMakesAFreshCopyOfWhatTheCameraSeesNow) {
    Build(8, 8);
    RunFrames(1);
    ASSERT_TRUE(layer->m_rt);
    EXPECT_FLOAT_EQ(layer->m_rt->Texel(4, 4).r, 1.0f);
    // The sprite turns green while the quad still shows red, so a stale image would fail the
    // colour checks below.
    pixel->SetPixels32({{0, 255, 0, 255}});
    layer->SetEnabled(false);
    // No frame runs before the checks, so they see the state OnEnable leaves: nothing on loan, the
    // quad hidden and the camera on.
    layer->SetEnabled(true);
    EXPECT_FALSE(layer->m_rt) << "the old image went back to the pool";
    EXPECT_FALSE(quad->enabled());
    EXPECT_TRUE(camera->enabled());
    EXPECT_EQ(RenderTexture::temporariesInUse(), 0);
    RunFrames(1);
    ASSERT_TRUE(layer->m_rt);
    EXPECT_FLOAT_EQ(layer->m_rt->Texel(4, 4).g, 1.0f);
    EXPECT_FLOAT_EQ(layer->m_rt->Texel(4, 4).r, 0.0f);
    EXPECT_TRUE(quad->enabled());
}

TEST_F(BlurLayerTest, ADeviceWithoutHalfFloatsBlursInTheCamerasFormat) {
    // Set before the first frame, because Start asks about the format only then.
    RenderTexture::SetFormatSupported(RenderTextureFormat::ARGBHalf, false);
    Build(8, 8);
    RunFrames(1);
    EXPECT_EQ(CountLogged(engine::LogType::Error, "not support argbhalf!"), 1);
    EXPECT_FALSE(layer->supportFormat);
    // The source temporary was requested without a format, and the layer takes over the one it
    // has.
    EXPECT_EQ(layer->fomat, RenderTextureFormat::ARGB32);
    ASSERT_TRUE(layer->m_rt);
    EXPECT_EQ(layer->m_rt->format(), RenderTextureFormat::ARGB32);
}

TEST_F(BlurLayerTest, WithoutAQuadOrAShaderNothingIsDrawn) {
    // Without a renderer OnRenderImage returns before its first pass, so it never gets to
    // switching the camera off.
    Build(8, 8, false);
    RunFrames(1);
    EXPECT_TRUE(Steps().empty());
    EXPECT_FALSE(layer->m_rt);
    EXPECT_TRUE(camera->enabled()) << "nothing happens";
    engine::Engine::Shutdown();
    Build(8, 8);
    layer->m_shr = nullptr;
    RunFrames(1);
    EXPECT_FALSE(layer->m_rt);
    // A lower bound, since the message comes back in each frame in which the camera is still on.
    EXPECT_GE(CountLogged(engine::LogType::Error, "UIGaussianBlurLayer: there is no blur shader"), 1);
}

}  // namespace
}  // namespace rook
