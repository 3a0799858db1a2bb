#pragma once
// The native modules every Lua environment of the shell carries, reached by scripts with
// require: "pb" (protocol buffers from a schema), "sqlite" (an embedded database file) and
// "CJson" (JSON encoding and decoding).

struct lua_State;

namespace rook {
namespace lua {
class LuaEnv;
}

class CustomLuaExtension {
public:
    static void RegisterAll(lua::LuaEnv& env);
    // The same for the environment of the state `L`: what a script asking for it gets.
    static void RegisterAll(lua_State* L);
};

}  // namespace rook
