#include "lua/bind/modules/PbModule.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <string_view>

#include "lua/bind/modules/PbDecoder.h"
#include "lua/bind/modules/PbEncoder.h"
#include "lua/bind/modules/PbModuleState.h"
#include "lua/bind/modules/PbWire.h"

namespace rook::lua {

// Lua raises errors with longjmp, which skips C++ destructors: the functions here keep no
// object with a destructor alive across a Lua call that may raise, and the codec reports
// bad input by exception, turned into a Lua error once its run is over.

namespace {

// The registry key of the environment's module userdata, for PbDecodeBytes.
const char kModuleKey = 0;
// A schema file read by pb.loadfile is refused past this size.
constexpr std::size_t kMaxSchemaFile = 64u << 20;
// An encode buffer that grew past this is given back after use.
constexpr std::size_t kKeptBuffer = 1u << 20;

constexpr int kModule = lua_upvalueindex(1);

int CollectState(lua_State* L) {
    static_cast<PbStateBox*>(luaL_checkudata(L, 1, kPbStateName))->~PbStateBox();
    return 0;
}

int CollectModule(lua_State* L) {
    static_cast<PbModuleState*>(lua_touserdata(L, 1))->~PbModuleState();
    return 0;
}

int StateText(lua_State* L) {
    lua_pushfstring(L, "%s: %p", kPbStateName, lua_touserdata(L, 1));
    return 1;
}

// Pushes a new, empty pb.State.
PbStateBox& NewState(lua_State* L) {
    void* memory = lua_newuserdatauv(L, sizeof(PbStateBox), 2);
    bool made = true;
    try {
        new (memory) PbStateBox();
    } catch (...) {
        made = false;
    }
    if (!made) luaL_error(L, "pb: cannot create a state");
    luaL_setmetatable(L, kPbStateName);
    lua_newtable(L);
    lua_setiuservalue(L, -2, 1);
    lua_newtable(L);
    lua_setiuservalue(L, -2, 2);
    return *static_cast<PbStateBox*>(memory);
}

// The bytes of argument `arg`: a string, a pb.Slice (its unread bytes) or a pb.Buffer.
const char* Bytes(lua_State* L, int arg, std::size_t& size) {
    if (lua_type(L, arg) == LUA_TSTRING) return lua_tolstring(L, arg, &size);
    std::string_view bytes;
    if (!PbWireData(L, arg, bytes)) luaL_typeerror(L, arg, "string, pb.Slice or pb.Buffer");
    size = bytes.size();
    return bytes.data();
}

void CheckIdle(lua_State* L, const PbSchema& schema, const char* function) {
    if (schema.busy) luaL_error(L, "%s: cannot change the schema while a message is encoded or decoded", function);
}

// The body of a protected run, called by lua_pcall with the run's slots as its arguments
// and the body (a lightuserdata) last. C++ errors end here, as Lua errors of this frame.
template <class Body>
int RunBody(lua_State* L) {
    Body& body = *static_cast<Body*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    char text[640];
    int failed = 0;
    try {
        body();
    } catch (const PbHookFailed&) {
        failed = 2;
    } catch (const std::exception& e) {
        std::snprintf(text, sizeof text, "%s", e.what());
        failed = 1;
    } catch (...) {
        std::snprintf(text, sizeof text, "pb: unknown C++ exception");
        failed = 1;
    }
    if (failed == 2) {
        lua_pushvalue(L, body.codec.errorSlot);
        lua_error(L);
    }
    if (failed == 1) luaL_error(L, "%s", text);
    return 1;
}

// Runs `body` (which may throw PbError or PbHookFailed, and pushes the run's one result) with
// the schema marked busy, in a protected call of RunBody<Body>, which the caller pushed just
// below the slots PbPrepare pushed: those slots (and whatever is above them) become the
// call's arguments, so that no error of any kind (the body's, a hook's, running out of
// memory) leaves the schema locked or a nested encode's buffer taken. `body.shift` is what to
// take from an index of those slots in there. Leaves the result at the top and raises the error
// once the lock is released. The state stays alive meanwhile: the call holds it, and nothing
// between its end and the unlocking can collect it.
template <class Body>
void Run(lua_State* L, PbModuleState& module, PbSchema& schema, bool encoding, Body& body) {
    PbCodec& c = body.codec;
    const int function = c.state - 1;
    body.shift = function;
    for (int* slot : {&c.state, &c.names, &c.userDefaults, &c.defaultsCache, &c.decodeHooks, &c.encodeHooks, &c.errorSlot}) {
        if (*slot > function) *slot -= function;
    }
    lua_pushlightuserdata(L, &body);
    ++schema.busy;
    if (encoding) ++module.encodeDepth;
    const int status = lua_pcall(L, lua_gettop(L) - function, 1, 0);
    --schema.busy;
    if (encoding) --module.encodeDepth;
    if (status != LUA_OK) lua_error(L);
}

int LoadBytes(lua_State* L, const char* data, std::size_t size) {
    PbStateBox& box = PbPushState(L, kModule);
    const int state = lua_gettop(L);
    CheckIdle(L, box.schema, "pb.load");
    std::size_t offset = 0;
    bool ok = true;
    try {
        box.schema.Load(std::string_view(data, size), offset);
    } catch (const std::exception&) {
        ok = false;
    }
    PbSyncNames(L, box, state);
    PbResetDefaults(L, kModule);
    lua_pushboolean(L, ok);
    lua_pushinteger(L, static_cast<lua_Integer>(offset));
    return 2;
}

int Load(lua_State* L) {
    std::size_t size = 0;
    const char* data = Bytes(L, 1, size);
    return LoadBytes(L, data, size);
}

// Reads the whole file into a new Lua string; false (nothing pushed) when it cannot.
bool PushFile(lua_State* L, const char* path, char* why, std::size_t whySize) {
    bool ok = false;
    {
        std::ifstream in(path, std::ios::binary | std::ios::ate);
        if (!in) {
            std::snprintf(why, whySize, "%s", std::strerror(errno));
        } else if (in.tellg() < 0) {
            std::snprintf(why, whySize, "not a file");
        } else if (static_cast<std::size_t>(in.tellg()) > kMaxSchemaFile) {
            std::snprintf(why, whySize, "larger than %zu bytes", kMaxSchemaFile);
        } else {
            luaL_Buffer b;
            const auto size = static_cast<std::size_t>(in.tellg());
            in.seekg(0);
            char* p = luaL_buffinitsize(L, &b, size);
            in.read(p, static_cast<std::streamsize>(size));
            if (static_cast<std::size_t>(in.gcount()) != size) {
                luaL_pushresultsize(&b, 0);
                lua_pop(L, 1);
                std::snprintf(why, whySize, "read error");
            } else {
                luaL_pushresultsize(&b, size);
                ok = true;
            }
        }
    }
    return ok;
}

int LoadFile(lua_State* L) {
    const char* path = luaL_checkstring(L, 1);
    char why[128] = "";
    if (!PushFile(L, path, why, sizeof why)) return luaL_error(L, "pb.loadfile: cannot read '%s': %s", path, why);
    std::size_t size = 0;
    const char* data = lua_tolstring(L, -1, &size);
    return LoadBytes(L, data, size);
}

// The message type named by argument 1 (a string already).
const PbType& MessageArgument(lua_State* L, const char* name, PbModuleState& module, PbStateBox& box,
                               const PbCodec& codec) {
    if (name == module.lastName && box.schema.Generation() == module.lastGeneration) return *module.lastType;
    const PbType& type = PbCheckType(L, box.schema, 1, codec.state);
    if (type.isEnum) luaL_argerror(L, 1, lua_pushfstring(L, "type '%s' is an enum", name));
    module.lastName = name;
    module.lastType = &type;
    module.lastGeneration = box.schema.Generation();
    lua_pushvalue(L, 1);
    lua_setiuservalue(L, kModule, PbModuleState::kLastName);
    return type;
}

struct EncodeBody {
    PbCodec codec;
    const PbType* type;
    int table;
    std::string* out;
    int shift = 0;
    void operator()() {
        const std::size_t size = PbEncoder(codec, *out).Encode(*type, table - shift);
        lua_pushlstring(codec.L, out->data(), size);
    }
};

int Encode(lua_State* L) {
    const char* name = luaL_checkstring(L, 1);
    luaL_checktype(L, 2, LUA_TTABLE);
    const bool toBuffer = !lua_isnoneornil(L, 3);
    PbModuleState& module = PbModuleAt(L, kModule);
    EncodeBody body{{}, nullptr, 0, nullptr};
    lua_pushcfunction(L, &RunBody<EncodeBody>);
    PbStateBox& box = PbPrepare(L, kModule, body.codec, PbRun::Encode);
    body.type = &MessageArgument(L, name, module, box, body.codec);
    bool room = true;
    try {
        if (module.buffers.size() <= module.encodeDepth) module.buffers.emplace_back();
    } catch (...) {
        room = false;
    }
    if (!room) return luaL_error(L, "pb.encode: not enough memory");
    std::string& out = module.buffers[module.encodeDepth];
    body.out = &out;
    lua_pushvalue(L, 2);
    body.table = lua_gettop(L);
    Run(L, module, box.schema, true, body);
    if (out.size() > kKeptBuffer) std::string().swap(out);
    if (!toBuffer) return 1;
    // Into a pb.Buffer, by its documented methods: b:reset(b:result(), bytes).
    const int bytes = lua_gettop(L);
    lua_getfield(L, 3, "reset");
    lua_pushvalue(L, 3);
    lua_getfield(L, 3, "result");
    lua_pushvalue(L, 3);
    lua_call(L, 1, 1);
    lua_pushvalue(L, bytes);
    lua_call(L, 3, 0);
    lua_pushvalue(L, 3);
    return 1;
}

struct DecodeBody {
    PbCodec codec;
    const PbType* type;
    const char* data;
    std::size_t size;
    int target;
    int shift = 0;
    void operator()() { PbDecoder(codec).Decode(*type, data, size, target ? target - shift : 0); }
};

// Decodes into the table at `target` (0: a new one) and leaves the result at the top; `codec`
// was prepared for the run by PbPrepare, just above a pushed RunBody<DecodeBody>.
void DecodeAt(lua_State* L, PbModuleState& module, const PbType& type, PbStateBox& box, const PbCodec& codec,
              const char* data, std::size_t size, int target) {
    DecodeBody body{codec, &type, data, size, 0};
    if (target) {
        lua_pushvalue(L, target);
        body.target = lua_gettop(L);
    }
    Run(L, module, box.schema, false, body);
}

int Decode(lua_State* L) {
    const char* name = lua_type(L, 1) == LUA_TSTRING ? lua_tostring(L, 1) : luaL_checkstring(L, 1);
    std::size_t size = 0;
    const char* data = lua_isnoneornil(L, 2) ? "" : Bytes(L, 2, size);
    int target = 0;
    if (!lua_isnoneornil(L, 3)) {
        luaL_checktype(L, 3, LUA_TTABLE);
        target = 3;
    }
    PbCodec codec;
    lua_pushcfunction(L, &RunBody<DecodeBody>);
    PbModuleState& module = PbModuleAt(L, kModule);
    PbStateBox& box = PbPrepare(L, kModule, codec, PbRun::Decode);
    const PbType& type = MessageArgument(L, name, module, box, codec);
    DecodeAt(L, module, type, box, codec, data, size, target);
    return 1;
}

// The message type a pack or unpack argument names in the current state, or null: then the
// argument is a format.
const PbType* NamedMessage(lua_State* L, int arg) {
    if (lua_type(L, arg) != LUA_TSTRING) return nullptr;
    std::size_t size = 0;
    const char* name = lua_tolstring(L, arg, &size);
    const PbType* type = PbPushState(L, kModule).schema.Find(std::string_view(name, size));
    lua_pop(L, 1);
    return type && !type->isEnum ? type : nullptr;
}

// pb.pack(type, v1, v2, ...): the message whose fields, in field-number order, hold the
// values (nil: absent), as pb.encode writes it; pb.pack(fmt, ...) otherwise.
int Pack(lua_State* L) {
    const PbType* type = NamedMessage(L, 1);
    if (!type) return PbWirePack(L);
    const int values = lua_gettop(L) - 1;
    if (static_cast<std::size_t>(values) > type->fields.size()) {
        return luaL_error(L, "pb.pack: type '%s' has %d fields, got %d values", lua_tostring(L, 1),
                          static_cast<int>(type->fields.size()), values);
    }
    lua_createtable(L, 0, values);
    for (int i = 0; i < values; ++i) {
        if (lua_isnil(L, i + 2)) continue;
        const std::string& name = type->fields[static_cast<std::size_t>(i)]->name;
        lua_pushlstring(L, name.data(), name.size());
        lua_pushvalue(L, i + 2);
        lua_rawset(L, -3);
    }
    lua_insert(L, 2);
    lua_settop(L, 2);
    return Encode(L);
}

// pb.unpack(data, type): the decoded message's fields in field-number order (nil where the
// table holds none); pb.unpack(data, fmt, ...) otherwise.
int Unpack(lua_State* L) {
    const PbType* type = NamedMessage(L, 2);
    if (!type) return PbWireUnpack(L);
    std::size_t size = 0;
    Bytes(L, 1, size);  // named as the first argument, before it moves
    lua_settop(L, 2);
    lua_rotate(L, 1, 1);  // (type, data), as pb.decode takes them
    Decode(L);
    const int message = lua_gettop(L);
    if (!lua_istable(L, message)) {
        return luaL_error(L, "pb.unpack: the hook of '%s' answered a %s, not a table", lua_tostring(L, 1),
                          luaL_typename(L, message));
    }
    const int count = static_cast<int>(type->fields.size());
    luaL_checkstack(L, count, "pb.unpack: too many fields");
    for (const PbField* f : type->fields) {
        lua_pushlstring(L, f->name.data(), f->name.size());
        lua_rawget(L, message);
    }
    return count;
}

int Clear(lua_State* L) {
    const char* name = lua_isnoneornil(L, 1) ? nullptr : luaL_checkstring(L, 1);
    PbStateBox& box = PbPushState(L, kModule);
    CheckIdle(L, box.schema, "pb.clear");
    if (name) {
        box.schema.Clear(name);
    } else {
        box.schema.Clear();
    }
    PbSyncNames(L, box, lua_gettop(L));
    PbResetDefaults(L, kModule);
    return 0;
}

int State(lua_State* L) {
    lua_getiuservalue(L, kModule, PbModuleState::kState);
    if (lua_gettop(L) == 1) return 1;  // pb.state(): the current one
    if (!lua_isnil(L, 1)) luaL_checkudata(L, 1, kPbStateName);
    lua_pushvalue(L, 1);
    lua_setiuservalue(L, kModule, PbModuleState::kState);
    PbResetDefaults(L, kModule);
    return 1;
}

int Option(lua_State* L) {
    const std::string_view name = luaL_checkstring(L, 1);
    PbOptions& o = PbModuleAt(L, kModule).options;
    using I = PbOptions::Int64;
    using D = PbOptions::Defaults;
    const struct {
        const char* name;
        void (*apply)(PbOptions&);
    } options[] = {
        {"enum_as_name", [](PbOptions& p) { p.enumAsName = true; }},
        {"enum_as_value", [](PbOptions& p) { p.enumAsName = false; }},
        {"int64_as_number", [](PbOptions& p) { p.int64 = I::Number; }},
        {"int64_as_string", [](PbOptions& p) { p.int64 = I::String; }},
        {"int64_as_hexstring", [](PbOptions& p) { p.int64 = I::Hex; }},
        {"auto_default_values", [](PbOptions& p) { p.defaults = D::Auto; }},
        {"no_default_values", [](PbOptions& p) { p.defaults = D::None; }},
        {"use_default_values", [](PbOptions& p) { p.defaults = D::Copy; }},
        {"use_default_metatable", [](PbOptions& p) { p.defaults = D::Metatable; }},
        {"enable_hooks", [](PbOptions& p) { p.decodeHooks = true; }},
        {"disable_hooks", [](PbOptions& p) { p.decodeHooks = false; }},
        {"enable_enchooks", [](PbOptions& p) { p.encodeHooks = true; }},
        {"disable_enchooks", [](PbOptions& p) { p.encodeHooks = false; }},
        {"encode_default_values", [](PbOptions& p) { p.encodeDefaults = true; }},
        {"no_encode_default_values", [](PbOptions& p) { p.encodeDefaults = false; }},
        {"decode_default_array", [](PbOptions& p) { p.defaultArray = true; }},
        {"no_decode_default_array", [](PbOptions& p) { p.defaultArray = false; }},
        {"encode_order", [](PbOptions& p) { p.encodeOrder = true; }},
        {"no_encode_order", [](PbOptions& p) { p.encodeOrder = false; }},
        {"decode_default_message", [](PbOptions& p) { p.defaultMessage = true; }},
        {"no_decode_default_message", [](PbOptions& p) { p.defaultMessage = false; }},
    };
    for (const auto& option : options) {
        if (name == option.name) {
            option.apply(o);
            PbResetDefaults(L, kModule);
            return 0;
        }
    }
    return luaL_argerror(L, 1, lua_pushfstring(L, "unknown option '%s'", name.data()));
}

// pb.result(data[, i[, j]]): the bytes of a string, pb.Slice or pb.Buffer, from i to j.
int Result(lua_State* L) {
    std::size_t size = 0;
    const char* s = Bytes(L, 1, size);
    const auto n = static_cast<lua_Integer>(size);
    lua_Integer i = luaL_optinteger(L, 2, 1);
    lua_Integer j = luaL_optinteger(L, 3, -1);
    if (i < 0) i = i < -n ? 1 : n + i + 1;
    if (i == 0) i = 1;
    if (j < 0) j = j < -n ? 0 : n + j + 1;
    if (j > n) j = n;
    if (i > j) {
        lua_pushliteral(L, "");
    } else {
        lua_pushlstring(L, s + i - 1, static_cast<std::size_t>(j - i + 1));
    }
    return 1;
}

}  // namespace

PbModuleState& PbModuleAt(lua_State* L, int module) { return *static_cast<PbModuleState*>(lua_touserdata(L, module)); }

PbStateBox& PbPushState(lua_State* L, int module) {
    if (lua_getiuservalue(L, module, PbModuleState::kState) == LUA_TUSERDATA) {
        return *static_cast<PbStateBox*>(lua_touserdata(L, -1));
    }
    lua_pop(L, 1);
    PbStateBox& box = NewState(L);
    lua_pushvalue(L, -1);
    lua_setiuservalue(L, module, PbModuleState::kState);
    return box;
}

void PbSyncNames(lua_State* L, PbStateBox& box, int state) {
    const auto names = box.schema.TakeNewNames();
    lua_getiuservalue(L, state, 1);
    for (const auto& [slot, text] : names) {
        lua_pushlstring(L, text.data(), text.size());
        lua_rawseti(L, -2, slot);
    }
    lua_pop(L, 1);
    // Types may have gone or come: the lookups start again.
    lua_newtable(L);
    lua_setiuservalue(L, state, 2);
}

void PbResetDefaults(lua_State* L, int module) {
    lua_newtable(L);
    lua_setiuservalue(L, module, PbModuleState::kDefaultsCache);
}

PbStateBox& PbPrepare(lua_State* L, int module, PbCodec& codec, PbRun run) {
    luaL_checkstack(L, 12, "pb");
    PbStateBox& box = PbPushState(L, module);
    const int state = lua_gettop(L);
    codec.state = state;
    codec.L = L;
    codec.schema = &box.schema;
    const PbModuleState& m = PbModuleAt(L, module);
    codec.options = m.options;
    codec.anyUserDefaults = m.userDefaults > 0;
    lua_getiuservalue(L, state, 1);
    codec.names = lua_gettop(L);
    const bool all = run == PbRun::Everything;
    if (all || (run == PbRun::Decode && codec.anyUserDefaults)) {
        lua_getiuservalue(L, module, PbModuleState::kUserDefaults);
        codec.userDefaults = lua_gettop(L);
    }
    if (all || (run == PbRun::Decode && codec.options.defaults == PbOptions::Defaults::Metatable)) {
        lua_getiuservalue(L, module, PbModuleState::kDefaultsCache);
        codec.defaultsCache = lua_gettop(L);
    }
    if (codec.options.decodeHooks) {
        lua_getiuservalue(L, module, PbModuleState::kDecodeHooks);
        codec.decodeHooks = lua_gettop(L);
    }
    if (codec.options.encodeHooks) {
        lua_getiuservalue(L, module, PbModuleState::kEncodeHooks);
        codec.encodeHooks = lua_gettop(L);
    }
    if (codec.options.decodeHooks || codec.options.encodeHooks) {
        lua_pushnil(L);  // where a hook's error waits until the run is over
        codec.errorSlot = lua_gettop(L);
    }
    return box;
}

const PbType& PbCheckType(lua_State* L, const PbSchema& schema, int arg) {
    std::size_t size = 0;
    const char* name = luaL_checklstring(L, arg, &size);
    const PbType* type = schema.Find(std::string_view(name, size));
    if (!type) luaL_argerror(L, arg, lua_pushfstring(L, "type '%s' does not exists", name));
    return *type;
}

const PbType& PbCheckType(lua_State* L, const PbSchema& schema, int arg, int state) {
    luaL_checktype(L, arg, LUA_TSTRING);
    // Scripts name the same few types again and again: a table lookup, not a search.
    lua_getiuservalue(L, state, 2);
    lua_pushvalue(L, arg);
    if (lua_rawget(L, -2) == LUA_TLIGHTUSERDATA) {
        const auto* type = static_cast<const PbType*>(lua_touserdata(L, -1));
        lua_pop(L, 2);
        return *type;
    }
    lua_pop(L, 1);
    const PbType& type = PbCheckType(L, schema, arg);
    lua_pushvalue(L, arg);
    lua_pushlightuserdata(L, const_cast<PbType*>(&type));
    lua_rawset(L, -3);
    lua_pop(L, 1);
    return type;
}

int PbDecodeBytes(lua_State* L, std::string_view typeName, const char* data, std::size_t size) {
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, &kModuleKey) != LUA_TUSERDATA) {
        return luaL_error(L, "pb: the module is not loaded in this Lua state");
    }
    const int module = lua_gettop(L);
    lua_pushlstring(L, typeName.data(), typeName.size());
    const int name = lua_gettop(L);
    PbCodec codec;
    lua_pushcfunction(L, &RunBody<DecodeBody>);
    PbStateBox& box = PbPrepare(L, module, codec, PbRun::Decode);
    const PbType& type = PbCheckType(L, box.schema, name, codec.state);
    DecodeAt(L, PbModuleAt(L, module), type, box, codec, data, size, 0);
    lua_replace(L, module);
    lua_settop(L, module);
    return 1;
}

int OpenPb(lua_State* L) {
    if (luaL_newmetatable(L, kPbStateName)) {
        lua_pushcfunction(L, &CollectState);
        lua_setfield(L, -2, "__gc");
        lua_pushcfunction(L, &StateText);
        lua_setfield(L, -2, "__tostring");
    }
    lua_pop(L, 1);

    void* memory = lua_newuserdatauv(L, sizeof(PbModuleState), PbModuleState::kSlots);
    const int module = lua_gettop(L);
    bool made = true;
    try {
        new (memory) PbModuleState();
    } catch (...) {
        made = false;
    }
    if (!made) return luaL_error(L, "pb: cannot create the module");
    lua_createtable(L, 0, 1);
    lua_pushcfunction(L, &CollectModule);
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, module);
    for (int slot = PbModuleState::kUserDefaults; slot <= PbModuleState::kSlots; ++slot) {
        lua_newtable(L);
        lua_setiuservalue(L, module, slot);
    }
    lua_pushvalue(L, module);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &kModuleKey);

    const luaL_Reg functions[] = {{"load", Load},     {"loadfile", LoadFile}, {"encode", Encode}, {"decode", Decode},
                                  {"clear", Clear},   {"state", State},       {"option", Option}, {"result", Result},
                                  {nullptr, nullptr}};
    lua_createtable(L, 0, 24);
    lua_pushvalue(L, module);
    luaL_setfuncs(L, functions, 1);
    PbAddQueries(L, module);
    AddPbWireFunctions(L);  // pack, unpack, tohex, fromhex
    // pack and unpack again, taking a message type as well as a format.
    lua_pushvalue(L, module);
    lua_pushcclosure(L, &Pack, 1);
    lua_setfield(L, -2, "pack");
    lua_pushvalue(L, module);
    lua_pushcclosure(L, &Unpack, 1);
    lua_setfield(L, -2, "unpack");
    return 1;
}

}  // namespace rook::lua
