#pragma once
// The Lua side of an exposed class in one environment, without templates: its instance
// metatable (kept in the registry under the class's ClassInfo) with tables of methods, getters
// and setters, and its class table (usually a global) whose metatable carries the constructor
// and the class-level properties. ClassBuilder fills them in.

#include <lua.hpp>

#include <string>
#include <string_view>

#include "lua/bind/ClassInfo.h"

namespace rook::lua::detail {

// Slots of an instance metatable.
inline constexpr int kMethods = 1;
inline constexpr int kGetters = 2;
inline constexpr int kSetters = 3;
inline constexpr int kClassTable = 4;
// Slots of a class table's metatable.
inline constexpr int kStaticGetters = 1;
inline constexpr int kStaticSetters = 2;

// Creates the class in L's environment, or finds it when a builder already made it there.
// With `global`, the class table becomes the global `info.name`; a global of that name that
// is something else is a std::logic_error.
void OpenClass(lua_State* L, const ClassInfo& info, bool global);

// Pushes one of the instance metatable's tables (kMethods...), or the class table.
void PushInstanceSlot(lua_State* L, const ClassInfo& info, int slot);
// Pushes one of the class table metatable's tables (kStaticGetters, kStaticSetters).
void PushStaticSlot(lua_State* L, const ClassInfo& info, int slot);

// Pops a value and stores it as `name` in the table at `index`; std::logic_error when the
// name is already taken there or in any of `others` (tables given by stack index, 0 ends).
void StoreMember(lua_State* L, int index, std::string_view name, const std::string& what, int other1 = 0,
                 int other2 = 0);

// Sets the metamethod `event` ("__call"...) of the class table; pops the function.
void SetClassMetamethod(lua_State* L, const ClassInfo& info, const char* event);

}  // namespace rook::lua::detail
