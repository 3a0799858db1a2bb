#pragma once
// For the tests of the script faces: what kind of member a script finds under a name.

#include <string>

#include "lua/bind/LuaEnv.h"

namespace rook::testing {

// A Lua function (owner, name) answering what a script finds under owner[name]: "missing",
// the Lua type of a field's value, "function" for a class-level operation, or "method" for an
// instance member (one that refuses to run on anything but its object).
inline const char* const kKindProbe = R"(
    return function(owner, name)
        local ok, v = pcall(function() return owner[name] end)
        if not ok or v == nil then return 'missing' end
        if type(v) ~= 'function' then return type(v) end
        local ran, err = pcall(v, {})
        if not ran and tostring(err):find('bad self', 1, true) then return 'method' end
        return 'function'
    end)";

// One member of a script face: `owner` is a Lua expression ("Log", "GlitchmoorTool.Instance").
struct FaceMember {
    const char* owner;
    const char* name;
    const char* kind;  // "function", "field", "writable field", "event", "enum" or "missing"
};

// The kind a script sees: functions; events (objects with Add and Remove); tables of numbers
// (enumerations); other values are fields, writable when a script can assign them back.
inline std::string KindOf(lua::LuaEnv& env, const FaceMember& m) {
    static const char* const kProbe = R"(
        local owner, name = ...
        local ok, v = pcall(function() return owner[name] end)
        if not ok or v == nil then return 'missing' end
        local t = type(v)
        if t == 'function' then return 'function' end
        if t == 'table' then
            for _, n in pairs(v) do if type(n) ~= 'number' then return 'table' end end
            return 'enum'
        end
        if t == 'userdata' then
            local okAdd, add = pcall(function() return v.Add end)
            local okRemove, remove = pcall(function() return v.Remove end)
            if okAdd and okRemove and type(add) == 'function' and type(remove) == 'function' then return 'event' end
        end
        if pcall(function() owner[name] = v end) and rawequal(owner[name], v) then return 'writable field' end
        return 'field'
    )";
    lua::LuaRef probe = env.DoString(std::string("return function(...) ") + kProbe + " end", "=probe")[0];
    lua::LuaRef owner = env.DoString(std::string("return ") + m.owner, "=owner")[0];
    return probe.Call<std::string>(owner, std::string(m.name));
}

}  // namespace rook::testing
