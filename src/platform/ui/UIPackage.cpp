/*
 * Keeps the list of added packages, resolves item URLs against it and builds objects from the
 * items found. Adding a package runs the loader function, parses the text it returns and registers
 * the result, so the loader must be set first. The creation calls differ only in how they find the
 * item; they all end in Build, which has the factory make the object and then lets the object
 * construct itself from the item. A shared stack of items under construction stops recursion.
 */
#include "platform/ui/UIPackage.h"

#include <algorithm>

#include "platform/engine/device/Console.h"
#include "platform/ui/GObject.h"
#include "platform/ui/PackageReader.h"
#include "platform/ui/UIObjectFactory.h"

namespace rook::ui {
namespace {

struct Registry {
    UIPackage::Loader loader;
    std::vector<std::shared_ptr<UIPackage>> packages;  // in the order they were added
};

Registry& State() {
    static Registry registry;
    return registry;
}

// The items being built, outermost first: a component that holds itself, directly or not,
// would build forever.
std::vector<const PackageItem*>& Building() {
    static std::vector<const PackageItem*> stack;
    return stack;
}

// Keeps push and pop paired on every way out of Build, exceptions included. An item left on the
// stack would be refused as containing itself from then on.
struct BuildScope {
    explicit BuildScope(const PackageItem* item) { Building().push_back(item); }
    ~BuildScope() { Building().pop_back(); }
    BuildScope(const BuildScope&) = delete;
    BuildScope& operator=(const BuildScope&) = delete;
};

}  // namespace

void UIPackage::SetLoader(Loader loader) { State().loader = std::move(loader); }

std::shared_ptr<UIPackage> UIPackage::AddPackage(const std::string& name) {
    if (auto existing = GetByName(name)) return existing;
    auto& state = State();
    std::optional<std::string> text;
    if (state.loader) text = state.loader(name);
    if (!text) {
        engine::Console::Error("UIPackage: cannot add package '" + name + "': no description found");
        return nullptr;
    }
    PackageData data;
    try {
        data = PackageReader::Read(*text, name);
    } catch (const std::exception& e) {
        // Nothing has been registered at this point, so a description that fails to parse leaves
        // the package list as it was.
        engine::Console::Error("UIPackage: cannot add package '" + name + "': " + e.what());
        return nullptr;
    }
    // Package ids have to be unique because an id-form URL finds its package by that id alone.
    if (auto clash = GetById(data.id)) {
        engine::Console::Error("UIPackage: cannot add package '" + name + "': id '" + data.id +
                               "' is taken by package '" + clash->name() + "'");
        return nullptr;
    }
    if (auto existing = GetByName(data.name)) return existing;
    // The constructor is private, which rules out std::make_shared here.
    auto package = std::shared_ptr<UIPackage>(new UIPackage());
    package->id_ = std::move(data.id);
    package->name_ = std::move(data.name);
    package->items_ = std::move(data.items);
    state.packages.push_back(package);
    return package;
}

// Takes the first package in adding order that matches by name or by id, and drops only the list's
// share of it. A caller still holding the package keeps it alive.
bool UIPackage::RemovePackage(const std::string& nameOrId) {
    auto& packages = State().packages;
    auto it = std::find_if(packages.begin(), packages.end(),
                           [&](const auto& p) { return p->name_ == nameOrId || p->id_ == nameOrId; });
    if (it == packages.end()) {
        engine::Console::Warning("UIPackage: no package '" + nameOrId + "' to remove");
        return false;
    }
    packages.erase(it);
    return true;
}

void UIPackage::RemoveAllPackages() { State().packages.clear(); }

std::shared_ptr<UIPackage> UIPackage::GetByName(const std::string& name) {
    for (const auto& p : State().packages) {
        if (p->name_ == name) return p;
    }
    return nullptr;
}

std::shared_ptr<UIPackage> UIPackage::GetById(const std::string& id) {
    for (const auto& p : State().packages) {
        if (p->id_ == id) return p;
    }
    return nullptr;
}

// Returns a copy of the list, so a caller may add or remove packages while walking it.
std::vector<std::shared_ptr<UIPackage>> UIPackage::GetPackages() { return State().packages; }

std::shared_ptr<const PackageItem> UIPackage::GetItem(const std::string& itemId) const {
    for (const auto& item : items_) {
        if (item->id == itemId) return item;
    }
    return nullptr;
}

std::shared_ptr<const PackageItem> UIPackage::GetItemByName(const std::string& itemName) const {
    for (const auto& item : items_) {
        if (item->name == itemName) return item;
    }
    return nullptr;
}

// Takes both URL forms and reports nothing on failure; callers that want an error log it
// themselves.
std::shared_ptr<const PackageItem> UIPackage::GetItemByURL(const std::string& url) {
    if (!url.starts_with("ui://")) return nullptr;
    std::string rest = url.substr(5);
    // A slash marks the name form, split at the first one: "Main/Btn" gives package "Main" and
    // item "Btn". An item name may itself hold further slashes.
    if (auto slash = rest.find('/'); slash != std::string::npos) {
        auto package = GetByName(rest.substr(0, slash));
        return package ? package->GetItemByName(rest.substr(slash + 1)) : nullptr;
    }
    // The id form: package ids have no fixed length, so try each added package as a prefix.
    for (const auto& package : State().packages) {
        // The rest must be longer than the package id, or no item id would be left. For "ab12b0"
        // and package id "ab12", the item id is "b0".
        if (rest.size() > package->id_.size() && rest.starts_with(package->id_)) {
            // A miss moves on to the next package, since one id may begin another: with packages
            // "ab" and "ab12", "ab12b0" is first tried as item "12b0" of "ab".
            if (auto item = package->GetItem(rest.substr(package->id_.size()))) return item;
        }
    }
    return nullptr;
}

std::string UIPackage::NormalizeURL(const std::string& url) {
    auto item = GetItemByURL(url);
    return item ? item->url() : std::string();
}

std::string UIPackage::GetItemURL(const std::string& pkgName, const std::string& resName) {
    auto package = GetByName(pkgName);
    if (!package) return {};
    auto item = package->GetItemByName(resName);
    return item ? item->url() : std::string();
}

std::shared_ptr<GObject> UIPackage::CreateObject(const std::string& pkgName, const std::string& resName) {
    auto package = GetByName(pkgName);
    if (!package) {
        engine::Console::Error("UIPackage: cannot create '" + resName + "': package '" + pkgName + "' not added");
        return nullptr;
    }
    return package->CreateObject(resName);
}

std::shared_ptr<GObject> UIPackage::CreateObject(const std::string& resName) const {
    auto item = GetItemByName(resName);
    if (!item) {
        engine::Console::Error("UIPackage: no item '" + resName + "' in package '" + name_ + "'");
        return nullptr;
    }
    return Build(item);
}

std::shared_ptr<GObject> UIPackage::CreateObjectFromURL(const std::string& url) {
    auto item = GetItemByURL(url);
    if (!item) {
        engine::Console::Error("UIPackage: no package item for " + url);
        return nullptr;
    }
    return Build(item);
}

std::shared_ptr<GObject> UIPackage::Build(const std::shared_ptr<const PackageItem>& item) {
    // Only components and images become objects. Other items, such as fonts, can be looked up but
    // not built.
    if (item->type != PackageItemType::Component && item->type != PackageItemType::Image) {
        engine::Console::Error("UIPackage: item '" + item->name + "' of package '" + item->packageName +
                               "' is not an object");
        return nullptr;
    }
    // Compares item addresses, not names, so items of the same name in different packages do not
    // collide.
    if (std::find(Building().begin(), Building().end(), item.get()) != Building().end()) {
        engine::Console::Error("UIPackage: item '" + item->name + "' of package '" + item->packageName +
                               "' contains itself");
        return nullptr;
    }
    // Has to be in place before construction, because building the children can come back into
    // Build.
    BuildScope scope(item.get());
    auto object = UIObjectFactory::NewObject(*item);
    // The factory falls back to a built-in class when a creator fails, so the object needs no null
    // check.
    object->ConstructFromItem(item);
    return object;
}

}  // namespace rook::ui
