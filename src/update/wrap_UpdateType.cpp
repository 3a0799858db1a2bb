// The gate's update orders, as the global enumeration UpdateType.

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "update/UpdateType.h"

ROOK_SCRIPT_FACE(UpdateType) {
    using rook::UpdateType;
    rook::lua::ExposeEnum(env, "UpdateType",
                          {{"NoUpdate", static_cast<lua_Integer>(UpdateType::NoUpdate)},
                           {"ForceUpdate", static_cast<lua_Integer>(UpdateType::ForceUpdate)},
                           {"PreHotUpdate", static_cast<lua_Integer>(UpdateType::PreHotUpdate)},
                           {"HotUpdate", static_cast<lua_Integer>(UpdateType::HotUpdate)}});
}
