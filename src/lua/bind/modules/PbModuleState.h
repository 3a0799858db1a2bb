#pragma once
// What one environment's "pb" module keeps, shared by its functions (all closures over the
// module's userdata): the options, encode buffers, and beside them as user values the current
// pb.State, the default tables set by pb.defaults, the two hook tables and the cache of
// default tables made from the schema.

#include <lua.hpp>

#include <deque>
#include <string>

#include "lua/bind/modules/PbCodec.h"
#include "lua/bind/modules/PbSchema.h"

namespace rook::lua {

struct PbModuleState {
    PbOptions options;
    // One per nesting level: a hook may encode while an encode runs.
    std::deque<std::string> buffers;
    std::size_t encodeDepth = 0;
    // Entries of the table of default tables set by pb.defaults.
    int userDefaults = 0;
    // The type named last: scripts mostly name the same one again. The name's Lua string is
    // kept (kLastName), so a string at that address is that string.
    const char* lastName = nullptr;
    const PbType* lastType = nullptr;
    std::uint64_t lastGeneration = 0;

    enum Slot { kState = 1, kUserDefaults, kDecodeHooks, kEncodeHooks, kDefaultsCache, kLastName, kSlots = kLastName };
};

// A pb.State: the schema, and as user values the table of its names as Lua strings (1) and
// a cache of type names as scripts write them -> the type (2), made again on every change.
struct PbStateBox {
    PbSchema schema;
};

inline constexpr const char* kPbStateName = "pb.State";

PbModuleState& PbModuleAt(lua_State* L, int module);
// The current state of the module at `module`, made when there is none; pushes its userdata.
PbStateBox& PbPushState(lua_State* L, int module);
// Puts the names the schema gave slots since last time into the state's table of names.
void PbSyncNames(lua_State* L, PbStateBox& box, int state);
// The cache of default tables made from the schema starts again (options or types changed).
void PbResetDefaults(lua_State* L, int module);
// Pushes the state, its names and the module's tables, and fills `codec` with their slots.
// Each run takes only the tables its options need; pb.defaults takes them all.
enum class PbRun { Encode, Decode, Everything };
PbStateBox& PbPrepare(lua_State* L, int module, PbCodec& codec, PbRun run);
// The type named by argument `arg`, or an argument error "type 'X' does not exists".
const PbType& PbCheckType(lua_State* L, const PbSchema& schema, int arg);
// The same, remembering the answer in the cache of the pb.State at `state`.
const PbType& PbCheckType(lua_State* L, const PbSchema& schema, int arg, int state);

// The type queries and per-type settings (PbQueries.cpp), set on the module table at the top
// with the module userdata as upvalue, which is at `module`.
void PbAddQueries(lua_State* L, int module);

}  // namespace rook::lua
