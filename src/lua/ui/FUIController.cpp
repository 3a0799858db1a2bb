/*
 * Joins a window from a UI package to a script object that decides its behaviour. Create builds
 * the script object and looks up its functions; OnInit later makes the component and hands over
 * its children before the script's own OnInit runs. Showing goes through DoShowAnimation to
 * OnShown, and hiding through DoHideAnimation to HideImmediately, at once in both cases. These
 * moments reach the script through CallSpread, which skips a function the script does not have.
 */
#include "lua/ui/FUIController.h"

#include <lua.hpp>

#include "lua/LuaModule.h"
#include "lua/bind/LuaError.h"
#include "platform/ui/UIPackage.h"
#include "util/Log.h"

namespace rook {
namespace {

// Calls `fn` with `args` spread, ignoring its results; an empty handle is no function.
void CallSpread(const lua::LuaRef& fn, const std::vector<lua::LuaRef>& args) {
    if (!fn.isFunction()) return;
    lua_State* L = fn.state();
    // Checked before anything is pushed, so a bad argument is found while the stack is still
    // untouched.
    for (const auto& a : args) a.CheckPushable(L);
    if (!lua_checkstack(L, static_cast<int>(args.size()) + 4)) throw lua::LuaError("FUIController: too many arguments");
    lua::StackGuard guard(L);
    lua_pushcfunction(L, &lua::detail::Traceback);
    fn.Push(L);
    for (const auto& a : args) a.Push(L);
    // The traceback handler was the first value pushed, so it sits one above the guard's mark.
    lua::detail::PCall(L, static_cast<int>(args.size()), 0, guard.top() + 1);
}

}  // namespace

std::shared_ptr<FUIController> FUIController::Create(const std::string& pkgName, const std::string& uiName, bool isFull) {
    auto controller = std::make_shared<FUIController>();
    controller->_pkgName = pkgName;
    const auto slash = uiName.rfind('/');
    // "Common/Top" names the component Top, while the module path below keeps the whole name:
    // UI/Main/Common/Top.
    controller->_uiName = slash == std::string::npos ? uiName : uiName.substr(slash + 1);
    controller->_isFull = isFull;
    controller->SetName(controller->_uiName);
    controller->_luaTable = LuaModule::Instance().CreateByNew("UI/" + pkgName + "/" + uiName, controller);
    if (controller->_luaTable.isTable()) {
        const lua::LuaRef& t = controller->_luaTable;
        // Looked up once, so a function the script replaces in its table later is not picked up.
        controller->luaOnInit = t.Get<lua::LuaRef>("OnInit");
        controller->luaOnOpen = t.Get<lua::LuaRef>("OnOpen");
        controller->luaOnClose = t.Get<lua::LuaRef>("OnClose");
        controller->luaDoOpenAnim = t.Get<lua::LuaRef>("DoOpenAnim");
        controller->luaDoCloseAnim = t.Get<lua::LuaRef>("DoCloseAnim");
    } else {
        Log::Warning("FUIController: UI/{0}/{1} made no script object", pkgName, uiName);
    }
    return controller;
}

void FUIController::SetArgs(std::vector<lua::LuaRef> args) {
    _lastOnOpenArgs.clear();
    // The script object comes first to serve as self: for 'a' and 7, OnOpen receives (self, 'a',
    // 7).
    _lastOnOpenArgs.push_back(_luaTable);
    for (auto& a : args) _lastOnOpenArgs.push_back(std::move(a));
}

void FUIController::OnInit() {
    auto content = std::dynamic_pointer_cast<ui::GComponent>(ui::UIPackage::CreateObject(_pkgName, _uiName));
    if (!content) {
        // The package said what was missing; the window stays empty.
        Log::Error("FUIController: no component {0} in UI package {1}; the window stays empty", _uiName, _pkgName);
    } else {
        SetContentPane(content);
        if (_luaTable.isTable()) {
            for (const auto& child : content->children()) {
                // Set before the script's OnInit is called, because that function may already read
                // self._title.
                if (child->name().starts_with("_")) _luaTable.Set(child->name(), child);
            }
        }
    }
    CallSpread(luaOnInit, {_luaTable});
    if (_isFull) MakeFullScreen();
}

void FUIController::OnShown() { CallSpread(luaOnOpen, _lastOnOpenArgs); }

void FUIController::OnHide() {
    CallSpread(luaOnClose, {_luaTable});
    ui::Window::OnHide();
}

void FUIController::DoShowAnimation() {
    CallSpread(luaDoOpenAnim, _lastOnOpenArgs);
    OnShown();
}

void FUIController::DoHideAnimation() {
    CallSpread(luaDoCloseAnim, {_luaTable});
    HideImmediately();
}

void FUIController::Dispose() {
    if (isDisposed()) return;
    // Window::Dispose hides a window that is showing, which leads to OnHide. With the handles
    // emptied first, the script's OnClose is not called during disposal.
    _luaTable.Reset();
    luaOnInit.Reset();
    luaOnOpen.Reset();
    luaOnClose.Reset();
    luaDoOpenAnim.Reset();
    luaDoCloseAnim.Reset();
    _lastOnOpenArgs.clear();
    ui::Window::Dispose();
}

}  // namespace rook
