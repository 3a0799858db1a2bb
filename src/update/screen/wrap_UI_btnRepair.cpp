// UI_btnRepair for scripts: its item's URL, the factory and its members (read only: a script that
// replaced one would leave the component's operations without it).

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "update/screen/UI_btnRepair.h"

ROOK_SCRIPT_FACE(UI_btnRepair) {
    using rook::UI_btnRepair;
    rook::lua::ClassBuilder<UI_btnRepair>(env, "UI_btnRepair")
        .Base<rook::ui::GButton>()
        .StaticField("URL", &UI_btnRepair::URL)
        // Null (nil) when the package "HotUpdate" is not added and bound.
        .Function("CreateInstance", &UI_btnRepair::CreateInstance)
        .Property("m_color", [](const UI_btnRepair& o) { return o.m_color; })
        .Property("m_n7", [](const UI_btnRepair& o) { return o.m_n7; })
        .Property("m_n8", [](const UI_btnRepair& o) { return o.m_n8; });
}
