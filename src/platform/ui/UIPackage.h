#pragma once
// UI packages, added and removed by name, class-wide. A package is read from its description
// (docs/formats.md "UI packages") through the loader function, which the shell points at its
// built-in resources. Items are addressed by "ui://<pkgId><itemId>" or "ui://<pkg>/<item>".

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/PackageItem.h"

namespace rook::ui {

class GObject;

class UIPackage {
public:
    // The description of the package `name`, or nothing when there is none.
    using Loader = std::function<std::optional<std::string>(const std::string& name)>;
    static void SetLoader(Loader loader);

    // Adding a package already added gives it again without reading. A missing or broken
    // description: null, and an error naming the package and what was wrong.
    static std::shared_ptr<UIPackage> AddPackage(const std::string& name);
    // By name or id; false (and a warning) when no such package was added.
    static bool RemovePackage(const std::string& nameOrId);
    static void RemoveAllPackages();
    static std::shared_ptr<UIPackage> GetByName(const std::string& name);
    static std::shared_ptr<UIPackage> GetById(const std::string& id);
    static std::vector<std::shared_ptr<UIPackage>> GetPackages();

    // A new object of the item, built with its children; null (and an error) when the
    // package or item is missing, or the item cannot be shown.
    static std::shared_ptr<GObject> CreateObject(const std::string& pkgName, const std::string& resName);
    static std::shared_ptr<GObject> CreateObjectFromURL(const std::string& url);
    // "ui://<pkgId><itemId>", or "" when the package or item is missing.
    static std::string GetItemURL(const std::string& pkgName, const std::string& resName);
    // Either URL form to the id form; "" when it names no added item.
    static std::string NormalizeURL(const std::string& url);
    static std::shared_ptr<const PackageItem> GetItemByURL(const std::string& url);

    const std::string& id() const { return id_; }
    const std::string& name() const { return name_; }
    const std::vector<std::shared_ptr<PackageItem>>& items() const { return items_; }
    std::shared_ptr<const PackageItem> GetItem(const std::string& itemId) const;
    std::shared_ptr<const PackageItem> GetItemByName(const std::string& itemName) const;
    std::shared_ptr<GObject> CreateObject(const std::string& resName) const;

private:
    UIPackage() = default;
    static std::shared_ptr<GObject> Build(const std::shared_ptr<const PackageItem>& item);

    std::string id_;
    std::string name_;
    std::vector<std::shared_ptr<PackageItem>> items_;
};

}  // namespace rook::ui
