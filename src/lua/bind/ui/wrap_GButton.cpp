// Buttons for scripts: the title, enabled, the click event and a click as a touch makes it.

#include <memory>

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "platform/ui/GButton.h"

ROOK_SCRIPT_FACE(GButton) {
    using rook::ui::GButton;
    rook::lua::ClassBuilder<GButton>(env, "GButton")
        .Base<rook::ui::GComponent>()
        .Property("title", &GButton::title, [](GButton& b, std::string title) { b.SetTitle(std::move(title)); })
        .Property("enabled", &GButton::enabled, &GButton::SetEnabled)
        .EventProperty("onClick", [](const std::shared_ptr<GButton>& b) {
            return std::shared_ptr<rook::ui::EventListener<>>(b, &b->onClick);
        })
        .Method("FireClick", &GButton::FireClick);
}
