#include "lua/bind/ui/LuaScriptPeer.h"

#include "platform/ui/GComponent.h"

namespace rook::lua {

void LuaScriptPeer::Notify(const std::string& name, ui::GComponent& /*owner*/) {
    // A peer left over from an environment that is gone has nobody to tell.
    if (!table_.alive() || !table_.isTable()) return;
    LuaRef handler = table_.Get<LuaRef>(name);
    if (handler.isFunction()) handler.Call(table_);
}

LuaRef LuaScriptPeer::TableOf(const ui::GComponent& component) {
    if (auto peer = std::dynamic_pointer_cast<LuaScriptPeer>(component.scriptPeer())) {
        if (peer->table_.alive()) return peer->table_;
    }
    return {};
}

}  // namespace rook::lua
