#include "platform/engine/camera/Camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/device/Screen.h"
#include "platform/engine/scene/GameObject.h"
#include "testing/EngineTest.h"
#include "testing/MathTest.h"

namespace rook::engine {
namespace {

// A 200 x 100 screen, so the aspect that follows the screen is 2.
class CameraTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Screen::SetResolution(200, 100);
    }
    void TearDown() override {
        EngineTest::TearDown();
        Screen::SetResolution(1080, 1920);
    }

    static std::shared_ptr<Camera> MakeCamera(const std::string& name, Vector3 position, Vector3 euler) {
        auto go = GameObject::Create(name);
        go->transform()->SetPosition(position);
        go->transform()->SetEulerAngles(euler);
        return go->AddComponent<Camera>();
    }

    // Perspective at (1, 2, 3), looking along +z: a field of view of 90 puts the view's edges
    // at 45 degrees, so at depth d the view spans x in [-2d, 2d] and y in [-d, d].
    static std::shared_ptr<Camera> Perspective90(Vector3 euler = {0, 0, 0}, Vector3 position = {1, 2, 3}) {
        auto cam = MakeCamera("persp", position, euler);
        cam->SetFieldOfView(90);
        cam->SetNearClipPlane(0.5f);
        cam->SetFarClipPlane(10.5f);
        return cam;
    }

    // Orthographic, size 5, at (0, 10, 0) looking straight down: right is +x, up is +z.
    static std::shared_ptr<Camera> LookingDown() {
        auto cam = MakeCamera("ortho", {0, 10, 0}, {90, 0, 0});
        cam->SetOrthographic(true);
        cam->SetOrthographicSize(5);
        return cam;
    }
};

struct RayCase {
    const char* where;
    Vector2 screen;
    Vector3 origin;
    Vector3 direction;  // not normalised here; the test normalises
};

void ExpectRays(const Camera& cam, const std::vector<RayCase>& cases) {
    for (const RayCase& c : cases) {
        SCOPED_TRACE(c.where);
        Ray ray = cam.ScreenPointToRay({c.screen, 123.0f});  // a ray ignores z
        ExpectNear(ray.origin, c.origin);
        ExpectNear(ray.direction, glm::normalize(c.direction));
        EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-6f);
    }
}

TEST_F(CameraTest, PerspectiveRaysStartOnTheNearPlaneAndSpreadFromThePosition) {
    ExpectRays(*Perspective90(), {
                                     {"centre", {100, 50}, {1, 2, 3.5f}, {0, 0, 1}},
                                     {"bottom left", {0, 0}, {0, 1.5f, 3.5f}, {-2, -1, 1}},
                                     {"bottom right", {200, 0}, {2, 1.5f, 3.5f}, {2, -1, 1}},
                                     {"top left", {0, 100}, {0, 2.5f, 3.5f}, {-2, 1, 1}},
                                     {"top right", {200, 100}, {2, 2.5f, 3.5f}, {2, 1, 1}},
                                 });
}

TEST_F(CameraTest, RaysTurnWithTheCamera) {
    // Turned right by 90 degrees: camera x is world -z, camera z is world +x.
    ExpectRays(*Perspective90({0, 90, 0}, {0, 0, 0}), {
                                                         {"centre", {100, 50}, {0.5f, 0, 0}, {1, 0, 0}},
                                                         {"bottom left", {0, 0}, {0.5f, -0.5f, 1}, {1, -1, 2}},
                                                         {"top right", {200, 100}, {0.5f, 0.5f, -1}, {1, 1, -2}},
                                                     });
}

TEST_F(CameraTest, OrthographicRaysRunParallelFromAcrossTheView) {
    // Half height 5, half width 10; the near plane 0.3 below the camera.
    ExpectRays(*LookingDown(), {
                                   {"centre", {100, 50}, {0, 9.7f, 0}, {0, -1, 0}},
                                   {"bottom left", {0, 0}, {-10, 9.7f, -5}, {0, -1, 0}},
                                   {"top right", {200, 100}, {10, 9.7f, 5}, {0, -1, 0}},
                                   {"a quarter in", {50, 25}, {-5, 9.7f, -2.5f}, {0, -1, 0}},
                               });
}

TEST_F(CameraTest, TheCentreRayOfATiltedCameraMeetsTheGroundWhereItLooks) {
    // 10 up and 10 back, tilted down 45 degrees: it looks at the origin.
    auto cam = MakeCamera("tilted", {0, 10, -10}, {45, 0, 0});
    Ray ray = cam->ScreenPointToRay({100, 50, 0});
    float toGround = -ray.origin.y / ray.direction.y;
    ExpectNear(ray.GetPoint(toGround), {0, 0, 0});
    ExpectNear(ray.direction, glm::normalize(Vector3(0, -1, 1)));
}

struct PointCase {
    const char* where;
    Vector3 screen;  // z: depth along the view
    Vector3 world;
};

TEST_F(CameraTest, ScreenAndWorldPointsMapBothWays) {
    auto persp = Perspective90();
    auto ortho = LookingDown();
    struct Group {
        std::shared_ptr<Camera> cam;
        std::vector<PointCase> cases;
    };
    std::vector<Group> groups = {
        {persp,
         {
             {"perspective centre at depth 4", {100, 50, 4}, {1, 2, 7}},
             {"perspective top right at depth 4", {200, 100, 4}, {9, 6, 7}},
             {"perspective bottom left at depth 1", {0, 0, 1}, {-1, 1, 4}},
         }},
        {ortho,
         {
             {"orthographic bottom left at depth 2", {0, 0, 2}, {-10, 8, -5}},
             {"orthographic top right at depth 10", {200, 100, 10}, {10, 0, 5}},
         }},
    };
    for (const Group& g : groups) {
        for (const PointCase& c : g.cases) {
            SCOPED_TRACE(c.where);
            ExpectNear(g.cam->ScreenToWorldPoint(c.screen), c.world);
            ExpectNear(g.cam->WorldToScreenPoint(c.world), c.screen);
            Vector3 viewport{c.screen.x / 200, c.screen.y / 100, c.screen.z};
            ExpectNear(g.cam->WorldToViewportPoint(c.world), viewport);
            ExpectNear(g.cam->ViewportToWorldPoint(viewport), c.world);
        }
    }
}

TEST_F(CameraTest, ViewportRaysMatchScreenRays) {
    auto cam = Perspective90({20, 30, 0});
    for (Vector2 v : {Vector2(0, 0), Vector2(0.5f, 0.5f), Vector2(1, 0.25f)}) {
        Ray a = cam->ViewportPointToRay({v, 0});
        Ray b = cam->ScreenPointToRay({v.x * 200, v.y * 100, 0});
        ExpectNear(a.origin, b.origin);
        ExpectNear(a.direction, b.direction);
    }
}

TEST_F(CameraTest, PerspectiveProjectionMapsTheFrustumOntoTheUnitCube) {
    auto cam = Perspective90();
    Matrix4x4 p = cam->projectionMatrix();
    // Columns first: p[c][r].
    EXPECT_FLOAT_EQ(p[0][0], 0.5f);   // 1 / (aspect tan 45)
    EXPECT_FLOAT_EQ(p[1][1], 1.0f);   // 1 / tan 45
    EXPECT_FLOAT_EQ(p[2][2], 1.1f);   // (far + near) / (far - near)
    EXPECT_FLOAT_EQ(p[3][2], -1.05f); // -2 far near / (far - near)
    EXPECT_FLOAT_EQ(p[2][3], 1.0f);   // w is the depth
    EXPECT_FLOAT_EQ(p[3][3], 0.0f);

    struct Case {
        const char* where;
        Vector3 world;
        Vector3 ndc;
    };
    for (const Case& c : std::vector<Case>{
             {"near centre", {1, 2, 3.5f}, {0, 0, -1}},
             {"far centre", {1, 2, 13.5f}, {0, 0, 1}},
             {"near top right", {2, 2.5f, 3.5f}, {1, 1, -1}},
             {"far bottom left", {-20, -8.5f, 13.5f}, {-1, -1, 1}},
         }) {
        SCOPED_TRACE(c.where);
        Vector4 clip = p * cam->worldToCameraMatrix() * Vector4(c.world, 1);
        ExpectNear(Vector3(clip) / clip.w, c.ndc);
    }
}

TEST_F(CameraTest, OrthographicProjectionMapsTheBoxOntoTheUnitCube) {
    auto cam = LookingDown();
    cam->SetFarClipPlane(100.3f);
    Matrix4x4 p = cam->projectionMatrix();
    struct Case {
        const char* where;
        Vector3 world;
        Vector3 ndc;
    };
    for (const Case& c : std::vector<Case>{
             {"near top right", {10, 9.7f, 5}, {1, 1, -1}},
             {"far bottom left", {-10, -90.3f, -5}, {-1, -1, 1}},
             {"halfway centre", {0, -40.3f, 0}, {0, 0, 0}},
         }) {
        SCOPED_TRACE(c.where);
        Vector4 clip = p * cam->worldToCameraMatrix() * Vector4(c.world, 1);
        EXPECT_FLOAT_EQ(clip.w, 1.0f);
        ExpectNear(Vector3(clip), c.ndc, 1e-4f);
    }
}

TEST_F(CameraTest, WorldToCameraIgnoresScaleAndInvertsThePose) {
    auto cam = Perspective90({0, 90, 0}, {5, 0, 0});
    cam->transform()->SetLocalScale({3, 3, 3});
    ExpectNear(Vector3(cam->worldToCameraMatrix() * Vector4(6, -1, 2, 1)), {-2, -1, 1});
    ExpectNear(Vector3(cam->cameraToWorldMatrix() * Vector4(-2, -1, 1, 1)), {6, -1, 2});
}

TEST_F(CameraTest, AspectFollowsTheScreenUntilSet) {
    auto cam = LookingDown();
    EXPECT_FLOAT_EQ(cam->aspect(), 2.0f);
    Screen::SetResolution(300, 100);
    EXPECT_FLOAT_EQ(cam->aspect(), 3.0f);
    cam->SetAspect(0.5f);
    Screen::SetResolution(200, 100);
    EXPECT_FLOAT_EQ(cam->aspect(), 0.5f);
    // A set aspect shapes the rays: half width = 5 x 0.5.
    ExpectNear(cam->ScreenPointToRay({0, 0, 0}).origin, {-2.5f, 9.7f, -5});
    cam->ResetAspect();
    EXPECT_FLOAT_EQ(cam->aspect(), 2.0f);
}

TEST_F(CameraTest, OutOfRangeSettingsAreRefusedAndTheOldValueKept) {
    auto cam = Perspective90();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        void (Camera::*set)(float);
        float (Camera::*get)() const;
        float bad;
    };
    for (const Case& c : std::vector<Case>{
             {"orthographicSize", &Camera::SetOrthographicSize, &Camera::orthographicSize, 0},
             {"orthographicSize", &Camera::SetOrthographicSize, &Camera::orthographicSize, -2},
             {"orthographicSize", &Camera::SetOrthographicSize, &Camera::orthographicSize, nan},
             {"fieldOfView", &Camera::SetFieldOfView, &Camera::fieldOfView, 0},
             {"fieldOfView", &Camera::SetFieldOfView, &Camera::fieldOfView, 180},
             {"fieldOfView", &Camera::SetFieldOfView, &Camera::fieldOfView, inf},
             {"aspect", &Camera::SetAspect, &Camera::aspect, 0},
             {"nearClipPlane", &Camera::SetNearClipPlane, &Camera::nearClipPlane, 0},
             {"nearClipPlane", &Camera::SetNearClipPlane, &Camera::nearClipPlane, -1},
             {"farClipPlane", &Camera::SetFarClipPlane, &Camera::farClipPlane, nan},
             {"depth", &Camera::SetDepth, &Camera::depth, inf},
         }) {
        SCOPED_TRACE(std::string(c.what) + " " + std::to_string(c.bad));
        float before = ((*cam).*c.get)();
        int errors = CountLogged(LogType::Error, std::string("Camera.") + c.what + " refused");
        ((*cam).*c.set)(c.bad);
        EXPECT_EQ(((*cam).*c.get)(), before);
        EXPECT_EQ(CountLogged(LogType::Error, std::string("Camera.") + c.what + " refused"), errors + 1);
    }
}

TEST_F(CameraTest, AFarPlaneAtTheNearPlaneStillGivesAFiniteProjection) {
    auto cam = Perspective90();
    cam->SetFarClipPlane(0.5f);
    Matrix4x4 p = cam->projectionMatrix();
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) EXPECT_TRUE(std::isfinite(p[c][r])) << c << "," << r;
    }
}

TEST_F(CameraTest, MainIsTheFirstTaggedEnabledCameraElseTheFirstEnabled) {
    EXPECT_EQ(Camera::main(), nullptr);
    auto a = MakeCamera("a", {}, {});
    auto b = MakeCamera("b", {}, {});
    EXPECT_EQ(Camera::main(), a);
    EXPECT_EQ(Camera::allCameras(), (std::vector<std::shared_ptr<Camera>>{a, b}));

    b->SetMainTagged(true);
    EXPECT_EQ(Camera::main(), b);
    b->SetEnabled(false);
    EXPECT_EQ(Camera::main(), a);  // a disabled camera is no camera
    b->SetEnabled(true);
    EXPECT_EQ(Camera::allCameras(), (std::vector<std::shared_ptr<Camera>>{a, b}));  // b enabled again: last
    EXPECT_EQ(Camera::main(), b);

    b->gameObject()->SetActive(false);
    EXPECT_EQ(Camera::main(), a);
    EXPECT_EQ(Camera::allCamerasCount(), 1);
    Object::DestroyImmediate(a->gameObject());
    EXPECT_EQ(Camera::main(), nullptr);
    EXPECT_EQ(Camera::allCamerasCount(), 0);
    b->gameObject()->SetActive(true);
    EXPECT_EQ(Camera::main(), b);
}

TEST_F(CameraTest, TemplatesCarryTheirCameraSettingsIntoCopies) {
    auto tpl = GameObject::CreateTemplate("rig");
    auto cam = tpl->AddComponent<Camera>();
    cam->Deserialize(nlohmann::json{{"orthographic", true},
                                    {"orthographicSize", 7.5},
                                    {"fieldOfView", 40},
                                    {"aspect", 1.5},
                                    {"nearClipPlane", 1},
                                    {"farClipPlane", 50},
                                    {"depth", 3},
                                    {"mainTagged", true},
                                    {"bogus", 1}});
    cam->Deserialize(nlohmann::json{{"fieldOfView", "wide"}});
    EXPECT_EQ(CountLogged(LogType::Warning, "fieldOfView is not a number"), 1);
    EXPECT_EQ(Camera::allCamerasCount(), 0);  // templates never wake

    auto copy = GameObject::Instantiate(tpl)->GetComponent<Camera>();
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->orthographic());
    EXPECT_EQ(copy->orthographicSize(), 7.5f);
    EXPECT_EQ(copy->fieldOfView(), 40.0f);
    EXPECT_EQ(copy->aspect(), 1.5f);
    EXPECT_EQ(copy->nearClipPlane(), 1.0f);
    EXPECT_EQ(copy->farClipPlane(), 50.0f);
    EXPECT_EQ(copy->depth(), 3.0f);
    EXPECT_EQ(Camera::main(), copy);
}

TEST_F(CameraTest, ScriptsCanAddACameraByName) {
    auto go = GameObject::Create("byName");
    auto added = go->AddComponent("Camera");
    ASSERT_TRUE(added);
    EXPECT_EQ(Camera::main().get(), added.get());
}

TEST_F(CameraTest, ADestroyedCameraThrowsNamingItself) {
    auto cam = LookingDown();
    Object::DestroyImmediate(cam);
    EXPECT_THROW(cam->ScreenPointToRay({0, 0, 0}), MissingReferenceError);
    EXPECT_THROW(cam->SetOrthographicSize(3), MissingReferenceError);
}

}  // namespace
}  // namespace rook::engine
