// .proto text from the input through the "protoc" module: p:compile of it, and p:load (into
// the "pb" state). Anything gives bytes or an error, never a crash; a set that compiles also
// loads, and its message types encode and decode an empty message. Imports can only reach
// an empty folder.

#include <lua.hpp>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "fuzz/FuzzLua.h"
#include "fuzz/FuzzTarget.h"
#include "lua/bind/modules/PbModule.h"
#include "lua/bind/modules/Protoc.h"

namespace {

// An empty include folder, removed when the program ends.
struct EmptyFolder {
    EmptyFolder() {
        std::error_code ec;
        path = std::filesystem::temp_directory_path(ec) / ("rook-protoc-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path, ec);
    }
    ~EmptyFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path path;
};

lua_State* Environment() {
    static EmptyFolder folder;
    static lua_State* L = [] {
        lua_State* state =
            rook::fuzz::ModuleState({{"pb", &rook::lua::OpenPb}, {"protoc", &rook::lua::OpenProtoc}});
        lua_pushstring(state, folder.path.string().c_str());
        lua_setglobal(state, "folder");
        const char* setup = R"(
            local pb, protoc = require("pb"), require("protoc")
            function Compile(text)
                local p = protoc.new()
                p:addpath(folder)
                local ok, bytes = pcall(p.compile, p, text, "fuzz.proto")
                if ok then
                    pb.clear()
                    local loaded = pb.load(bytes)
                    if not loaded then error("a compiled set does not load") end
                    for name, _, kind in pb.types() do
                        if kind == "message" then
                            local encoded = pb.encode(name, {})
                            if type(pb.decode(name, encoded)) ~= "table" then error("no table for " .. name) end
                        end
                    end
                end
                local q = protoc.new()
                q:addpath(folder)
                q.include_imports = true
                pcall(q.load, q, text, "fuzz.proto")
            end
        )";
        rook::fuzz::RunSetup(state, setup);
        return state;
    }();
    return L;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto text = rook::fuzz::Text(data, size);
    lua_State* L = Environment();
    lua_getglobal(L, "Compile");
    lua_pushlstring(L, text.data(), text.size());
    if (lua_pcall(L, 1, 0, 0) != LUA_OK) {
        // A compiled set that does not load, or a message of it that does not encode or decode.
        std::abort();
    }
    lua_settop(L, 0);
    return 0;
}
