#pragma once
// What an encode or decode run works with: the options of the environment, the schema of the
// current state, and the Lua tables beside them at fixed stack slots (names of the schema as
// Lua strings, default tables, hooks). The module pushes those slots before a run.
//
// The codec reports bad input by throwing PbError; the module turns it into a Lua error once
// the run is over. A hook's own Lua error leaves its value at `errorSlot` and throws
// PbHookFailed, so the script sees the value the hook raised.

#include <lua.hpp>

#include <cstdint>
#include <string>

#include "lua/bind/modules/PbSchema.h"

namespace rook::lua {

struct PbOptions {
    enum class Int64 : std::uint8_t { Number, String, Hex };
    enum class Defaults : std::uint8_t { Auto, None, Copy, Metatable };
    bool enumAsName = true;
    Int64 int64 = Int64::Number;
    Defaults defaults = Defaults::Auto;
    bool decodeHooks = false;
    bool encodeHooks = false;
    bool encodeDefaults = false;
    bool defaultArray = false;
    bool defaultMessage = false;
    bool encodeOrder = false;
};

struct PbHookFailed {};

// Messages nest no deeper than this, in either direction.
inline constexpr int kPbMaxDepth = 100;

struct PbCodec {
    lua_State* L = nullptr;
    const PbSchema* schema = nullptr;
    PbOptions options;
    int state = 0;          // the pb.State
    int names = 0;          // slot -> Lua string of every name in the schema
    int userDefaults = 0;   // type name -> default table set by pb.defaults; "*array", "*map"
    bool anyUserDefaults = false;  // whether that table holds anything: most runs skip it
    int defaultsCache = 0;  // type name -> default table made from the schema
    int decodeHooks = 0;
    int encodeHooks = 0;
    int errorSlot = 0;

    // Pushes the Lua string of a name slot.
    void PushName(int slot) const { lua_rawgeti(L, names, slot); }
    // How `type` decodes its absent fields under the current options.
    PbOptions::Defaults DefaultsOf(const PbType& type) const noexcept {
        if (options.defaults != PbOptions::Defaults::Auto) return options.defaults;
        return type.proto3 ? PbOptions::Defaults::Copy : PbOptions::Defaults::None;
    }
};

// Pushes the default table of `type`: the one pb.defaults set, or one made from the schema
// (and kept in the cache) with a value for every field that has one.
void PbPushDefaults(const PbCodec& codec, const PbType& type);
// Pushes a singular scalar field's default: the declared one, or its type's zero.
void PbPushFieldDefault(const PbCodec& codec, const PbField& field);
// Pushes the declared default of a field as a Lua value; nil when it declares none.
void PbPushDeclaredDefault(lua_State* L, const PbField& field, bool enumAsName);
// Pushes a 64-bit integer under the int64 option; `isSigned` tells how to read its bits.
void PbPushInt64(lua_State* L, PbOptions::Int64 mode, std::uint64_t bits, bool isSigned);
// Reads an integer the way every "pb" routine accepts one: a Lua integer, a float with an
// integral value, or a string "123", "-0x1f", "#123", "#-0x1f" (the "#" form keeps 64 bits
// through Lua's number conversions). False when the value is none of those.
bool PbToInteger(lua_State* L, int index, std::uint64_t& bits);

}  // namespace rook::lua
