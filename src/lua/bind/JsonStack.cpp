#include "lua/bind/JsonStack.h"

#include <cmath>
#include <string>

namespace rook::lua {
namespace {

void JsonPush(lua_State* L, const nlohmann::json& value, int depth) {
    if (depth > Stack<nlohmann::json>::kMaxDepth) throw ConversionError("JSON nested too deeply for Lua");
    if (!lua_checkstack(L, 3)) throw ConversionError("Lua stack overflow");
    switch (value.type()) {
        case nlohmann::json::value_t::boolean: lua_pushboolean(L, value.get<bool>()); return;
        case nlohmann::json::value_t::number_integer: lua_pushinteger(L, value.get<lua_Integer>()); return;
        case nlohmann::json::value_t::number_unsigned:
            // Lua's integers are signed: above 2^63 the bits stay, as for other unsigned values.
            lua_pushinteger(L, static_cast<lua_Integer>(value.get<std::uint64_t>()));
            return;
        case nlohmann::json::value_t::number_float: lua_pushnumber(L, value.get<double>()); return;
        case nlohmann::json::value_t::string: {
            const auto& text = value.get_ref<const std::string&>();
            lua_pushlstring(L, text.data(), text.size());
            return;
        }
        case nlohmann::json::value_t::array: {
            lua_createtable(L, static_cast<int>(value.size()), 0);
            lua_Integer i = 0;
            for (const auto& element : value) {
                JsonPush(L, element, depth + 1);
                lua_rawseti(L, -2, ++i);
            }
            return;
        }
        case nlohmann::json::value_t::object: {
            lua_createtable(L, 0, static_cast<int>(value.size()));
            for (const auto& [key, member] : value.items()) {
                // A null member is left out: a Lua table cannot hold nil.
                if (member.is_null()) continue;
                lua_pushlstring(L, key.data(), key.size());
                JsonPush(L, member, depth + 1);
                lua_rawset(L, -3);
            }
            return;
        }
        default: lua_pushnil(L); return;  // null, discarded, binary
    }
}

// The length n when the table's keys are exactly the integers 1..n, else 0.
lua_Integer SequenceLength(lua_State* L, int index) {
    lua_Integer count = 0;
    lua_pushnil(L);
    while (lua_next(L, index)) {
        lua_pop(L, 1);
        if (!lua_isinteger(L, -1) || lua_tointeger(L, -1) < 1) {
            lua_pop(L, 1);
            return 0;
        }
        ++count;
    }
    return static_cast<lua_Integer>(lua_rawlen(L, index)) == count ? count : 0;
}

nlohmann::json JsonGet(lua_State* L, int index, int depth) {
    switch (lua_type(L, index)) {
        case LUA_TNONE:
        case LUA_TNIL: return nullptr;
        case LUA_TBOOLEAN: return lua_toboolean(L, index) != 0;
        case LUA_TNUMBER: {
            if (lua_isinteger(L, index)) return static_cast<std::int64_t>(lua_tointeger(L, index));
            const double number = lua_tonumber(L, index);
            if (!std::isfinite(number)) throw ConversionError("a JSON number must be finite");
            return number;
        }
        case LUA_TSTRING: {
            std::size_t size = 0;
            const char* text = lua_tolstring(L, index, &size);
            return std::string(text, size);
        }
        case LUA_TTABLE: break;
        default: ThrowExpected(L, index, "JSON value (nil, boolean, number, string or table)");
    }
    if (depth > Stack<nlohmann::json>::kMaxDepth) throw ConversionError("table nested too deeply for JSON");
    index = lua_absindex(L, index);
    if (!lua_checkstack(L, 4)) throw ConversionError("Lua stack overflow");
    StackGuard guard(L);
    if (const lua_Integer size = SequenceLength(L, index); size > 0) {
        auto out = nlohmann::json::array();
        for (lua_Integer i = 1; i <= size; ++i) {
            lua_rawgeti(L, index, i);
            try {
                out.push_back(JsonGet(L, -1, depth + 1));
            } catch (const ConversionError& e) {
                throw ConversionError("element " + std::to_string(i) + ": " + e.what());
            }
            lua_pop(L, 1);
        }
        return out;
    }
    auto out = nlohmann::json::object();
    lua_pushnil(L);
    while (lua_next(L, index)) {
        if (lua_type(L, -2) != LUA_TSTRING) {
            throw ConversionError(std::string("a JSON object takes string keys, got ") + luaL_typename(L, -2));
        }
        std::size_t size = 0;
        const char* key = lua_tolstring(L, -2, &size);
        std::string name(key, size);
        try {
            out[name] = JsonGet(L, -1, depth + 1);
        } catch (const ConversionError& e) {
            throw ConversionError("field '" + name + "': " + e.what());
        }
        lua_pop(L, 1);
    }
    return out;
}

}  // namespace

bool Stack<nlohmann::json>::Is(lua_State* L, int index) noexcept {
    const int type = lua_type(L, index);
    return type == LUA_TNONE || type == LUA_TNIL || type == LUA_TBOOLEAN || type == LUA_TNUMBER ||
           type == LUA_TSTRING || type == LUA_TTABLE;
}

nlohmann::json Stack<nlohmann::json>::Get(lua_State* L, int index) { return JsonGet(L, index, 0); }

void Stack<nlohmann::json>::Push(lua_State* L, const nlohmann::json& value) {
    const int top = lua_gettop(L);
    try {
        JsonPush(L, value, 0);
    } catch (...) {
        lua_settop(L, top);
        throw;
    }
}

}  // namespace rook::lua
