// Where a content lookup found its file, as the global enumeration GetResourceFullPathType.

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "resources/GetResourceFullPathType.h"

ROOK_SCRIPT_FACE(GetResourceFullPathType) {
    using rook::GetResourceFullPathType;
    rook::lua::ExposeEnum(env, "GetResourceFullPathType",
                          {{"Invalid", static_cast<lua_Integer>(GetResourceFullPathType::Invalid)},
                           {"InApp", static_cast<lua_Integer>(GetResourceFullPathType::InApp)},
                           {"InDocument", static_cast<lua_Integer>(GetResourceFullPathType::InDocument)}});
}
