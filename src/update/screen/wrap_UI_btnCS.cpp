// UI_btnCS for scripts (the screen's customer-service button): its item's URL and the factory. Its
// members are of the toolkit's own kinds (controllers, images) and stay native until the UI toolkit
// has a script face.

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "update/screen/UI_btnCS.h"

ROOK_SCRIPT_FACE(UI_btnCS) {
    using rook::UI_btnCS;
    rook::lua::ClassBuilder<UI_btnCS>(env, "UI_btnCS")
        .Base<rook::ui::GButton>()
        .StaticField("URL", &UI_btnCS::URL)
        // Null (nil) when the package "HotUpdate" is not added and bound.
        .Function("CreateInstance", &UI_btnCS::CreateInstance);
}
