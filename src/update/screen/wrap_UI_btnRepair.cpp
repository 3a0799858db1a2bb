// UI_btnRepair for scripts (the screen's data-repair button): its item's URL and the factory. Its
// members are of the toolkit's own kinds (controllers, images) and stay native until the UI toolkit
// has a script face.

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "update/screen/UI_btnRepair.h"

ROOK_SCRIPT_FACE(UI_btnRepair) {
    using rook::UI_btnRepair;
    rook::lua::ClassBuilder<UI_btnRepair>(env, "UI_btnRepair")
        .Base<rook::ui::GButton>()
        .StaticField("URL", &UI_btnRepair::URL)
        // Null (nil) when the package "HotUpdate" is not added and bound.
        .Function("CreateInstance", &UI_btnRepair::CreateInstance);
}
