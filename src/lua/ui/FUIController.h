#pragma once
// A UI window whose content is a component of a UI package and whose behaviour is a script
// object: module "UI/" + package + "/" + name, built with its New(controller). The window's
// moments reach the script object's "OnInit", "OnOpen", "OnClose", "DoOpenAnim" and
// "DoCloseAnim"; a script's animations run on their own, the window does not wait for them.

#include <memory>
#include <string>
#include <vector>

#include "lua/bind/LuaRef.h"
#include "platform/ui/Window.h"

namespace rook {

class FUIController : public ui::Window {
public:
    // The script object is built here, so a module that fails raises LuaError to the caller.
    static std::shared_ptr<FUIController> Create(const std::string& pkgName, const std::string& uiName, bool isFull);

    // _lastOnOpenArgs = [script object, args...].
    void SetArgs(std::vector<lua::LuaRef> args);
    // Drops the script object and its functions, then disposes the window.
    void Dispose() override;

    std::string _pkgName;
    std::string _uiName;
    bool _isFull = false;
    lua::LuaRef _luaTable;
    lua::LuaRef luaOnInit, luaOnOpen, luaOnClose, luaDoOpenAnim, luaDoCloseAnim;
    std::vector<lua::LuaRef> _lastOnOpenArgs;
    std::string key;
    int uiType = 0;

    FUIController() = default;

protected:
    void OnInit() override;
    void OnShown() override;
    void OnHide() override;
    void DoShowAnimation() override;
    void DoHideAnimation() override;
};

}  // namespace rook
