#pragma once
// Makes the toolkit's objects: by type, or for a package item, where a creator registered for
// the item's URL (a package-item extension) makes the component class bound to it. The loader
// class of the whole UI is replaceable too. Clear drops every creator and the loader class.

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/ObjectType.h"

namespace rook::ui {

class GComponent;
class GLoader;
class GObject;
struct PackageItem;

class UIObjectFactory {
public:
    using ComponentCreator = std::function<std::shared_ptr<GComponent>()>;
    using LoaderCreator = std::function<std::shared_ptr<GLoader>()>;

    // `url` in either form, "ui://<pkgId><itemId>" or "ui://<pkg>/<item>"; a later creator for
    // the same URL replaces the earlier one. An empty creator removes it.
    static void SetPackageItemExtension(const std::string& url, ComponentCreator creator);
    static void SetLoaderExtension(LoaderCreator creator);
    template <typename T>
    static void SetLoaderExtension() {
        SetLoaderExtension([] { return std::static_pointer_cast<GLoader>(std::make_shared<T>()); });
    }
    static bool HasPackageItemExtension(const std::string& url);
    static bool HasLoaderExtension();
    static void Clear();

    static std::shared_ptr<GObject> NewObject(ObjectType type);
    // Not yet built from the item: the package does that.
    static std::shared_ptr<GObject> NewObject(const PackageItem& item);
};

}  // namespace rook::ui
