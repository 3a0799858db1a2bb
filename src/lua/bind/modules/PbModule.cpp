#include "lua/bind/modules/PbModule.h"

#include <climits>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "lua/bind/Callable.h"
#include "lua/bind/LuaStack.h"
#include "lua/bind/modules/PbDecoder.h"
#include "lua/bind/modules/PbEncoder.h"
#include "lua/bind/modules/PbSchema.h"

namespace rook::lua {

namespace pb = google::protobuf;

namespace {

struct PbState {
    PbSchema schema;
    PbOptions options;
};

PbState& State(lua_State* L) { return *static_cast<PbState*>(lua_touserdata(L, lua_upvalueindex(1))); }

int Collect(lua_State* L) {
    static_cast<PbState*>(lua_touserdata(L, 1))->~PbState();
    return 0;
}

template <class T>
T Argument(lua_State* L, int index, const char* function) {
    try {
        return Stack<T>::Get(L, index);
    } catch (const ConversionError& e) {
        throw std::runtime_error("bad argument #" + std::to_string(index) + " to '" + function + "' (" + e.what() + ")");
    }
}

const pb::Descriptor& MessageType(PbState& state, std::string_view name, const char* function) {
    const pb::Descriptor* type = state.schema.FindMessage(name);
    if (!type) throw PbError(std::string(function) + ": unknown message type '" + std::string(name) + "'");
    return *type;
}

int Load(lua_State* L) {
    return Protect(L, [L] {
        const std::string_view bytes = Argument<std::string_view>(L, 1, "pb.load");
        try {
            State(L).schema.Load(bytes);
        } catch (const PbError& e) {
            lua_pushboolean(L, 0);
            lua_pushfstring(L, "pb.load: %s", e.what());
            return 2;
        }
        lua_pushboolean(L, 1);
        return 1;
    });
}

int Encode(lua_State* L) {
    return Protect(L, [L] {
        PbState& state = State(L);
        const std::string_view name = Argument<std::string_view>(L, 1, "pb.encode");
        const pb::Descriptor& type = MessageType(state, name, "pb.encode");
        if (lua_type(L, 2) != LUA_TTABLE) {
            throw std::runtime_error(std::string("bad argument #2 to 'pb.encode' (table expected, got ") +
                                     luaL_typename(L, 2) + ")");
        }
        std::unique_ptr<pb::Message> message(state.schema.Prototype(type).New());
        try {
            PbEncoder(L).Fill(*message, 2);
        } catch (const PbError& e) {
            throw PbError("pb.encode('" + type.full_name() + "'): " + e.what());
        }
        std::string bytes;
        if (!message->SerializePartialToString(&bytes)) throw PbError("pb.encode('" + type.full_name() + "'): too large");
        lua_pushlstring(L, bytes.data(), bytes.size());
        return 1;
    });
}

int Decode(lua_State* L) {
    return Protect(L, [L] {
        PbState& state = State(L);
        const std::string_view name = Argument<std::string_view>(L, 1, "pb.decode");
        const std::string_view bytes = Argument<std::optional<std::string_view>>(L, 2, "pb.decode").value_or("");
        const pb::Descriptor& type = MessageType(state, name, "pb.decode");
        std::unique_ptr<pb::Message> message(state.schema.Prototype(type).New());
        if (bytes.size() > static_cast<std::size_t>(INT_MAX) ||
            !message->ParsePartialFromArray(bytes.data(), static_cast<int>(bytes.size()))) {
            throw PbError("pb.decode: the bytes are not a valid " + type.full_name() + " message");
        }
        PbDecoder(L, state.options).Push(*message);
        return 1;
    });
}

int Enum(lua_State* L) {
    return Protect(L, [L] {
        const std::string_view name = Argument<std::string_view>(L, 1, "pb.enum");
        const pb::EnumDescriptor* type = State(L).schema.FindEnum(name);
        if (!type) throw PbError("pb.enum: unknown enum type '" + std::string(name) + "'");
        if (lua_type(L, 2) == LUA_TSTRING) {
            const pb::EnumValueDescriptor* value = type->FindValueByName(lua_tostring(L, 2));
            if (value) {
                lua_pushinteger(L, value->number());
            } else {
                lua_pushnil(L);
            }
            return 1;
        }
        const auto number = Argument<int>(L, 2, "pb.enum");
        const pb::EnumValueDescriptor* value = type->FindValueByNumber(number);
        if (value) {
            lua_pushlstring(L, value->name().data(), value->name().size());
        } else {
            lua_pushnil(L);
        }
        return 1;
    });
}

int Type(lua_State* L) {
    return Protect(L, [L] {
        const std::string_view name = Argument<std::string_view>(L, 1, "pb.type");
        std::string full;
        std::string base;
        const char* kind = nullptr;
        if (const pb::Descriptor* m = State(L).schema.FindMessage(name)) {
            full = m->full_name(), base = m->name(), kind = m->options().map_entry() ? "map" : "message";
        } else if (const pb::EnumDescriptor* e = State(L).schema.FindEnum(name)) {
            full = e->full_name(), base = e->name(), kind = "enum";
        } else {
            lua_pushnil(L);
            return 1;
        }
        lua_pushfstring(L, ".%s", full.c_str());
        lua_pushlstring(L, base.data(), base.size());
        lua_pushstring(L, kind);
        return 3;
    });
}

int Option(lua_State* L) {
    return Protect(L, [L] {
        const std::string_view name = Argument<std::string_view>(L, 1, "pb.option");
        PbOptions& options = State(L).options;
        if (name == "enum_as_name") {
            options.enumAsName = true;
        } else if (name == "enum_as_value") {
            options.enumAsName = false;
        } else if (name == "use_default_values") {
            options.defaultValues = true;
        } else if (name == "no_default_values") {
            options.defaultValues = false;
        } else {
            throw PbError("pb.option: unknown option '" + std::string(name) + "'");
        }
        return 0;
    });
}

int Clear(lua_State* L) {
    State(L).schema.Clear();
    return 0;
}

}  // namespace

int OpenPb(lua_State* L) {
    const luaL_Reg functions[] = {{"load", Load},   {"encode", Encode}, {"decode", Decode}, {"enum", Enum},
                                  {"type", Type},   {"option", Option}, {"clear", Clear},   {nullptr, nullptr}};
    lua_createtable(L, 0, 7);
    void* memory = lua_newuserdatauv(L, sizeof(PbState), 0);
    lua_createtable(L, 0, 1);
    lua_pushcfunction(L, &Collect);
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, -2);
    bool made = true;
    try {
        new (memory) PbState();
    } catch (...) {
        made = false;
    }
    if (!made) {
        // Without a live object the finalizer must not run.
        lua_pushnil(L);
        lua_setmetatable(L, -2);
        return luaL_error(L, "pb: cannot create the schema");
    }
    luaL_setfuncs(L, functions, 1);
    return 1;
}

}  // namespace rook::lua
