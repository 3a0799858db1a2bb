// UI packages for scripts: add and remove them by name, make objects of their items.

#include <memory>

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "platform/ui/GObject.h"
#include "platform/ui/UIPackage.h"

ROOK_SCRIPT_FACE(UIPackage) {
    using rook::ui::UIPackage;
    // Entries made with Function belong to the class and are called with a dot, as in
    // UIPackage.AddPackage('Shop'). The properties id and name need a package object, such as one
    // from GetByName or GetById.
    rook::lua::ClassBuilder<UIPackage>(env, "UIPackage")
        .Function("AddPackage", &UIPackage::AddPackage)
        .Function("RemovePackage", &UIPackage::RemovePackage)
        .Function("RemoveAllPackages", &UIPackage::RemoveAllPackages)
        .Function("GetByName", &UIPackage::GetByName)
        .Function("GetById", &UIPackage::GetById)
        .Function("CreateObject", [](const std::string& pkgName, const std::string& resName) {
            // The lambda gives scripts the form that takes two names, the package's and then the
            // item's.
            return UIPackage::CreateObject(pkgName, resName);
        })
        .Function("CreateObjectFromURL", &UIPackage::CreateObjectFromURL)
        .Function("GetItemURL", &UIPackage::GetItemURL)
        .Function("NormalizeURL", &UIPackage::NormalizeURL)
        .Property("id", &UIPackage::id)
        .Property("name", &UIPackage::name);
}
