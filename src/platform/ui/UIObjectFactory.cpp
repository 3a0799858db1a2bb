/*
 * Creates UI objects from a type or a package item, letting registered creators stand in for the
 * built-in classes. Registrations sit in one shared table that the setters fill and both NewObject
 * overloads consult at each call, so a change affects only objects made later. For a component
 * item a matching creator is tried first, and the overload taking a type is the fallback. A
 * creator must therefore be registered before the objects that need it are made.
 */
#include "platform/ui/UIObjectFactory.h"

#include <map>

#include "platform/engine/device/Console.h"
#include "platform/ui/GButton.h"
#include "platform/ui/GImage.h"
#include "platform/ui/GList.h"
#include "platform/ui/GLoader.h"
#include "platform/ui/GProgressBar.h"
#include "platform/ui/GTextInput.h"
#include "platform/ui/PackageItem.h"

namespace rook::ui {
namespace {

struct Creators {
    std::map<std::string, UIObjectFactory::ComponentCreator> items;
    UIObjectFactory::LoaderCreator loader;
};

Creators& State() {
    static Creators creators;
    return creators;
}

// Tries the item's own id-form URL before the name form, so with both registered the id form wins.
// The pointer leads into the map and holds only until that entry is erased.
const UIObjectFactory::ComponentCreator* FindCreator(const PackageItem& item) {
    auto& items = State().items;
    for (const auto& url : {item.url(), "ui://" + item.packageName + "/" + item.name}) {
        auto it = items.find(url);
        if (it != items.end()) return &it->second;
    }
    return nullptr;
}

}  // namespace

void UIObjectFactory::SetPackageItemExtension(const std::string& url, ComponentCreator creator) {
    if (!url.starts_with("ui://")) {
        engine::Console::Error("UIObjectFactory: package item extension for '" + url + "', not a ui:// URL");
        return;
    }
    if (creator) State().items[url] = std::move(creator);
    else State().items.erase(url);
}

void UIObjectFactory::SetLoaderExtension(LoaderCreator creator) { State().loader = std::move(creator); }

// Compares the key exactly as registered: a creator set under the name form is not found here by
// the id form.
bool UIObjectFactory::HasPackageItemExtension(const std::string& url) { return State().items.contains(url); }

bool UIObjectFactory::HasLoaderExtension() { return static_cast<bool>(State().loader); }

void UIObjectFactory::Clear() {
    State().items.clear();
    State().loader = {};
}

std::shared_ptr<GObject> UIObjectFactory::NewObject(ObjectType type) {
    switch (type) {
        case ObjectType::Image: return std::make_shared<GImage>();
        case ObjectType::Graph: return std::make_shared<GGraph>();
        case ObjectType::Group: return std::make_shared<GGroup>();
        case ObjectType::Text: return std::make_shared<GTextField>();
        case ObjectType::TextInput: return std::make_shared<GTextInput>();
        case ObjectType::Loader:
            if (State().loader) {
                // A creator that returns null costs an error, not the object: the built-in loader
                // is made instead.
                if (auto loader = State().loader()) return loader;
                engine::Console::Error("UIObjectFactory: the loader extension made no loader");
            }
            return std::make_shared<GLoader>();
        case ObjectType::Component: return std::make_shared<GComponent>();
        case ObjectType::Button: return std::make_shared<GButton>();
        case ObjectType::ProgressBar: return std::make_shared<GProgressBar>();
        case ObjectType::List: return std::make_shared<GList>();
    }
    return std::make_shared<GImage>();
}

std::shared_ptr<GObject> UIObjectFactory::NewObject(const PackageItem& item) {
    if (item.type == PackageItemType::Component) {
        if (const auto* creator = FindCreator(item)) {
            if (auto component = (*creator)()) return component;
            engine::Console::Error("UIObjectFactory: the extension of " + item.url() + " made no component");
        }
        // Reached with no creator, or after one returned null. The item's own type then picks the
        // built-in class, so callers get an object either way.
        return NewObject(item.objectType);
    }
    return NewObject(ObjectType::Image);
}

}  // namespace rook::ui
