// UI_btnClose for scripts (the alerts' close button): its item's URL and the factory. Its members
// are of the toolkit's own kinds (controllers, images) and stay native until the UI toolkit has a
// script face.

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "update/screen/UI_btnClose.h"

ROOK_SCRIPT_FACE(UI_btnClose) {
    using rook::UI_btnClose;
    rook::lua::ClassBuilder<UI_btnClose>(env, "UI_btnClose")
        .Base<rook::ui::GButton>()
        .StaticField("URL", &UI_btnClose::URL)
        // Null (nil) when the package "HotUpdate" is not added and bound.
        .Function("CreateInstance", &UI_btnClose::CreateInstance);
}
