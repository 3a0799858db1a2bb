// UI_HotUpdate for scripts: its item's URL, the factory and its members (read only: a script that
// replaced one would leave the component's operations without it).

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
        .Property("m_progressBar", [](const UI_HotUpdate& s) { return s.m_progressBar; })
        .Property("m__bg", [](const UI_HotUpdate& o) { return o.m__bg; })
        .Property("m_txtUp", [](const UI_HotUpdate& o) { return o.m_txtUp; })
        .Property("m_textDown", [](const UI_HotUpdate& o) { return o.m_textDown; })
        .Property("m_textC", [](const UI_HotUpdate& o) { return o.m_textC; })
        .Property("m_btnMiniCS", [](const UI_HotUpdate& o) { return o.m_btnMiniCS; })
        .Property("m_btnRepair", [](const UI_HotUpdate& o) { return o.m_btnRepair; })
        .Property("m_c1", [](const UI_HotUpdate& o) { return o.m_c1; })
        .Property("m_miniGame", [](const UI_HotUpdate& o) { return o.m_miniGame; })
        .Property("m_showTips", [](const UI_HotUpdate& o) { return o.m_showTips; })
        .Property("m_closeTips", [](const UI_HotUpdate& o) { return o.m_closeTips; });
}
