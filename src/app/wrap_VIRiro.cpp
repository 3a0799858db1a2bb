// VIRiro for scripts: VIRiro.Instance, the host of the scripts' routines, and its fontDict.

#include "app/VIRiro.h"
#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "platform/engine/scene/Component.h"

ROOK_SCRIPT_FACE(VIRiro) {
    using rook::VIRiro;
    rook::lua::ClassBuilder<VIRiro>(env, "VIRiro")
        .Base<rook::engine::Component>()
        // Set by the component's creation only; scripts read it.
        .StaticProperty("Instance", [] { return VIRiro::Instance; })
        .Field("fontDict", &VIRiro::fontDict);
}
