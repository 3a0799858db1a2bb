// Layer names for scripts: NameToLayer, LayerToName, GetMask(name, ...) and the project's names.

#include <string>
#include <vector>

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/LuaRef.h"
#include "lua/bind/ScriptFace.h"
#include "platform/engine/scene/LayerMask.h"

ROOK_SCRIPT_FACE(LayerMask) {
    using rook::engine::LayerMask;
    rook::lua::ClassBuilder<LayerMask>(env, "LayerMask")
        .Function("NameToLayer", &LayerMask::NameToLayer)
        .Function("LayerToName", &LayerMask::LayerToName)
        .Function("GetMask",
                  [](rook::lua::Varargs names) {
                      std::vector<std::string> list;
                      for (const auto& n : names.values) {
                          if (n.type() == LUA_TSTRING) list.push_back(n.As<std::string>());
                      }
                      return LayerMask::GetMask(list);
                  })
        .Function("SetLayerName", &LayerMask::SetLayerName);
}
