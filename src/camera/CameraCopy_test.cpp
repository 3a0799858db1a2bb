// CameraCopy keeps its camera's lens, enabled flag and (with SyncTransform) pose equal to the
// copied camera's, frame after frame, while something else changes the copied one.

#include <gtest/gtest.h>

#include <memory>

#include "camera/CameraCopy.h"
#include "platform/engine/camera/Camera.h"
#include "platform/engine/scene/Behaviour.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/scene/Transform.h"
#include "platform/engine/time/Time.h"
#include "platform/rig/Brain.h"
#include "platform/rig/VirtualCamera.h"
#include "testing/EngineTest.h"

namespace rook {
namespace {

using engine::Camera;
using engine::Vector3;

// Changes the copied camera's lens in every Update, differently each frame.
class LensWobble : public engine::Behaviour {
    ROOK_COMPONENT(LensWobble)
public:
    std::shared_ptr<Camera> camera;

protected:
    void Update() override {
        const float n = static_cast<float>(engine::Time::frameCount());
        camera->SetNearClipPlane(0.1f + 0.01f * n);
        camera->SetFarClipPlane(500.0f + n);
        camera->SetFieldOfView(40.0f + n);
        camera->SetAspect(1.5f + 0.001f * n);
        camera->SetOrthographicSize(3.0f + 0.25f * n);
    }
    bool TakesFixedUpdate() const override { return false; }
    bool TakesLateUpdate() const override { return false; }
};

class CameraCopyTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        sourceObject = engine::GameObject::Create("Main Camera");
        source = sourceObject->AddComponent<Camera>();
        copyObject = engine::GameObject::Create("UI Camera");
        copyObject->transform()->SetPosition({9, 9, 9});
        own = copyObject->AddComponent<Camera>();
        copy = copyObject->AddComponent<CameraCopy>();
    }

    void ExpectLensEqual() const {
        EXPECT_EQ(own->nearClipPlane(), source->nearClipPlane());
        EXPECT_EQ(own->farClipPlane(), source->farClipPlane());
        EXPECT_EQ(own->fieldOfView(), source->fieldOfView());
        EXPECT_EQ(own->aspect(), source->aspect());
        EXPECT_EQ(own->orthographicSize(), source->orthographicSize());
    }

    std::shared_ptr<engine::GameObject> sourceObject, copyObject;
    std::shared_ptr<Camera> source, own;
    std::shared_ptr<CameraCopy> copy;
};

TEST_F(CameraCopyTest, KeepsLensAndPoseEqualToACameraTheRigMovesEveryFrame) {
    // The rig moves the copied camera in the camera step; the copy must follow in the same frame.
    auto brain = sourceObject->AddComponent<rig::Brain>();
    brain->SetDefaultBlend(0.0f);
    auto vcamObject = engine::GameObject::Create("VCam");
    auto vcam = vcamObject->AddComponent<rig::VirtualCamera>();
    auto wobble = vcamObject->AddComponent<LensWobble>();
    wobble->camera = source;
    copy->SyncTransform = true;
    copy->SetCamera(source);
    for (int frame = 1; frame <= 10; ++frame) {
        vcamObject->transform()->SetPosition({frame * 1.5f, -frame * 0.5f, -10.0f});
        vcamObject->transform()->SetRotation(engine::Euler(frame * 3.0f, frame * 7.0f, 0.0f));
        vcam->m_Lens.OrthographicSize = 2.0f + frame;
        engine::Engine::Frame();
        EXPECT_EQ(source->position(), vcamObject->transform()->position()) << "frame " << frame;
        EXPECT_EQ(own->position(), source->position()) << "frame " << frame;
        EXPECT_EQ(own->rotation(), source->rotation()) << "frame " << frame;
        ExpectLensEqual();
    }
}

TEST_F(CameraCopyTest, KeepsTheLensEqualAndThePoseItsOwnWithoutSyncTransform) {
    auto wobble = sourceObject->AddComponent<LensWobble>();
    wobble->camera = source;
    sourceObject->transform()->SetPosition({1, 2, 3});
    copy->SetCamera(source);
    for (int frame = 1; frame <= 5; ++frame) {
        engine::Engine::Frame();
        ExpectLensEqual();
        EXPECT_EQ(own->position(), Vector3(9, 9, 9));
    }
}

TEST_F(CameraCopyTest, SettingTheCameraWithSyncTransformCopiesThePoseAtOnce) {
    sourceObject->transform()->SetPosition({1, 2, 3});
    sourceObject->transform()->SetRotation(engine::Euler(0, 90, 0));
    copy->SyncTransform = true;
    copy->SetCamera(source);
    EXPECT_EQ(own->position(), Vector3(1, 2, 3));
    EXPECT_EQ(own->rotation(), source->rotation());
}

TEST_F(CameraCopyTest, CopiesTheEnabledFlag) {
    copy->SetCamera(source);
    source->SetEnabled(false);
    engine::Engine::Frame();
    EXPECT_FALSE(own->enabled());
    source->SetEnabled(true);
    engine::Engine::Frame();
    EXPECT_TRUE(own->enabled());
}

TEST_F(CameraCopyTest, WithoutACopiedCameraOrOnceItIsGoneNothingChanges) {
    own->SetFieldOfView(33.0f);
    engine::Engine::Frame();
    EXPECT_EQ(own->fieldOfView(), 33.0f);
    copy->SetCamera(source);
    engine::Object::DestroyImmediate(sourceObject);
    engine::Engine::Frame();
    EXPECT_EQ(own->fieldOfView(), 33.0f);
}

TEST_F(CameraCopyTest, StopsCopyingWhileDisabled) {
    copy->SetCamera(source);
    copy->SetEnabled(false);
    source->SetFieldOfView(20.0f);
    engine::Engine::Frame();
    EXPECT_EQ(own->fieldOfView(), 60.0f);
    copy->SetEnabled(true);
    engine::Engine::Frame();
    EXPECT_EQ(own->fieldOfView(), 20.0f);
}

}  // namespace
}  // namespace rook
