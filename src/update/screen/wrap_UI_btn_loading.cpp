// UI_btn_loading for scripts: its item's URL, the factory and its members (read only: a script that
// replaced one would leave the component's operations without it).

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "update/screen/UI_btn_loading.h"

ROOK_SCRIPT_FACE(UI_btn_loading) {
    using rook::UI_btn_loading;
    rook::lua::ClassBuilder<UI_btn_loading>(env, "UI_btn_loading")
        .Base<rook::ui::GButton>()
        .StaticField("URL", &UI_btn_loading::URL)
        // Null (nil) when the package "HotUpdate" is not added and bound.
        .Function("CreateInstance", &UI_btn_loading::CreateInstance)
        .Property("m_color", [](const UI_btn_loading& o) { return o.m_color; })
        .Property("m_n7", [](const UI_btn_loading& o) { return o.m_n7; })
        .Property("m_n8", [](const UI_btn_loading& o) { return o.m_n8; })
        .Property("m_title", [](const UI_btn_loading& o) { return o.m_title; });
}
