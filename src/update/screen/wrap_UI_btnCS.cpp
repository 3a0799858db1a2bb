// UI_btnCS for scripts: its item's URL, the factory and its members (read only: a script that
// replaced one would leave the component's operations without it).

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "update/screen/UI_btnCS.h"

ROOK_SCRIPT_FACE(UI_btnCS) {
    using rook::UI_btnCS;
    rook::lua::ClassBuilder<UI_btnCS>(env, "UI_btnCS")
        .Base<rook::ui::GButton>()
        .StaticField("URL", &UI_btnCS::URL)
        // Null (nil) when the package "HotUpdate" is not added and bound.
        .Function("CreateInstance", &UI_btnCS::CreateInstance)
        .Property("m_color", [](const UI_btnCS& o) { return o.m_color; })
        .Property("m_n7", [](const UI_btnCS& o) { return o.m_n7; })
        .Property("m_n8", [](const UI_btnCS& o) { return o.m_n8; });
}
