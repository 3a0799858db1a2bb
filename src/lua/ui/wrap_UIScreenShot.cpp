// UIScreenShot for scripts: ScreenShot(roleId, component) answers today's picture path.

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "lua/ui/UIScreenShot.h"
#include "platform/ui/GObject.h"

ROOK_SCRIPT_FACE(UIScreenShot) {
    using rook::UIScreenShot;
    rook::lua::ClassBuilder<UIScreenShot>(env, "UIScreenShot")
        .Base<rook::engine::Component>()
        .Method("ScreenShot", &UIScreenShot::ScreenShot);
}
