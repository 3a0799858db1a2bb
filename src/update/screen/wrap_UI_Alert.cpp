// UI_Alert for scripts: its item's URL, the factory and its members (read only: a script that
// replaced one would leave the component's operations without it).

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "update/screen/UI_Alert.h"

ROOK_SCRIPT_FACE(UI_Alert) {
    using rook::UI_Alert;
    rook::lua::ClassBuilder<UI_Alert>(env, "UI_Alert")
        .Base<rook::ui::GComponent>()
        .StaticField("URL", &UI_Alert::URL)
        // Null (nil) when the package "HotUpdate" is not added and bound.
        .Function("CreateInstance", &UI_Alert::CreateInstance)
        .Property("m_btnClose", [](const UI_Alert& a) { return a.m_btnClose; })
        .Property("m_btnRight", [](const UI_Alert& a) { return a.m_btnRight; })
        .Property("m_btnLeft", [](const UI_Alert& a) { return a.m_btnLeft; })
        .Property("m_c1", [](const UI_Alert& o) { return o.m_c1; })
        .Property("m_bgMask", [](const UI_Alert& o) { return o.m_bgMask; })
        .Property("m_bg", [](const UI_Alert& o) { return o.m_bg; })
        .Property("m_content", [](const UI_Alert& o) { return o.m_content; });
}
