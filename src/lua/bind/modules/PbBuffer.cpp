#include "lua/bind/modules/PbBuffer.h"

#include <new>
#include <string>

#include "lua/bind/Callable.h"
#include "lua/bind/modules/PbWireFormat.h"

namespace rook::lua {

namespace {

constexpr const char* kBufferType = "pb.Buffer";

struct Buffer {
    std::string bytes;
};

Buffer& Check(lua_State* L, const char* function) {
    auto* buffer = static_cast<Buffer*>(luaL_testudata(L, 1, kBufferType));
    if (!buffer) {
        const char* got = lua_type(L, 1) == LUA_TNONE ? "no value" : luaL_typename(L, 1);
        throw PbWireError(std::string("bad argument #1 to '") + function + "' (pb.Buffer expected, got " + got + ")");
    }
    return *buffer;
}

int New(lua_State* L) {
    return Protect(L, [L] {
        std::string bytes = wire::JoinData(L, 1, "buffer.new");
        void* memory = lua_newuserdatauv(L, sizeof(Buffer), 0);
        new (memory) Buffer{std::move(bytes)};
        luaL_setmetatable(L, kBufferType);
        return 1;
    });
}

int Reset(lua_State* L) {
    return Protect(L, [L] {
        Buffer& buffer = Check(L, "b:reset");
        // Joined first: the buffer itself may be among the arguments.
        std::string bytes = wire::JoinData(L, 2, "b:reset");
        buffer.bytes = std::move(bytes);
        lua_settop(L, 1);
        return 1;
    });
}

int Delete(lua_State* L) {
    return Protect(L, [L] {
        std::string().swap(Check(L, "b:delete").bytes);
        return 0;
    });
}

int Length(lua_State* L) {
    return Protect(L, [L] {
        lua_pushinteger(L, static_cast<lua_Integer>(Check(L, "#b").bytes.size()));
        return 1;
    });
}

int ToString(lua_State* L) {
    return Protect(L, [L] {
        Buffer& buffer = Check(L, "tostring");
        lua_pushfstring(L, "pb.Buffer: %p (%I bytes)", lua_topointer(L, 1),
                        static_cast<lua_Integer>(buffer.bytes.size()));
        return 1;
    });
}

std::string_view Part(lua_State* L, Buffer& buffer, const char* function) {
    std::size_t first = 0;
    std::size_t last = 0;
    wire::Range(L, 2, 3, buffer.bytes.size(), first, last, function);
    return std::string_view(buffer.bytes).substr(first, last - first);
}

int Result(lua_State* L) {
    return Protect(L, [L] {
        const std::string_view part = Part(L, Check(L, "b:result"), "b:result");
        lua_pushlstring(L, part.data(), part.size());
        return 1;
    });
}

int ToHex(lua_State* L) {
    return Protect(L, [L] {
        const std::string hex = wire::ToHex(Part(L, Check(L, "b:tohex"), "b:tohex"));
        lua_pushlstring(L, hex.data(), hex.size());
        return 1;
    });
}

int Pack(lua_State* L) {
    return Protect(L, [L] {
        Buffer& buffer = Check(L, "b:pack");
        std::size_t size = 0;
        const char* format = lua_type(L, 2) == LUA_TSTRING ? lua_tolstring(L, 2, &size) : nullptr;
        if (!format)
            throw PbWireError(std::string("bad argument #2 to 'b:pack' (string expected, got ") + luaL_typename(L, 2) +
                              ")");
        // A failing value leaves the buffer as it was. Values only append, so cutting back is
        // enough, except for "#", which inserts before the end: then a copy is kept.
        const std::string_view fmt(format, size);
        const std::size_t before = buffer.bytes.size();
        std::string backup;
        const bool inserts = fmt.find('#') != std::string_view::npos;
        if (inserts) backup = buffer.bytes;
        try {
            wire::Pack(L, buffer.bytes, fmt, 3, "b:pack");
        } catch (...) {
            if (inserts) {
                buffer.bytes.swap(backup);
            } else {
                buffer.bytes.resize(before);
            }
            throw;
        }
        lua_settop(L, 1);
        return 1;
    });
}

int Collect(lua_State* L) {
    if (auto* buffer = static_cast<Buffer*>(luaL_testudata(L, 1, kBufferType))) buffer->~Buffer();
    return 0;
}

}  // namespace

bool BufferBytes(lua_State* L, int index, std::string_view& bytes) {
    auto* buffer = static_cast<Buffer*>(luaL_testudata(L, index, kBufferType));
    if (!buffer) return false;
    bytes = buffer->bytes;
    return true;
}

int OpenPbBuffer(lua_State* L) {
    const luaL_Reg methods[] = {{"new", New},     {"reset", Reset}, {"delete", Delete}, {"result", Result},
                                {"tohex", ToHex}, {"pack", Pack},   {nullptr, nullptr}};
    const luaL_Reg meta[] = {{"__len", Length}, {"__tostring", ToString}, {"__gc", Collect}, {nullptr, nullptr}};
    luaL_newlib(L, methods);
    if (luaL_newmetatable(L, kBufferType)) {
        luaL_setfuncs(L, meta, 0);
        lua_pushvalue(L, -2);
        lua_setfield(L, -2, "__index");
    }
    lua_pop(L, 1);
    return 1;
}

}  // namespace rook::lua
