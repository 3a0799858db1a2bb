// UI_Alert2 for scripts: its item's URL, the factory and its members (read only: a script that
// replaced one would leave the component's operations without it).

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "update/screen/UI_Alert2.h"

ROOK_SCRIPT_FACE(UI_Alert2) {
    using rook::UI_Alert2;
    rook::lua::ClassBuilder<UI_Alert2>(env, "UI_Alert2")
        .Base<rook::ui::GComponent>()
        .StaticField("URL", &UI_Alert2::URL)
        // Null (nil) when the package "HotUpdate" is not added and bound.
        .Function("CreateInstance", &UI_Alert2::CreateInstance)
        .Property("m_btnClose", [](const UI_Alert2& a) { return a.m_btnClose; })
        .Property("m_btnConfirm", [](const UI_Alert2& a) { return a.m_btnConfirm; })
        .Property("m_btnCancel", [](const UI_Alert2& a) { return a.m_btnCancel; })
        .Property("m_bgMask", [](const UI_Alert2& o) { return o.m_bgMask; })
        .Property("m_bg", [](const UI_Alert2& o) { return o.m_bg; })
        .Property("m_content", [](const UI_Alert2& o) { return o.m_content; })
        .Property("m_title", [](const UI_Alert2& o) { return o.m_title; });
}
