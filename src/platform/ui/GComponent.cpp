#include "platform/ui/GComponent.h"

#include <algorithm>

#include "platform/engine/device/Console.h"
#include "platform/ui/Controller.h"
#include "platform/ui/PackageItem.h"
#include "platform/ui/ScriptPeer.h"
#include "platform/ui/Transition.h"
#include "platform/ui/UIObjectFactory.h"
#include "platform/ui/UIPackage.h"

namespace rook::ui {

GComponent::GComponent() : GObject(ObjectType::Component) {}

GComponent::GComponent(ObjectType type) : GObject(type) {}

GComponent::~GComponent() = default;

std::shared_ptr<GObject> GComponent::GetChildAt(int index) const {
    if (index < 0 || index >= numChildren()) return nullptr;
    return children_[index];
}

std::shared_ptr<GObject> GComponent::GetChild(std::string_view name) const {
    for (const auto& child : children_) {
        if (child->name() == name) return child;
    }
    return nullptr;
}

int GComponent::GetChildIndex(const std::shared_ptr<GObject>& child) const {
    auto it = std::find(children_.begin(), children_.end(), child);
    return it == children_.end() ? -1 : static_cast<int>(it - children_.begin());
}

bool GComponent::IsAncestorOrSelf(const GObject* object) const {
    for (auto c = std::static_pointer_cast<const GComponent>(shared_from_this()); c; c = c->parent()) {
        if (c.get() == object) return true;
    }
    return false;
}

std::shared_ptr<GObject> GComponent::AddChild(const std::shared_ptr<GObject>& child) {
    return AddChildAt(child, numChildren());
}

std::shared_ptr<GObject> GComponent::AddChildAt(const std::shared_ptr<GObject>& child, int index) {
    if (!child) {
        engine::Console::Error("GComponent '" + name() + "': AddChild of a null object");
        return nullptr;
    }
    if (child->isDisposed() || isDisposed()) {
        engine::Console::Error("GComponent '" + name() + "': AddChild with a disposed object");
        return nullptr;
    }
    if (IsAncestorOrSelf(child.get())) {
        engine::Console::Error("GComponent '" + name() + "': cannot add '" + child->name() +
                               "', it holds this component");
        return nullptr;
    }
    if (auto old = child->parent()) {
        auto& siblings = old->children_;
        siblings.erase(std::find(siblings.begin(), siblings.end(), child));
        child->parent_.reset();
        if (old.get() != this) old->HandleChildRemoved(*child);
    }
    index = std::clamp(index, 0, numChildren());
    children_.insert(children_.begin() + index, child);
    child->parent_ = std::static_pointer_cast<GComponent>(shared_from_this());
    HandleChildAdded(*child);
    return child;
}

void GComponent::RemoveChild(const std::shared_ptr<GObject>& child, bool dispose) {
    int index = GetChildIndex(child);
    if (index >= 0) RemoveChildAt(index, dispose);
}

std::shared_ptr<GObject> GComponent::RemoveChildAt(int index, bool dispose) {
    if (index < 0 || index >= numChildren()) {
        engine::Console::Error("GComponent '" + name() + "': RemoveChildAt index " + std::to_string(index) +
                               " out of range");
        return nullptr;
    }
    auto child = children_[index];
    children_.erase(children_.begin() + index);
    child->parent_.reset();
    HandleChildRemoved(*child);
    if (dispose) child->Dispose();
    return child;
}

void GComponent::RemoveChildren(bool dispose) {
    while (!children_.empty()) RemoveChildAt(numChildren() - 1, dispose);
}

std::shared_ptr<Controller> GComponent::GetController(std::string_view name) const {
    for (const auto& c : controllers_) {
        if (c->name() == name) return c;
    }
    return nullptr;
}

std::shared_ptr<Controller> GComponent::GetControllerAt(int index) const {
    if (index < 0 || index >= static_cast<int>(controllers_.size())) return nullptr;
    return controllers_[index];
}

void GComponent::AddController(const std::shared_ptr<Controller>& controller) {
    if (controller) controllers_.push_back(controller);
}

std::shared_ptr<Transition> GComponent::GetTransition(std::string_view name) const {
    for (const auto& t : transitions_) {
        if (t->name() == name) return t;
    }
    return nullptr;
}

std::shared_ptr<Transition> GComponent::GetTransitionAt(int index) const {
    if (index < 0 || index >= static_cast<int>(transitions_.size())) return nullptr;
    return transitions_[index];
}

void GComponent::NotifyExtendClose() {
    // Kept alive: a peer may dispose what it is told about.
    auto self = std::static_pointer_cast<GComponent>(shared_from_this());
    if (auto peer = scriptPeer_) peer->Notify("OnExtendClose", *this);
    auto children = children_;
    for (const auto& child : children) {
        if (auto component = std::dynamic_pointer_cast<GComponent>(child)) component->NotifyExtendClose();
    }
}

void GComponent::EnterPaintingMode(int requestorId) { painting_.insert(requestorId); }

void GComponent::LeavePaintingMode(int requestorId) {
    if (auto it = painting_.find(requestorId); it != painting_.end()) painting_.erase(it);
}

void GComponent::Dispose() {
    if (isDisposed()) return;
    // The peer may hold the script object that holds this component: letting go breaks the loop.
    scriptPeer_.reset();
    painting_.clear();
    for (const auto& t : transitions_) t->Stop(false, false);
    auto children = std::move(children_);
    children_.clear();
    for (const auto& child : children) {
        child->parent_.reset();
        child->Dispose();
    }
    GObject::Dispose();
}

void GComponent::ConstructFromItem(const std::shared_ptr<const PackageItem>& item) {
    GObject::ConstructFromItem(item);
    for (const auto& desc : item->children) {
        std::shared_ptr<GObject> child;
        if (!desc.src.empty()) {
            std::string url = desc.src.starts_with("ui://") ? desc.src : "ui://" + item->packageId + desc.src;
            child = UIPackage::CreateObjectFromURL(url);
            if (!child) continue;  // the package reported why
        } else {
            child = UIObjectFactory::NewObject(desc.type);
        }
        child->Setup(desc);
        AddChild(child);
    }
    for (const auto& desc : item->controllers) {
        auto controller = std::make_shared<Controller>(desc.name, desc.pageIds, desc.pageNames);
        if (desc.selected != 0) controller->SetSelectedIndex(desc.selected);
        controllers_.push_back(controller);
    }
    for (const auto& desc : item->transitions) transitions_.push_back(std::make_shared<Transition>(*this, desc));
    ConstructExtension(*item);
    OnConstruct();
}

}  // namespace rook::ui
