// Messages from the game server, decoded by the scripts' "pb" module on the demo schema: the
// first byte picks the message type (low bits) and the decoding options (high bits), the rest
// is the encoded message. Anything gives a table or a Lua error, never a crash. Encoding the
// decoded table again must succeed, and so must decoding those bytes.

#include <lua.hpp>

#include <cstdlib>
#include <string>

#include "cli/serve/DemoSchema.h"
#include "fuzz/FuzzLua.h"
#include "fuzz/FuzzTarget.h"
#include "lua/bind/modules/PbModule.h"

namespace {

lua_State* Environment() {
    static lua_State* L = [] {
        lua_State* state = rook::fuzz::ModuleState({{"pb", &rook::lua::OpenPb}});
        const std::string_view schema = rook::serve::DemoSchemaBytes();
        lua_pushlstring(state, schema.data(), schema.size());
        lua_setglobal(state, "schema");
        const char* setup = R"(
            local pb = require("pb")
            assert(pb.load(schema))
            local types = { "demo.LoginRequest", "demo.LoginAnswer", "demo.EchoRequest", "demo.EchoAnswer",
                            "demo.Welcome", "demo.ResourceUpdate", "demo.PushEnd", "demo.Error" }
            local options = {
                { "enum_as_name", "enum_as_value" },
                { "int64_as_number", "int64_as_string" },
                { "auto_default_values", "use_default_metatable" },
                { "no_decode_default_message", "decode_default_message" },
            }
            function Decode(pick, bytes)
                local name = types[pick % 8 + 1]
                for i, pair in ipairs(options) do pb.option(pair[(pick >> (i + 2)) % 2 + 1]) end
                local ok, t = pcall(pb.decode, name, bytes)
                if ok and type(t) == "table" then
                    local again, bytes2 = pcall(pb.encode, name, t)
                    if not again then error("decoded table does not encode again: " .. tostring(bytes2)) end
                    local back, why = pcall(pb.decode, name, bytes2)
                    if not back then error("encoded bytes do not decode again: " .. tostring(why)) end
                end
            end
        )";
        rook::fuzz::RunSetup(state, setup);
        return state;
    }();
    return L;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto bytes = rook::fuzz::Text(data, size);
    lua_State* L = Environment();
    lua_getglobal(L, "Decode");
    lua_pushinteger(L, size == 0 ? 0 : data[0]);
    lua_pushlstring(L, bytes.data() + (size == 0 ? 0 : 1), size == 0 ? 0 : size - 1);
    if (lua_pcall(L, 2, 0, 0) != LUA_OK) {
        // A table the module decoded but cannot encode again is a fault of the module.
        std::abort();
    }
    return 0;
}
