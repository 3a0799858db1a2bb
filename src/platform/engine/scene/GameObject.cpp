#include "platform/engine/scene/GameObject.h"

#include <stdexcept>
#include <utility>

#include "platform/engine/device/Console.h"
#include "platform/engine/scene/Guard.h"
#include "platform/engine/scene/Lifecycle.h"
#include "platform/engine/scene/SceneManager.h"

namespace rook::engine {

GameObject::GameObject(Key, std::string name, bool inScene) : Object(std::move(name)), inScene_(inScene) {}

GameObject::~GameObject() {
    // An object freed without being destroyed (a dropped template): handles to its components
    // must not outlive it as live objects.
    for (const auto& c : components_) c->MarkDestroyed();
}

std::shared_ptr<GameObject> GameObject::Make(std::string name, bool inScene) {
    auto go = std::make_shared<GameObject>(Key{}, std::move(name), inScene);
    go->transform_ = std::make_shared<Transform>(Transform::Key{});
    go->transform_->gameObject_ = go;
    go->transform_->StoreName(go->storedName());
    go->components_.push_back(go->transform_);
    if (inScene) SceneManager::AddRoot(go);
    return go;
}

std::shared_ptr<GameObject> GameObject::Create(std::string name) { return Make(std::move(name), true); }

std::shared_ptr<GameObject> GameObject::CreateTemplate(std::string name) { return Make(std::move(name), false); }

std::shared_ptr<GameObject> GameObject::Find(std::string_view name) {
    if (name.empty()) return nullptr;
    bool rooted = name.front() == '/';
    if (rooted) name.remove_prefix(1);
    std::size_t slash = name.find('/');
    std::string_view first = name.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? std::string_view() : name.substr(slash + 1);

    auto resolve = [rest](const std::shared_ptr<GameObject>& start) -> std::shared_ptr<GameObject> {
        if (rest.empty()) return start;
        auto t = start->transform_->Find(rest);
        if (!t) return nullptr;
        auto go = t->gameObject();
        return go->activeInHierarchy() ? go : nullptr;
    };
    // Depth first over active objects, roots in scene order.
    std::vector<std::shared_ptr<GameObject>> stack;
    const auto& roots = SceneManager::roots();
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.push_back(*it);
    while (!stack.empty()) {
        std::shared_ptr<GameObject> g = std::move(stack.back());
        stack.pop_back();
        if (g->destroyed() || !g->activeInHierarchy()) continue;
        if (g->storedName() == first) {
            if (auto found = resolve(g)) return found;
        }
        if (rooted) continue;
        for (auto it = g->children_.rbegin(); it != g->children_.rend(); ++it) stack.push_back(*it);
    }
    return nullptr;
}

std::shared_ptr<GameObject> GameObject::Instantiate(const std::shared_ptr<GameObject>& original,
                                                    const std::shared_ptr<Transform>& parent) {
    if (!original) throw std::invalid_argument("Instantiate: the original object is null");
    original->CheckAlive();
    std::shared_ptr<GameObject> parentObject;
    if (parent) {
        parentObject = parent->Owner();
        if (parentObject->destroying_) {
            throw std::invalid_argument("Instantiate: the parent " + parentObject->Describe() +
                                        " is being destroyed");
        }
    }
    auto clone = CloneTree(*original);
    clone->SetName(original->storedName() + "(Clone)");
    if (parentObject) {
        clone->parent_ = parentObject;
        parentObject->children_.push_back(clone);
    } else {
        clone->transform_->localPosition_ = original->transform_->position();
        clone->transform_->localRotation_ = original->transform_->rotation();
        clone->inScene_ = true;
        SceneManager::AddRoot(clone);
    }
    // Only now, with the whole copy in place, can its components wake.
    Lifecycle::RefreshTree(*clone);
    return clone;
}

std::shared_ptr<GameObject> GameObject::CloneTree(const GameObject& original) {
    auto go = Make(original.storedName(), false);
    go->activeSelf_ = original.activeSelf_;
    go->layer_ = original.layer_;
    const Transform& from = *original.transform_;
    go->transform_->localPosition_ = from.localPosition_;
    go->transform_->localRotation_ = from.localRotation_;
    go->transform_->localScale_ = from.localScale_;
    for (std::size_t i = 1; i < original.components_.size(); ++i) {
        const Component& source = *original.components_[i];
        std::shared_ptr<Component> copy;
        bool made = Guard::Run(source, "Instantiate", [&] { copy = ComponentRegistry::Create(source.TypeName()); });
        if (!made) continue;
        if (!copy) {
            Console::Error("Instantiate: the component type '" + std::string(source.TypeName()) +
                           "' is not registered; the clone of '" + original.storedName() + "' goes without it");
            continue;
        }
        copy->enabled_ = source.enabled_;
        Guard::Run(source, "CopyTo", [&] { source.CopyTo(*copy); });
        go->Attach(copy);
    }
    for (const auto& child : original.children_) {
        auto childClone = CloneTree(*child);
        childClone->parent_ = go;
        go->children_.push_back(std::move(childClone));
    }
    return go;
}

void GameObject::SetName(std::string name) {
    CheckAlive();
    for (const auto& c : components_) c->StoreName(name);
    StoreName(std::move(name));
}

std::shared_ptr<Transform> GameObject::transform() const {
    CheckAlive();
    return transform_;
}

bool GameObject::activeSelf() const {
    CheckAlive();
    return activeSelf_;
}

bool GameObject::activeInHierarchy() const {
    CheckAlive();
    std::shared_ptr<const GameObject> hold;
    for (const GameObject* g = this;;) {
        if (!g->activeSelf_) return false;
        hold = g->parent_.lock();
        if (!hold) return g->inScene_;
        g = hold.get();
    }
}

void GameObject::SetActive(bool active) {
    CheckAlive();
    if (activeSelf_ == active) return;
    bool before = activeInHierarchy();
    activeSelf_ = active;
    if (activeInHierarchy() != before) Lifecycle::RefreshTree(*this);
}

int GameObject::layer() const {
    CheckAlive();
    return layer_;
}

void GameObject::SetLayer(int layer) {
    CheckAlive();
    if (layer < 0 || layer > 31) {
        Console::Error("A game object can only be in one layer. The layer needs to be in the range [0...31]; " +
                       std::to_string(layer) + " refused for " + Describe());
        return;
    }
    layer_ = layer;
}

bool GameObject::isTemplate() const {
    CheckAlive();
    return !Root().inScene_;
}

void GameObject::DontDestroyOnLoad() {
    CheckAlive();
    if (!parent_.expired()) {
        Console::Warning("DontDestroyOnLoad only works for root GameObjects; " + Describe() + " has a parent");
        return;
    }
    dontDestroyOnLoad_ = true;
}

bool GameObject::isDontDestroyOnLoad() const {
    CheckAlive();
    return dontDestroyOnLoad_;
}

bool GameObject::CanAddComponent(std::string_view typeName) const {
    if (!destroying_) return true;
    Console::Error("Cannot add the component '" + std::string(typeName) + "' to " + Describe() +
                   " while it is being destroyed");
    return false;
}

std::shared_ptr<Component> GameObject::AddComponent(std::string_view typeName) {
    CheckAlive();
    if (!CanAddComponent(typeName)) return nullptr;
    std::shared_ptr<Component> component;
    try {
        component = ComponentRegistry::Create(typeName);
    } catch (const std::exception& e) {
        Console::Error("AddComponent: creating '" + std::string(typeName) + "' for " + Describe() +
                       " failed: " + e.what());
        return nullptr;
    }
    if (!component) {
        Console::Error("AddComponent: no component type is named '" + std::string(typeName) + "' (for " +
                       Describe() + ")");
        return nullptr;
    }
    Attach(component);
    return component;
}

void GameObject::Attach(const std::shared_ptr<Component>& component) {
    component->gameObject_ = SelfAs<GameObject>();
    component->StoreName(storedName());
    components_.push_back(component);
    Lifecycle::Refresh(*component);
}

std::shared_ptr<Component> GameObject::GetComponent(std::string_view typeName) const {
    CheckAlive();
    for (const auto& c : components_) {
        if (c->TypeName() == typeName) return c;
    }
    return nullptr;
}

void GameObject::VisitTree(bool includeInactive,
                           const std::function<bool(const std::shared_ptr<Component>&)>& visit) const {
    CheckAlive();
    std::vector<std::shared_ptr<const GameObject>> stack{SelfAs<GameObject>()};
    while (!stack.empty()) {
        std::shared_ptr<const GameObject> g = std::move(stack.back());
        stack.pop_back();
        // An inactive object's children are inactive too.
        if (!includeInactive && !g->activeInHierarchy()) continue;
        for (const auto& c : std::vector(g->components_)) {
            if (visit(c)) return;
        }
        for (auto it = g->children_.rbegin(); it != g->children_.rend(); ++it) stack.push_back(*it);
    }
}

void GameObject::CollectTree(std::vector<std::shared_ptr<GameObject>>& out) {
    out.push_back(SelfAs<GameObject>());
    for (const auto& child : children_) child->CollectTree(out);
}

const GameObject& GameObject::Root() const {
    const GameObject* g = this;
    while (auto p = g->parent_.lock()) g = p.get();
    return *g;
}

void GameObject::Unlink() {
    if (auto p = parent_.lock()) {
        std::erase_if(p->children_, [this](const auto& c) { return c.get() == this; });
        parent_.reset();
    } else if (inScene_) {
        SceneManager::RemoveRoot(*this);
    }
}

bool GameObject::SendMessage(const std::string& method, const std::string& arg) {
    CheckAlive();
    bool received = false;
    for (const auto& c : std::vector(components_)) {
        if (c->destroyed()) continue;
        const Component::NamedMethod* m = c->FindMethod(method);
        if (!m || !m->withText) continue;
        received = true;
        auto call = m->withText;  // the method may replace itself while it runs
        Guard::Run(*c, "SendMessage " + method, [&] { call(arg); });
    }
    if (!received) Console::Warning("SendMessage " + method + " has no receiver! (" + Describe() + ")");
    return received;
}

void GameObject::DestroyNow() {
    if (destroyed() || destroying_) return;
    auto self = SelfAs<GameObject>();
    std::vector<std::shared_ptr<GameObject>> tree;
    CollectTree(tree);
    for (const auto& g : tree) g->destroying_ = true;
    // Callbacks first, parents before children, while the whole subtree can still be used.
    for (const auto& g : tree) {
        for (const auto& c : std::vector(g->components_)) Lifecycle::Teardown(*c);
    }
    Unlink();
    for (const auto& g : tree) {
        for (const auto& c : g->components_) c->MarkDestroyed();
        g->components_.clear();
        g->children_.clear();
        g->MarkDestroyed();
    }
}

}  // namespace rook::engine
