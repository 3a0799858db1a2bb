// UI_progressBar for scripts: its item's URL, the factory and its members (read only: a script that
// replaced one would leave the component's operations without it).

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "update/screen/UI_progressBar.h"

ROOK_SCRIPT_FACE(UI_progressBar) {
    using rook::UI_progressBar;
    rook::lua::ClassBuilder<UI_progressBar>(env, "UI_progressBar")
        .Base<rook::ui::GProgressBar>()
        .StaticField("URL", &UI_progressBar::URL)
        // Null (nil) when the package "HotUpdate" is not added and bound.
        .Function("CreateInstance", &UI_progressBar::CreateInstance)
        .Property("m_n6", [](const UI_progressBar& o) { return o.m_n6; })
        .Property("m_bar", [](const UI_progressBar& o) { return o.m_bar; })
        .Property("m__graphSparking", [](const UI_progressBar& o) { return o.m__graphSparking; });
}
