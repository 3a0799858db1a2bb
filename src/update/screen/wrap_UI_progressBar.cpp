// UI_progressBar for scripts (the screen's progress bar): its item's URL and the factory. Its
// members are of the toolkit's own kinds (images, a graph) and stay native until the UI toolkit has
// a script face.

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "update/screen/UI_progressBar.h"

ROOK_SCRIPT_FACE(UI_progressBar) {
    using rook::UI_progressBar;
    rook::lua::ClassBuilder<UI_progressBar>(env, "UI_progressBar")
        .Base<rook::ui::GProgressBar>()
        .StaticField("URL", &UI_progressBar::URL)
        // Null (nil) when the package "HotUpdate" is not added and bound.
        .Function("CreateInstance", &UI_progressBar::CreateInstance);
}
