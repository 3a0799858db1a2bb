// The UI root for scripts: GRoot.inst, its content scale and the window manager.

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "platform/ui/GRoot.h"
#include "platform/ui/Window.h"

ROOK_SCRIPT_FACE(GRoot) {
    using rook::ui::GRoot;
    // inst belongs to the class, so a script reaches the root as GRoot.inst without holding an
    // object first; the window methods are then called on that root. contentScaleFactor is given a
    // getter and no setter.
    rook::lua::ClassBuilder<GRoot>(env, "GRoot")
        .Base<rook::ui::GComponent>()
        .StaticProperty("inst", &GRoot::inst)
        .Property("contentScaleFactor", &GRoot::contentScaleFactor)
        .Method("ShowWindow", &GRoot::ShowWindow)
        .Method("HideWindow", &GRoot::HideWindow)
        .Method("HideWindowImmediately", &GRoot::HideWindowImmediately)
        .Method("GetTopWindow", &GRoot::GetTopWindow)
        .Method("CloseAllWindows", &GRoot::CloseAllWindows);
}
