#pragma once
// Scene objects. A game object has a name, an active flag, a layer, a Transform and its
// components. Objects made with Create belong to the active scene; templates (CreateTemplate)
// belong to no scene: they are never active in the hierarchy, their components never wake,
// Find does not see them, and Instantiate turns them into scene objects.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/engine/scene/Component.h"
#include "platform/engine/scene/ComponentRegistry.h"
#include "platform/engine/scene/Object.h"
#include "platform/engine/scene/Transform.h"

namespace rook::engine {

class GameObject final : public Object {
    struct Key {
        explicit Key() = default;
    };

public:
    static constexpr std::string_view kTypeName = "GameObject";

    GameObject(Key, std::string name, bool inScene);
    ~GameObject() override;

    static std::shared_ptr<GameObject> Create(std::string name = "New Game Object");
    static std::shared_ptr<GameObject> CreateTemplate(std::string name);
    // The first object active in the hierarchy with that name, searching the roots in order,
    // depth first. A name with "/" is a path: "/a/b" starts at a root named "a", "a/b" at any
    // active object named "a". Null when there is none.
    static std::shared_ptr<GameObject> Find(std::string_view name);
    // A deep copy of `original` (a scene object or a template) with its components, named
    // original's name + "(Clone)". Under `parent` it keeps original's local values; at the top
    // level it takes original's world position and rotation. Its components wake once the
    // whole copy is in place.
    static std::shared_ptr<GameObject> Instantiate(const std::shared_ptr<GameObject>& original,
                                                   const std::shared_ptr<Transform>& parent = nullptr);

    std::string_view TypeName() const override { return kTypeName; }
    void SetName(std::string name) override;

    std::shared_ptr<Transform> transform() const;

    bool activeSelf() const;
    bool activeInHierarchy() const;
    void SetActive(bool active);
    // 0 to 31; other values are refused with an error on the console.
    int layer() const;
    void SetLayer(int layer);
    bool isTemplate() const;

    // Marks a root object to survive SceneManager::LoadScene.
    void DontDestroyOnLoad();
    bool isDontDestroyOnLoad() const;

    // Adds a component. Awake and OnEnable run at once when the object is active in the
    // hierarchy, otherwise when it first becomes so.
    template <class T, class... Args>
    std::shared_ptr<T> AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a component type");
        static_assert(!std::is_same_v<T, Transform>, "every object has its Transform already");
        if constexpr (sizeof...(Args) == 0 && std::is_default_constructible_v<T>) {
            static const bool registered = (ComponentRegistry::Register<T>(), true);
            (void)registered;
        }
        CheckAlive();
        if (!CanAddComponent(T::kTypeName)) return nullptr;
        auto component = std::make_shared<T>(std::forward<Args>(args)...);
        Attach(component);
        return component;
    }
    // By registered type name; null, with an error on the console, for an unknown name.
    std::shared_ptr<Component> AddComponent(std::string_view typeName);

    template <class T>
    std::shared_ptr<T> GetComponent() const {
        CheckAlive();
        for (const auto& c : components_) {
            if (auto typed = std::dynamic_pointer_cast<T>(c)) return typed;
        }
        return nullptr;
    }
    std::shared_ptr<Component> GetComponent(std::string_view typeName) const;
    template <class T>
    std::vector<std::shared_ptr<T>> GetComponents() const {
        CheckAlive();
        std::vector<std::shared_ptr<T>> found;
        for (const auto& c : components_) {
            if (auto typed = std::dynamic_pointer_cast<T>(c)) found.push_back(std::move(typed));
        }
        return found;
    }
    // This object first, then its descendants depth first; objects inactive in the hierarchy
    // only with includeInactive.
    template <class T>
    std::shared_ptr<T> GetComponentInChildren(bool includeInactive = false) const {
        std::shared_ptr<T> found;
        VisitTree(includeInactive, [&found](const std::shared_ptr<Component>& c) {
            found = std::dynamic_pointer_cast<T>(c);
            return found != nullptr;
        });
        return found;
    }
    template <class T>
    std::vector<std::shared_ptr<T>> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<std::shared_ptr<T>> found;
        VisitTree(includeInactive, [&found](const std::shared_ptr<Component>& c) {
            if (auto typed = std::dynamic_pointer_cast<T>(c)) found.push_back(std::move(typed));
            return false;
        });
        return found;
    }
    // This object first, then its ancestors.
    template <class T>
    std::shared_ptr<T> GetComponentInParent(bool includeInactive = false) const {
        CheckAlive();
        for (const GameObject* g = this; g; g = g->parent_.lock().get()) {
            if (!includeInactive && !g->activeInHierarchy()) continue;
            if (auto found = g->GetComponent<T>()) return found;
        }
        return nullptr;
    }

    // Calls the one-string method `method` of every component that registered one. Without
    // any, a warning goes to the console. Returns whether any component received it.
    bool SendMessage(const std::string& method, const std::string& arg);

protected:
    void DestroyNow() override;

private:
    friend class Lifecycle;
    friend class SceneManager;
    friend class Transform;
    friend class Component;

    static std::shared_ptr<GameObject> Make(std::string name, bool inScene);
    static std::shared_ptr<GameObject> CloneTree(const GameObject& original);
    bool CanAddComponent(std::string_view typeName) const;
    void Attach(const std::shared_ptr<Component>& component);
    // Calls `visit` for the components of this subtree until it returns true.
    void VisitTree(bool includeInactive, const std::function<bool(const std::shared_ptr<Component>&)>& visit) const;
    // This object and its descendants, parents before children.
    void CollectTree(std::vector<std::shared_ptr<GameObject>>& out);
    const GameObject& Root() const;
    // Removes the object from its parent's children or from the scene's roots.
    void Unlink();

    std::weak_ptr<GameObject> parent_;
    std::vector<std::shared_ptr<GameObject>> children_;
    std::vector<std::shared_ptr<Component>> components_;  // the Transform first
    std::shared_ptr<Transform> transform_;
    bool activeSelf_ = true;
    bool inScene_;  // meaningful on roots: a scene root or a template root
    bool dontDestroyOnLoad_ = false;
    bool destroying_ = false;
    int layer_ = 0;
};

}  // namespace rook::engine
