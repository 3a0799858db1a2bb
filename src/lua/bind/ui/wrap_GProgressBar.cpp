// Progress bars for scripts: value, min, max and the fraction shown.

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "platform/ui/GProgressBar.h"

ROOK_SCRIPT_FACE(GProgressBar) {
    using rook::ui::GProgressBar;
    rook::lua::ClassBuilder<GProgressBar>(env, "GProgressBar")
        .Base<rook::ui::GComponent>()
        .Property("value", &GProgressBar::value, &GProgressBar::SetValue)
        .Property("min", &GProgressBar::min, &GProgressBar::SetMin)
        .Property("max", &GProgressBar::max, &GProgressBar::SetMax)
        .Property("percent", &GProgressBar::percent);
}
