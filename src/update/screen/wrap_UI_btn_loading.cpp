// UI_btn_loading for scripts (the alerts' text button): its item's URL and the factory. Its members
// are of the toolkit's own kinds (controllers, images) and stay native until the UI toolkit has a
// script face.

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "update/screen/UI_btn_loading.h"

ROOK_SCRIPT_FACE(UI_btn_loading) {
    using rook::UI_btn_loading;
    rook::lua::ClassBuilder<UI_btn_loading>(env, "UI_btn_loading")
        .Base<rook::ui::GButton>()
        .StaticField("URL", &UI_btn_loading::URL)
        // Null (nil) when the package "HotUpdate" is not added and bound.
        .Function("CreateInstance", &UI_btn_loading::CreateInstance);
}
