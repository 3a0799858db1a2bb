#include "lua/bind/modules/PbIo.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "lua/bind/Callable.h"
#include "lua/bind/modules/PbWireFormat.h"

namespace rook::lua {

namespace {

struct CloseFile {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, CloseFile>;

int Fail(lua_State* L, const std::string& what) {
    lua_pushnil(L);
    lua_pushlstring(L, what.data(), what.size());
    return 2;
}

std::string Reason(const std::string& name) { return name + ": " + std::strerror(errno); }

// A file name with a zero byte would name another file than the script sees.
std::string FileName(lua_State* L, const char* function) {
    std::string name(wire::CheckData(L, 1, function));
    if (name.find('\0') != std::string::npos) {
        throw PbWireError(std::string("bad argument #1 to '") + function + "' (file name contains a zero byte)");
    }
    return name;
}

// Reads everything up to the cap; false with `error` set on failure.
bool ReadAll(std::FILE* in, const std::string& name, std::string& out, std::string& error) {
    char chunk[16384];
    for (;;) {
        const std::size_t n = std::fread(chunk, 1, sizeof chunk, in);
        if (out.size() + n > kPbIoMaxReadBytes) {
            error = name + ": larger than " + std::to_string(kPbIoMaxReadBytes) + " bytes";
            return false;
        }
        out.append(chunk, n);
        if (n < sizeof chunk) break;
    }
    if (std::ferror(in)) {
        error = Reason(name);
        return false;
    }
    return true;
}

bool WriteAll(std::FILE* out, const std::string& bytes) {
    return std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size() && std::fflush(out) == 0;
}

int Read(lua_State* L) {
    return Protect(L, [L] {
        std::string bytes;
        std::string error;
        if (lua_isnoneornil(L, 1)) {
            if (!ReadAll(stdin, "stdin", bytes, error)) return Fail(L, error);
        } else {
            const std::string name = FileName(L, "io.read");
            File in(std::fopen(name.c_str(), "rb"));
            if (!in) return Fail(L, Reason(name));
            if (!ReadAll(in.get(), name, bytes, error)) return Fail(L, error);
        }
        lua_pushlstring(L, bytes.data(), bytes.size());
        return 1;
    });
}

int Write(lua_State* L) {
    return Protect(L, [L] {
        if (!WriteAll(stdout, wire::JoinData(L, 1, "io.write"))) return Fail(L, Reason("stdout"));
        lua_pushboolean(L, 1);
        return 1;
    });
}

int Dump(lua_State* L) {
    return Protect(L, [L] {
        const std::string name = FileName(L, "io.dump");
        const std::string bytes = wire::JoinData(L, 2, "io.dump");
        File out(std::fopen(name.c_str(), "wb"));
        if (!out) return Fail(L, Reason(name));
        if (!WriteAll(out.get(), bytes)) return Fail(L, Reason(name));
        if (std::fclose(out.release()) != 0) return Fail(L, Reason(name));
        lua_pushboolean(L, 1);
        return 1;
    });
}

}  // namespace

int OpenPbIo(lua_State* L) {
    const luaL_Reg functions[] = {{"read", Read}, {"write", Write}, {"dump", Dump}, {nullptr, nullptr}};
    luaL_newlib(L, functions);
    return 1;
}

}  // namespace rook::lua
