// FUIController for scripts: FUIController(pkgName, uiName, isFull) makes the window and its
// script object; Window's members show and hide it. The script handles read only: a script
// that replaced one would cut the window off its own behaviour.

#include <string>

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "lua/ui/FUIController.h"

ROOK_SCRIPT_FACE(FUIController) {
    using rook::FUIController;
    rook::lua::ClassBuilder<FUIController>(env, "FUIController")
        .Base<rook::ui::Window>()
        .Constructor([](const std::string& pkgName, const std::string& uiName, bool isFull) {
            return FUIController::Create(pkgName, uiName, isFull);
        })
        .Method("SetArgs", [](FUIController& c, rook::lua::Varargs args) { c.SetArgs(std::move(args.values)); })
        .Method("Dispose", &FUIController::Dispose)
        .Property("_pkgName", [](const FUIController& c) { return c._pkgName; })
        .Property("_uiName", [](const FUIController& c) { return c._uiName; })
        .Property("_isFull", [](const FUIController& c) { return c._isFull; })
        .Property("_luaTable", [](const FUIController& c) { return c._luaTable; })
        .Property("luaOnInit", [](const FUIController& c) { return c.luaOnInit; })
        .Property("luaOnOpen", [](const FUIController& c) { return c.luaOnOpen; })
        .Property("luaOnClose", [](const FUIController& c) { return c.luaOnClose; })
        .Property("luaDoOpenAnim", [](const FUIController& c) { return c.luaDoOpenAnim; })
        .Property("luaDoCloseAnim", [](const FUIController& c) { return c.luaDoCloseAnim; })
        .Property("_lastOnOpenArgs", [](const FUIController& c) { return c._lastOnOpenArgs; })
        .Field("key", &FUIController::key)
        .Field("uiType", &FUIController::uiType);
}
