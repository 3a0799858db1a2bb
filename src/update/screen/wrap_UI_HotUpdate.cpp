// UI_HotUpdate for scripts: its item's URL, the class-wide form of the next screen, the
// factory, and the progress bar; the members of every component come from GComponent.
// Members read only: a script that replaced one would leave the screen's operations without it.

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "update/screen/UI_HotUpdate.h"

ROOK_SCRIPT_FACE(UI_HotUpdate) {
    using rook::UI_HotUpdate;
    rook::lua::ClassBuilder<UI_HotUpdate>(env, "UI_HotUpdate")
        .Base<rook::ui::GComponent>()
        .StaticField("URL", &UI_HotUpdate::URL)
        .StaticField("m_isPlay", &UI_HotUpdate::m_isPlay)
        // Null (nil) when the package "HotUpdate" is not added and bound, or its item lacks a member.
        .Function("CreateInstance", &UI_HotUpdate::CreateInstance)
        .Property("m_progressBar", [](const UI_HotUpdate& s) { return s.m_progressBar; });
}
