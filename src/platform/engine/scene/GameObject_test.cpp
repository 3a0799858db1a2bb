/*
 * Drives game objects through their public calls and checks what can be seen from outside:
 * handles, hierarchy state, lookups, clones and console lines. Small helper components write to
 * the shared Journal() as they wake, die or receive a message, so comparing the journal shows both
 * which callbacks ran and their order. CountLogged does the same for refusals, by counting console
 * lines that contain a text. The tests rely on starting with an empty scene and journal, since
 * several compare the whole journal or exact root counts.
 */
#include "platform/engine/scene/GameObject.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/engine/scene/Behaviour.h"
#include "testing/EngineTest.h"
#include "platform/engine/scene/SceneManager.h"

namespace rook::engine {
namespace {

// Journals its waking and destruction under the object's name at that moment, so a clone's entry
// can be told from its original's.
class Marker : public Behaviour {
    ROOK_COMPONENT(Marker)

public:
    int value = 0;

protected:
    void Awake() override { Journal().push_back("Awake " + gameObject()->name()); }
    // Lifecycle::Teardown calls this only for a component that has woken, and before it counts as
    // destroyed, so gameObject() can still be used here.
    void OnDestroy() override { Journal().push_back("OnDestroy " + gameObject()->name()); }
    // The cast is unchecked, so the clone passed in must be a Marker. Only value is carried over
    // here; the enabled flag is not this hook's work.
    void CopyTo(Component& clone) const override { static_cast<Marker&>(clone).value = value; }
};

// No copy hook: a clone gets a fresh one.
class Plain : public Component {
    ROOK_COMPONENT(Plain)

public:
    // With no CopyTo to carry it, this is back at 0 in a clone whatever the original held.
    int value = 0;
};

// Cannot be made by a factory, so it cannot be cloned or added by name.
class NeedsArgument : public Component {
    ROOK_COMPONENT(NeedsArgument)

public:
    // The required argument makes the type fail is_default_constructible_v, so
    // AddComponent<NeedsArgument>(5) attaches it without registering a factory.
    explicit NeedsArgument(int v) : value(v) {}
    int value;
};

using GameObjectTest = EngineTest;

// Destruction and memory are separate: the handles held here keep the C++ objects allocated, so
// later calls reach real objects and are refused with MissingReferenceError.
TEST_F(GameObjectTest, DestroyedObjectsStayInMemoryAndRefuseUse) {
    auto go = GameObject::Create("Launcher");
    auto child = GameObject::Create("child");
    child->transform()->SetParent(go->transform());
    auto marker = go->AddComponent<Marker>();
    auto transform = go->transform();
    int id = go->GetInstanceID();

    Object::DestroyImmediate(go);

    // The explicit list type converts four different handle types to their common base. Destroying
    // the parent must also mark its child, its Transform and its other component.
    for (const std::shared_ptr<Object>& o : std::initializer_list<std::shared_ptr<Object>>{go, child, marker, transform}) {
        EXPECT_TRUE(o->destroyed());
        EXPECT_FALSE(IsAlive(o));
    }
    // The id stays readable after destruction, unlike the name, so code can still identify a dead
    // object.
    EXPECT_EQ(go->GetInstanceID(), id);
    // A try block is used in place of EXPECT_THROW because the message matters: it must still give
    // the type and old name, although name() itself now throws.
    try {
        go->SetActive(true);
        FAIL() << "no error";
    } catch (const MissingReferenceError& e) {
        EXPECT_NE(std::string(e.what()).find("'GameObject' named 'Launcher'"), std::string::npos) << e.what();
    }
    EXPECT_THROW(go->name(), MissingReferenceError);
    EXPECT_THROW(go->transform(), MissingReferenceError);
    EXPECT_THROW(go->AddComponent<Plain>(), MissingReferenceError);
    EXPECT_THROW(transform->position(), MissingReferenceError);
    EXPECT_THROW(marker->gameObject(), MissingReferenceError);
    EXPECT_THROW(child->transform(), MissingReferenceError);
    EXPECT_EQ(GameObject::Find("Launcher"), nullptr);
    EXPECT_EQ(SceneManager::GetActiveScene().rootCount(), 0);
    // Destroying again, or a null handle, is harmless.
    Object::DestroyImmediate(go);
    Object::Destroy(nullptr);
    EXPECT_FALSE(IsAlive(std::shared_ptr<GameObject>()));
}

// A set drops duplicates, so 50 rounds of object, Transform and Plain give 150 entries only if no
// id repeats across the three kinds.
TEST_F(GameObjectTest, InstanceIdsAreUniqueAndNeverZero) {
    std::set<int> ids;
    for (int i = 0; i < 50; ++i) {
        auto go = GameObject::Create();
        ids.insert(go->GetInstanceID());
        ids.insert(go->transform()->GetInstanceID());
        ids.insert(go->AddComponent<Plain>()->GetInstanceID());
    }
    EXPECT_EQ(ids.size(), 150u);
    EXPECT_FALSE(ids.contains(0));
}

// Each case sets the three flags anew, so nothing carries over from the case before. With {false,
// true, true} the leaf keeps activeSelf true yet is inactive in the hierarchy, because its root is
// off.
TEST_F(GameObjectTest, ActiveInHierarchyFollowsAncestors) {
    auto root = GameObject::Create("root");
    auto mid = GameObject::Create("mid");
    auto leaf = GameObject::Create("leaf");
    mid->transform()->SetParent(root->transform());
    leaf->transform()->SetParent(mid->transform());

    struct Case {
        bool root, mid, leaf;
        bool leafInHierarchy;
    } const cases[] = {
        {true, true, true, true},
        {false, true, true, false},
        {true, false, true, false},
        {true, true, false, false},
    };
    for (const auto& c : cases) {
        root->SetActive(c.root);
        mid->SetActive(c.mid);
        leaf->SetActive(c.leaf);
        EXPECT_EQ(leaf->activeSelf(), c.leaf);
        EXPECT_EQ(leaf->activeInHierarchy(), c.leafInHierarchy);
    }
}

// A bare name matches at any depth, while a leading slash ties the first part to a root. That is
// why "Panel" is found and "/Panel" is not.
TEST_F(GameObjectTest, FindSeesActiveSceneObjectsOnly) {
    auto sdk = GameObject::Create("SDK");
    auto ui = GameObject::Create("UI");
    auto panel = GameObject::Create("Panel");
    panel->transform()->SetParent(ui->transform());
    auto hidden = GameObject::Create("Hidden");
    hidden->SetActive(false);
    auto prefab = GameObject::CreateTemplate("Prefab");

    EXPECT_EQ(GameObject::Find("SDK"), sdk);
    EXPECT_EQ(GameObject::Find("Panel"), panel);
    EXPECT_EQ(GameObject::Find("UI/Panel"), panel);
    EXPECT_EQ(GameObject::Find("/UI/Panel"), panel);
    EXPECT_EQ(GameObject::Find("/Panel"), nullptr);  // not a root
    EXPECT_EQ(GameObject::Find("Hidden"), nullptr);
    EXPECT_EQ(GameObject::Find("Prefab"), nullptr);
    EXPECT_EQ(GameObject::Find(""), nullptr);
    // Panel's own flag stays true; it disappears from Find because its parent is now inactive.
    ui->SetActive(false);
    EXPECT_EQ(GameObject::Find("Panel"), nullptr);
}

TEST_F(GameObjectTest, LayersOutsideZeroTo31AreRefused) {
    auto go = GameObject::Create();
    for (int layer : {0, 5, 31}) {
        go->SetLayer(layer);
        EXPECT_EQ(go->layer(), layer);
    }
    // A refused value leaves the layer alone, so both rounds still read 31, the last value
    // accepted above. Each refusal logs one error, hence the count of 2.
    for (int layer : {-1, 32}) {
        go->SetLayer(layer);
        EXPECT_EQ(go->layer(), 31);
    }
    EXPECT_EQ(CountLogged(LogType::Error, "[0...31]"), 2);
}

// Survival is decided at the root: Part asks to be kept but is a child, so it gets a warning and
// is destroyed together with Level.
TEST_F(GameObjectTest, LoadSceneKeepsOnlySurvivingRoots) {
    auto launcher = GameObject::Create("Launcher");
    launcher->DontDestroyOnLoad();
    auto level = GameObject::Create("Level");
    auto part = GameObject::Create("Part");
    part->transform()->SetParent(level->transform());
    part->DontDestroyOnLoad();  // only roots can survive
    EXPECT_EQ(CountLogged(LogType::Warning, "only works for root"), 1);
    level->AddComponent<Marker>();

    // The callback fills the new scene, so Map has to show up among the roots of "World" and not
    // be swept away with the old ones.
    SceneManager::LoadScene("World", [] { GameObject::Create("Map"); });

    EXPECT_EQ(SceneManager::GetActiveScene().name(), "World");
    EXPECT_TRUE(IsAlive(launcher));
    EXPECT_FALSE(IsAlive(level));
    EXPECT_FALSE(IsAlive(part));
    EXPECT_EQ(Journal(), (std::vector<std::string>{"Awake Level", "OnDestroy Level"}));
    auto roots = SceneManager::GetActiveScene().GetRootGameObjects();
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_EQ(roots[0]->name(), "Map");
    // Launcher outlives the load but is not listed under the active scene. Map is the one root
    // there, and adding Launcher makes two in total.
    EXPECT_EQ(SceneManager::GetAllRootGameObjects().size(), 2u);
}

// Lookups by type use a dynamic cast over the components in order, so a base type matches too and
// the first match wins: Behaviour yields m1, not m2.
TEST_F(GameObjectTest, ComponentsFoundByTypeAndName) {
    auto go = GameObject::Create("go");
    auto child = GameObject::Create("child");
    child->transform()->SetParent(go->transform());
    auto m1 = go->AddComponent<Marker>();
    auto m2 = go->AddComponent<Marker>();
    auto inChild = child->AddComponent<Plain>();

    EXPECT_EQ(go->GetComponent<Marker>(), m1);
    EXPECT_EQ(go->GetComponents<Marker>().size(), 2u);
    EXPECT_EQ(go->GetComponent<Behaviour>(), m1);
    EXPECT_EQ(go->GetComponent<Transform>(), go->transform());
    EXPECT_EQ(go->GetComponent("Marker"), m1);
    EXPECT_EQ(go->GetComponent("Transform"), go->transform());
    EXPECT_EQ(go->GetComponent("Nothing"), nullptr);
    EXPECT_EQ(go->GetComponent<Plain>(), nullptr);
    EXPECT_EQ(go->GetComponentInChildren<Plain>(), inChild);
    // The child has no Marker of its own, so the search climbs to go and returns its first one.
    EXPECT_EQ(child->GetComponentInParent<Marker>(), m1);
    child->SetActive(false);
    EXPECT_EQ(go->GetComponentInChildren<Plain>(), nullptr);
    EXPECT_EQ(go->GetComponentInChildren<Plain>(true), inChild);
    EXPECT_EQ(go->GetComponentsInChildren<Component>(true).size(), 5u);  // 2 transforms, 2 markers, 1 plain

    // Removing the first match lets the next component of that type take its place in lookups.
    Object::DestroyImmediate(m1);
    EXPECT_EQ(go->GetComponent<Marker>(), m2);
}

TEST_F(GameObjectTest, AddComponentByRegisteredName) {
    auto go = GameObject::Create("go");
    go->AddComponent<Marker>();  // registers the type
    auto byName = go->AddComponent("Marker");
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName->TypeName(), "Marker");
    EXPECT_EQ(go->GetComponents<Marker>().size(), 2u);

    EXPECT_EQ(go->AddComponent("NoSuchType"), nullptr);
    // Null is returned here as well, since an object has its Transform from the start. The count
    // below matches only the text about NoSuchType, so it stays at 1.
    EXPECT_EQ(go->AddComponent("Transform"), nullptr);
    EXPECT_EQ(CountLogged(LogType::Error, "no component type is named 'NoSuchType'"), 1);

    // The lookup goes by the registered name, which need not be the type's own: "Alias" produces a
    // Plain.
    ComponentRegistry::Register("Alias", [] { return std::make_shared<Plain>(); });
    auto alias = go->AddComponent("Alias");
    ASSERT_NE(alias, nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<Plain>(alias), nullptr);
}

// Covers what a clone takes over (layer, position, children, flags), what depends on a copy hook,
// and what is left out when a component has no factory.
TEST_F(GameObjectTest, InstantiateCopiesTheTreeAndItsComponents) {
    auto original = GameObject::Create("Unit");
    original->transform()->SetPosition({1, 2, 3});
    original->SetLayer(7);
    auto marker = original->AddComponent<Marker>();
    marker->value = 42;
    // Disabling does not prevent waking: Awake depends on the object being active, so the clone's
    // Marker still journals its Awake while staying disabled.
    marker->SetEnabled(false);
    original->AddComponent<Plain>()->value = 9;
    original->AddComponent<NeedsArgument>(5);
    auto weapon = GameObject::Create("Weapon");
    weapon->transform()->SetParent(original->transform());
    weapon->transform()->SetLocalPosition({0, 1, 0});
    weapon->SetActive(false);
    weapon->AddComponent<Marker>();
    // Drops the "Awake Unit" entry made during setup, so the final comparison sees only what
    // Instantiate caused.
    Journal().clear();

    auto clone = GameObject::Instantiate(original);

    EXPECT_EQ(clone->name(), "Unit(Clone)");
    EXPECT_NE(clone->GetInstanceID(), original->GetInstanceID());
    EXPECT_EQ(clone->layer(), 7);
    EXPECT_EQ(clone->transform()->position(), Vector3(1, 2, 3));
    auto clonedMarker = clone->GetComponent<Marker>();
    ASSERT_NE(clonedMarker, nullptr);
    EXPECT_NE(clonedMarker, marker);
    EXPECT_EQ(clonedMarker->value, 42);  // copied by its hook
    EXPECT_FALSE(clonedMarker->enabled());
    EXPECT_EQ(clone->GetComponent<Plain>()->value, 0);  // fresh
    // A component that cannot be made is left out with one error, and the rest of the copy still
    // goes ahead.
    EXPECT_EQ(clone->GetComponent<NeedsArgument>(), nullptr);
    EXPECT_EQ(CountLogged(LogType::Error, "'NeedsArgument' is not registered"), 1);
    ASSERT_EQ(clone->transform()->childCount(), 1);
    auto clonedWeapon = clone->transform()->GetChild(0)->gameObject();
    // Only the top object gets the "(Clone)" suffix; children keep their names, so paths below the
    // clone still work.
    EXPECT_EQ(clonedWeapon->name(), "Weapon");
    EXPECT_FALSE(clonedWeapon->activeSelf());
    EXPECT_EQ(clonedWeapon->transform()->localPosition(), Vector3(0, 1, 0));
    // Only the active part wakes, once the copy is complete.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"Awake Unit(Clone)"}));
}

// The original is a root, so its local x is 1. Under a holder at x = 100 the clone keeps that
// local 1 and lands at world x = 101.
TEST_F(GameObjectTest, InstantiateUnderAParentKeepsLocalValues) {
    auto holder = GameObject::Create("holder");
    holder->transform()->SetPosition({100, 0, 0});
    auto original = GameObject::Create("item");
    original->transform()->SetPosition({1, 0, 0});
    auto clone = GameObject::Instantiate(original, holder->transform());
    EXPECT_EQ(clone->transform()->parent(), holder->transform());
    EXPECT_EQ(clone->transform()->localPosition(), Vector3(1, 0, 0));
    EXPECT_EQ(clone->transform()->position(), Vector3(101, 0, 0));
}

// A template can have activeSelf true and still be inactive in the hierarchy, so its Marker stays
// asleep until a copy enters the scene.
TEST_F(GameObjectTest, TemplatesNeverWakeAndDieWithTheirLastHandle) {
    auto prefab = GameObject::CreateTemplate("Prefab");
    prefab->AddComponent<Marker>();
    EXPECT_TRUE(prefab->isTemplate());
    EXPECT_TRUE(prefab->activeSelf());
    EXPECT_FALSE(prefab->activeInHierarchy());
    EXPECT_TRUE(Journal().empty());
    EXPECT_TRUE(SceneManager::GetAllRootGameObjects().empty());

    auto copy = GameObject::Instantiate(prefab);
    EXPECT_FALSE(copy->isTemplate());
    EXPECT_EQ(Journal(), (std::vector<std::string>{"Awake Prefab(Clone)"}));

    // This handle keeps the component's memory but not its object. When the last template handle
    // goes, the component is marked destroyed, while the copy lives on in the scene.
    std::shared_ptr<Marker> kept = prefab->GetComponent<Marker>();
    prefab.reset();
    EXPECT_TRUE(kept->destroyed());
    EXPECT_THROW(kept->gameObject(), MissingReferenceError);
    EXPECT_TRUE(IsAlive(copy));
}

// A component has no name of its own: it shares its object's, so a rename through Plain shows on
// the object and on its Transform.
TEST_F(GameObjectTest, RenamingAComponentRenamesItsObject) {
    auto go = GameObject::Create("before");
    auto plain = go->AddComponent<Plain>();
    plain->SetName("after");
    EXPECT_EQ(go->name(), "after");
    EXPECT_EQ(go->transform()->name(), "after");
    EXPECT_EQ(plain->Describe(), "Plain on 'after'");
}

}  // namespace
}  // namespace rook::engine

namespace rook::engine {
namespace {

// Receives onLoginSuccess and journals it under its tag, or throws when the tag is "fails", to
// show what one broken receiver does to the others.
class Listener : public Component {
    ROOK_COMPONENT(Listener)

public:
    explicit Listener(std::string tag = "") : tag_(std::move(tag)) {
        // The handler captures this, so it may be called only while the component exists.
        RegisterMethod("onLoginSuccess", [this](const std::string& arg) {
            if (tag_ == "fails") throw std::runtime_error("listener broke");
            Journal().push_back(tag_ + " got " + arg);
        });
    }

private:
    std::string tag_;
};

using SendMessageTest = EngineTest;

// The throwing listener sits between two working ones, so "last" in the journal proves that
// delivery goes on after an exception, which ends up as one console error.
TEST_F(SendMessageTest, ReachesEveryComponentWithTheMethod) {
    auto sdk = GameObject::Create("SDK");
    sdk->AddComponent<Listener>("first");
    sdk->AddComponent<Plain>();
    sdk->AddComponent<Listener>("fails");
    sdk->AddComponent<Listener>("last");
    EXPECT_TRUE(sdk->SendMessage("onLoginSuccess", "{\"uid\":1}"));
    EXPECT_EQ(Journal(), (std::vector<std::string>{"first got {\"uid\":1}", "last got {\"uid\":1}"}));
    EXPECT_EQ(CountLogged(LogType::Error, "listener broke"), 1);
}

TEST_F(SendMessageTest, WithoutAReceiverItWarns) {
    auto sdk = GameObject::Create("SDK");
    // The method name matches but the signature does not. SendMessage looks for methods taking one
    // string, so this one does not count as a receiver.
    sdk->AddComponent<Plain>()->RegisterMethod("onLoginSuccess", [] {});  // no string argument
    EXPECT_FALSE(sdk->SendMessage("onLoginSuccess", "x"));
    EXPECT_EQ(CountLogged(LogType::Warning, "SendMessage onLoginSuccess has no receiver!"), 1);
}

}  // namespace
}  // namespace rook::engine
