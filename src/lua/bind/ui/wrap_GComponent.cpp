// Components for scripts: children by index and by name, controllers, transitions, the
// script peer that extends the component, and painting mode.

#include <memory>
#include <optional>
#include <string>

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "lua/bind/ui/LuaScriptPeer.h"
#include "platform/ui/Controller.h"
#include "platform/ui/GComponent.h"
#include "platform/ui/Transition.h"

ROOK_SCRIPT_FACE(GComponent) {
    using rook::ui::GComponent;
    using rook::ui::GObject;
    using Object = std::shared_ptr<GObject>;
    rook::lua::ClassBuilder<GComponent>(env, "GComponent")
        .Base<GObject>()
        .Constructor<>()
        .Property("numChildren", &GComponent::numChildren)
        .Method("GetChild", [](const GComponent& c, const std::string& name) { return c.GetChild(name); })
        .Method("GetChildAt", &GComponent::GetChildAt)
        .Method("GetChildIndex", &GComponent::GetChildIndex)
        .Method("AddChild", &GComponent::AddChild)
        .Method("AddChildAt", &GComponent::AddChildAt)
        .Method("RemoveChild", [](GComponent& c, const Object& child,
                                  std::optional<bool> dispose) { c.RemoveChild(child, dispose.value_or(false)); })
        .Method("RemoveChildAt", [](GComponent& c, int index,
                                    std::optional<bool> dispose) { return c.RemoveChildAt(index, dispose.value_or(false)); })
        .Method("RemoveChildren", [](GComponent& c, std::optional<bool> dispose) { c.RemoveChildren(dispose.value_or(false)); })
        .Method("GetController", [](const GComponent& c, const std::string& name) { return c.GetController(name); })
        .Method("GetControllerAt", &GComponent::GetControllerAt)
        .Method("GetTransition", [](const GComponent& c, const std::string& name) { return c.GetTransition(name); })
        .Method("GetTransitionAt", &GComponent::GetTransitionAt)
        .Property("scriptPeer", [](const GComponent& c) { return rook::lua::LuaScriptPeer::TableOf(c); })
        .Method("NotifyExtendClose", &GComponent::NotifyExtendClose)
        .Method("EnterPaintingMode", &GComponent::EnterPaintingMode)
        .Method("LeavePaintingMode", &GComponent::LeavePaintingMode)
        .Property("paintingMode", &GComponent::paintingMode);
}
