#include "platform/engine/scene/TemplateReader.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/engine/camera/Camera.h"
#include "platform/engine/math/Ray.h"
#include "platform/engine/scene/Behaviour.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/rig/Brain.h"
#include "platform/rig/VirtualCamera.h"
#include "testing/BundleTest.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/scene/SceneManager.h"

namespace rook::engine {
namespace {

class Health : public Behaviour {
    ROOK_COMPONENT(Health)

public:
    int hp = 0;
    std::string label;

    void Deserialize(const nlohmann::json& fields) override {
        hp = fields.value("hp", 0);
        label = fields.value("label", "");
    }

protected:
    void Awake() override { Journal().push_back("Awake " + gameObject()->name() + " " + std::to_string(hp)); }
    void CopyTo(Component& clone) const override {
        auto& h = static_cast<Health&>(clone);
        h.hp = hp;
        h.label = label;
    }
};
ROOK_REGISTER_COMPONENT(Health);

// Named apart from the other tests' components: templates find types by name in one registry
// for the whole process, and another test's class of the same name would take its place.
class PrefabTag : public Component {
    ROOK_COMPONENT(PrefabTag)
};
ROOK_REGISTER_COMPONENT(PrefabTag);

using TemplateReaderTest = BundleTest;

TEST_F(TemplateReaderTest, ATemplateFromABundleInstantiatesIntoSceneObjects) {
    auto bundle = ZipWriter()
                      .Add("heroes/Hero.prefab", R"({
        "layer": 8, "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2],
        "components": [{"type": "Health", "fields": {"hp": 30, "label": "boss"}}, {"type": "PrefabTag"}],
        "children": [
            {"name": "Weapon", "position": [0, 1, 0],
             "components": [{"type": "Health", "enabled": false, "fields": {"hp": 5}}]},
            {"name": "Shadow", "active": false, "children": [{}]}
        ]})")
                      .Load();
    auto prefab = bundle->LoadAsset<GameObject>("hero");
    ASSERT_TRUE(prefab);

    // A template: named after the asset, outside the scene, its components asleep.
    EXPECT_EQ(prefab->name(), "Hero");
    EXPECT_TRUE(prefab->isTemplate());
    EXPECT_FALSE(prefab->activeInHierarchy());
    EXPECT_EQ(GameObject::Find("Hero"), nullptr);
    EXPECT_EQ(SceneManager::GetActiveScene().rootCount(), 0);
    EXPECT_TRUE(Journal().empty());
    EXPECT_EQ(prefab->GetComponent<Health>()->label, "boss");

    auto hero = GameObject::Instantiate(prefab);
    ASSERT_TRUE(IsAlive(hero));
    EXPECT_EQ(GameObject::Find("Hero(Clone)"), hero);
    EXPECT_EQ(hero->layer(), 8);
    EXPECT_EQ(hero->GetComponent<Health>()->hp, 30);
    EXPECT_NE(hero->GetComponent<Health>(), prefab->GetComponent<Health>());
    EXPECT_TRUE(hero->GetComponent("PrefabTag"));
    auto t = hero->transform();
    ASSERT_EQ(t->childCount(), 2);
    auto weapon = t->Find("Weapon")->gameObject();
    EXPECT_EQ(weapon->GetComponent<Health>()->hp, 5);
    EXPECT_FALSE(weapon->GetComponent<Health>()->enabled());
    // Rotated a quarter turn about y and scaled by 2: the weapon's local up stays up.
    const Vector3 p = weapon->transform()->position();
    EXPECT_NEAR(p.x, 1, 1e-5);
    EXPECT_NEAR(p.y, 4, 1e-5);
    EXPECT_NEAR(p.z, 3, 1e-5);
    EXPECT_NEAR(t->localScale().x, 2, 1e-6);
    auto shadow = t->Find("Shadow")->gameObject();
    EXPECT_FALSE(shadow->activeSelf());
    EXPECT_EQ(shadow->transform()->GetChild(0)->gameObject()->name(), "GameObject");
    EXPECT_EQ(Journal(), (std::vector<std::string>{"Awake Hero(Clone) 30", "Awake Weapon 5"}));

    // The clone is a scene object of its own: the template going with its bundle leaves it.
    bundle->Unload(true);
    EXPECT_TRUE(prefab->destroyed());
    EXPECT_TRUE(IsAlive(hero));
    EXPECT_EQ(hero->GetComponent<Health>()->hp, 30);
    RunFrames(2);
    EXPECT_TRUE(Logged(LogType::Error).empty());
    EXPECT_TRUE(Logged(LogType::Warning).empty());
}

TEST_F(TemplateReaderTest, BadPartsAreSkippedAndTheRestLoads) {
    auto prefab = TemplateReader::Read(R"({
        "name": "Root", "layer": 40, "position": [1, "x", 3], "scale": 2,
        "components": [
            {"type": "Nobody"}, {"fields": {}}, {"type": "Transform"}, 7,
            {"type": "Health", "fields": {"hp": "many"}},
            {"type": "PrefabTag"}
        ],
        "children": [3, {"name": "Kept", "active": "yes"}]
    })",
                                       "root");
    ASSERT_TRUE(prefab);
    EXPECT_EQ(prefab->name(), "Root");
    EXPECT_EQ(prefab->layer(), 0);
    EXPECT_EQ(prefab->transform()->localPosition(), kVectorZero);
    EXPECT_EQ(prefab->transform()->localScale(), kVectorOne);
    EXPECT_TRUE(prefab->GetComponent("PrefabTag"));
    EXPECT_EQ(prefab->GetComponent<Health>()->hp, 0);  // its fields failed, the component stays
    ASSERT_EQ(prefab->transform()->childCount(), 1);
    EXPECT_TRUE(prefab->transform()->GetChild(0)->gameObject()->activeSelf());

    for (const char* says : {"the component type 'Nobody' is not registered", "component 1: a component needs",
                             "component 2: the Transform is described", "component 3: a component needs",
                             "\"position\" is not an array of 3 numbers", "\"scale\" is not an array of 3 numbers",
                             "child 0 is not an object", "object 'Root/Kept': \"active\" is not true or false"}) {
        EXPECT_EQ(CountLogged(LogType::Warning, says), 1) << says;
    }
    EXPECT_EQ(CountLogged(LogType::Error, "Deserialize of Health on 'Root' failed"), 1);
    EXPECT_EQ(CountLogged(LogType::Error, "40 refused"), 1);

    EXPECT_EQ(TemplateReader::Read("[]", "list"), nullptr);
    EXPECT_EQ(TemplateReader::Read("{\"name\": ", "cut"), nullptr);
    EXPECT_EQ(CountLogged(LogType::Error, "Template 'list': the description is not a JSON object"), 1);
    EXPECT_EQ(CountLogged(LogType::Error, "Template 'cut': the description is not valid JSON"), 1);
}

TEST_F(TemplateReaderTest, NestingBeyondTheLimitIsLeftOut) {
    std::string json;
    constexpr int levels = TemplateReader::kMaxDepth + 50;
    for (int i = 0; i < levels; ++i) json += R"({"children": [)";
    json += "{}";
    for (int i = 0; i < levels; ++i) json += "]}";

    auto prefab = TemplateReader::Read(json, "deep");
    ASSERT_TRUE(prefab);
    int depth = 0;
    for (auto t = prefab->transform(); t->childCount() > 0; t = t->GetChild(0)) ++depth;
    EXPECT_EQ(depth, TemplateReader::kMaxDepth);
    EXPECT_EQ(CountLogged(LogType::Warning, "nested deeper than"), 1);
}

// A world-map scene as one template: the real camera with its brain, the overview and two
// standby virtual cameras, the flat touch mask on layer 10, the map surface on layer 11 and a
// building on layer 14. Its copy is read back field by field and works as a rig and as ground.
TEST_F(TemplateReaderTest, AWorldMapTemplateCarriesTheRigAndColliderFields) {
    auto prefab = TemplateReader::Read(R"({
        "name": "WorldMap",
        "children": [
            {"name": "MapCamera", "components": [
                {"type": "Camera", "fields": {"orthographic": true, "orthographicSize": 6}},
                {"type": "Brain", "fields": {"defaultBlend": 0.5, "ignoreTimeScale": true}}]},
            {"name": "MapVCamera", "position": [0, 10, -6.84], "rotation": [55, 0, 0], "components": [
                {"type": "VirtualCamera", "fields": {"orthographicSize": 10, "nearClipPlane": 0.5,
                                                     "farClipPlane": 500, "followOffset": [0, 10, -5]}}]},
            {"name": "StandbyMoveVCamera", "active": false,
             "components": [{"type": "VirtualCamera", "fields": {"orthographicSize": 10}}]},
            {"name": "StandbyCloseVCamera", "active": false,
             "components": [{"type": "VirtualCamera", "fields": {"orthographicSize": 8, "fieldOfView": 40}}]},
            {"name": "TouchMask", "layer": 10, "rotation": [90, 0, 0],
             "components": [{"type": "BoxCollider", "fields": {"center": [0, 0, 0], "size": [40, 30, 0]}}]},
            {"name": "Map", "layer": 11, "position": [0, -0.5, 0],
             "components": [{"type": "MeshCollider", "fields": {"plane": [60, 40]}}]},
            {"name": "Castle", "layer": 14, "position": [5, 0, 5],
             "components": [{"type": "BoxCollider", "fields": {"center": [0, 1, 0], "size": [2, 2, 2]}}]},
            {"name": "CameraArea", "layer": 9, "components": [
                {"type": "BoxCollider2D", "enabled": false, "fields": {"offset": [1, 2], "size": [30, 20]}}]}
        ]})",
                                       "worldmap");
    ASSERT_TRUE(prefab);
    EXPECT_TRUE(Logged(LogType::Warning).empty());
    auto map = GameObject::Instantiate(prefab);
    auto t = map->transform();
    auto part = [&t](const char* name) { return t->Find(name)->gameObject(); };

    auto brain = part("MapCamera")->GetComponent<rig::Brain>();
    ASSERT_TRUE(brain);
    EXPECT_EQ(brain->defaultBlend(), 0.5f);
    EXPECT_TRUE(brain->ignoreTimeScale());
    auto overview = part("MapVCamera")->GetComponent<rig::VirtualCamera>();
    EXPECT_EQ(overview->m_Lens.OrthographicSize, 10.0f);
    EXPECT_EQ(overview->m_Lens.NearClipPlane, 0.5f);
    EXPECT_EQ(overview->m_Lens.FarClipPlane, 500.0f);
    EXPECT_EQ(overview->body().m_FollowOffset, Vector3(0, 10, -5));
    auto close = part("StandbyCloseVCamera")->GetComponent<rig::VirtualCamera>();
    EXPECT_EQ(close->m_Lens.OrthographicSize, 8.0f);
    EXPECT_EQ(close->m_Lens.FieldOfView, 40.0f);
    EXPECT_FALSE(close->isLive());
    EXPECT_EQ(part("TouchMask")->GetComponent<physics::BoxCollider>()->size(), Vector3(40, 30, 0));
    EXPECT_EQ(part("Castle")->GetComponent<physics::BoxCollider>()->center(), Vector3(0, 1, 0));
    EXPECT_EQ(part("Map")->GetComponent<physics::MeshCollider>()->triangles().size(), 6u);
    auto area = part("CameraArea")->GetComponent<physics::BoxCollider2D>();
    EXPECT_EQ(area->offset(), Vector2(1, 2));
    EXPECT_EQ(area->size(), Vector2(30, 20));
    EXPECT_FALSE(area->enabled());

    // The brain follows the only live virtual camera, and each layer mask finds its ground.
    RunFrames(1);
    EXPECT_EQ(brain->ActiveVirtualCamera(), overview);
    EXPECT_EQ(part("MapCamera")->GetComponent<Camera>()->orthographicSize(), 10.0f);
    const Ray down({5.5f, 50, 5.5f}, {0, -1, 0});
    physics::RaycastHit hit;
    for (const auto& [mask, name] : std::vector<std::pair<int, std::string>>{
             {1 << 10, "TouchMask"}, {1 << 11, "Map"}, {0x4800, "Castle"}}) {
        ASSERT_TRUE(physics::Physics::Raycast(down, hit, 5000, mask)) << name;
        EXPECT_EQ(hit.gameObject()->name(), name);
    }
    EXPECT_TRUE(Logged(LogType::Error).empty());
}

}  // namespace
}  // namespace rook::engine
