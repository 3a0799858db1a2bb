// UI_btnClose for scripts: its item's URL, the factory and its members (read only: a script that
// replaced one would leave the component's operations without it).

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "update/screen/UI_btnClose.h"

ROOK_SCRIPT_FACE(UI_btnClose) {
    using rook::UI_btnClose;
    rook::lua::ClassBuilder<UI_btnClose>(env, "UI_btnClose")
        .Base<rook::ui::GButton>()
        .StaticField("URL", &UI_btnClose::URL)
        // Null (nil) when the package "HotUpdate" is not added and bound.
        .Function("CreateInstance", &UI_btnClose::CreateInstance)
        .Property("m_button", [](const UI_btnClose& o) { return o.m_button; })
        .Property("m_n1", [](const UI_btnClose& o) { return o.m_n1; });
}
