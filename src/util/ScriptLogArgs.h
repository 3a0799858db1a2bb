#pragma once
// What the script faces of the logging classes share: Lua values read as format arguments,
// the format text, and the calling script's own call site.

#include <lua.hpp>

#include <string>

#include "util/Format.h"
#include "util/Log.h"

namespace rook::scriptlog {

// The value as "{0}" shows it; tables and objects through tostring (a failing __tostring
// gives the type name).
FormatArg ArgOf(lua_State* L, int index);
// The arguments from `first` to the top.
FormatArgs ArgsFrom(lua_State* L, int first);
// The text at `index`; any value is taken as tostring shows it, nil is "", but one must be given.
std::string TextAt(lua_State* L, int index, const char* function);
// `text` formatted with `args`, or unformatted when that fails.
std::string Formatted(const std::string& text, const FormatArgs& args);
// The Lua function `level` frames above the native call (0: the native function itself,
// 1: its caller), clamped to the outermost frame.
CallSite SiteOf(lua_State* L, int level);
// A value exists unless it is nil, false, a destroyed engine object or an empty box.
bool Exists(lua_State* L, int index);
// Exists, and a number must not be 0.
bool Holds(lua_State* L, int index);

}  // namespace rook::scriptlog
