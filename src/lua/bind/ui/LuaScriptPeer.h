#pragma once
// A component's script peer that is a Lua table: a moment named N calls the table's function
// N with the table as its self, when it has one. Lua errors reach the caller as LuaError.

#include "lua/bind/LuaRef.h"
#include "platform/ui/ScriptPeer.h"

namespace rook::lua {

class LuaScriptPeer : public ui::ScriptPeer {
public:
    explicit LuaScriptPeer(LuaRef table) : table_(std::move(table)) {}

    const LuaRef& table() const { return table_; }
    void Notify(const std::string& name, ui::GComponent& owner) override;

    // The table of `component`'s peer when that is a Lua table, else nil.
    static LuaRef TableOf(const ui::GComponent& component);

private:
    LuaRef table_;
};

}  // namespace rook::lua
