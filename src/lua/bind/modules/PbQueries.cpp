// The "pb" type queries (pb.types, pb.type, pb.fields, pb.field, pb.typefmt, pb.enum) and the
// per-type settings (pb.defaults, pb.hook, pb.encode_hook).

#include <cstring>
#include <string_view>

#include "lua/bind/modules/PbModuleState.h"

namespace rook::lua {

namespace {

constexpr int kModule = lua_upvalueindex(1);

const char* KindOf(const PbType& t) { return t.isEnum ? "enum" : t.isMap ? "map" : "message"; }

void PushTypeInfo(lua_State* L, const PbType& t) {
    lua_pushlstring(L, t.name.data(), t.name.size());
    lua_pushlstring(L, t.basename.data(), t.basename.size());
    lua_pushstring(L, KindOf(t));
}

// name, number, type, default value, label[, oneof name, oneof index (from 1)].
int PushFieldInfo(lua_State* L, const PbType& owner, const PbField& f, bool enumAsName) {
    lua_pushlstring(L, f.name.data(), f.name.size());
    lua_pushinteger(L, f.number);
    if (f.resolved) {
        lua_pushlstring(L, f.resolved->name.data(), f.resolved->name.size());
    } else if (!f.typeName.empty()) {
        lua_pushlstring(L, f.typeName.data(), f.typeName.size());
    } else {
        lua_pushstring(L, PbScalarName(f.type));
    }
    PbPushDeclaredDefault(L, f, enumAsName);
    lua_pushstring(L, f.packed ? "packed" : f.repeated ? "repeated" : "optional");
    if (f.oneof < 0 || static_cast<std::size_t>(f.oneof) >= owner.oneofs.size()) return 5;
    const std::string& oneof = owner.oneofs[static_cast<std::size_t>(f.oneof)];
    lua_pushlstring(L, oneof.data(), oneof.size());
    lua_pushinteger(L, f.oneof + 1);
    return 7;
}

const PbSchema& CurrentSchema(lua_State* L) {
    PbStateBox& box = PbPushState(L, kModule);
    lua_pop(L, 1);  // the module keeps the state alive
    return box.schema;
}

int TypesNext(lua_State* L) {
    const PbSchema& schema = CurrentSchema(L);
    for (;;) {
        const lua_Integer i = lua_tointeger(L, lua_upvalueindex(3)) + 1;
        lua_pushinteger(L, i);
        lua_replace(L, lua_upvalueindex(3));
        if (lua_rawgeti(L, lua_upvalueindex(2), i) != LUA_TSTRING) return 0;
        // A type cleared while the loop runs is passed over.
        if (const PbType* t = schema.Find(lua_tostring(L, -1))) {
            PushTypeInfo(L, *t);
            return 3;
        }
        lua_pop(L, 1);
    }
}

int Types(lua_State* L) {
    const PbSchema& schema = CurrentSchema(L);
    lua_pushvalue(L, kModule);
    lua_createtable(L, static_cast<int>(schema.Types().size()), 0);
    lua_Integer i = 0;
    for (const auto& entry : schema.Types()) {
        lua_pushlstring(L, entry.first.data(), entry.first.size());
        lua_rawseti(L, -2, ++i);
    }
    lua_pushinteger(L, 0);
    lua_pushcclosure(L, &TypesNext, 3);
    return 1;
}

int Type(lua_State* L) {
    const PbType* t = CurrentSchema(L).Find(luaL_checkstring(L, 1));
    if (!t) {
        lua_pushnil(L);
        return 1;
    }
    PushTypeInfo(L, *t);
    return 3;
}

int FieldsNext(lua_State* L) {
    const PbSchema& schema = CurrentSchema(L);
    const PbType* t = schema.Find(lua_tostring(L, lua_upvalueindex(2)));
    for (;;) {
        const lua_Integer i = lua_tointeger(L, lua_upvalueindex(4)) + 1;
        lua_pushinteger(L, i);
        lua_replace(L, lua_upvalueindex(4));
        if (!t || lua_rawgeti(L, lua_upvalueindex(3), i) != LUA_TSTRING) return 0;
        if (const PbField* f = t->FindField(std::string_view(lua_tostring(L, -1)))) {
            return PushFieldInfo(L, *t, *f, PbModuleAt(L, kModule).options.enumAsName);
        }
        lua_pop(L, 1);
    }
}

int Fields(lua_State* L) {
    const PbType& t = PbCheckType(L, CurrentSchema(L), 1);
    lua_pushvalue(L, kModule);
    lua_pushlstring(L, t.name.data(), t.name.size());
    lua_createtable(L, static_cast<int>(t.fields.size() + t.values.size()), 0);
    lua_Integer i = 0;
    for (const PbField* f : t.fields) {
        lua_pushlstring(L, f->name.data(), f->name.size());
        lua_rawseti(L, -2, ++i);
    }
    lua_pushinteger(L, 0);
    lua_pushcclosure(L, &FieldsNext, 4);
    return 1;
}

int Field(lua_State* L) {
    const PbType& t = PbCheckType(L, CurrentSchema(L), 1);
    const PbField* f = nullptr;
    if (lua_type(L, 2) == LUA_TNUMBER) {
        f = t.FindField(static_cast<std::int32_t>(luaL_checkinteger(L, 2)));
    } else {
        f = t.FindField(std::string_view(luaL_checkstring(L, 2)));
    }
    if (!f) {
        lua_pushnil(L);
        return 1;
    }
    return PushFieldInfo(L, t, *f, PbModuleAt(L, kModule).options.enumAsName);
}

// Between the type names pb.field answers and the formats of pb.pack and slice:unpack.
int Typefmt(lua_State* L) {
    const char* name = luaL_checkstring(L, 1);
    static const struct {
        const char* type;
        const char* format;
    } kFormats[] = {
        {"int32", "i"},   {"uint32", "u"},   {"sint32", "j"}, {"fixed32", "x"},  {"sfixed32", "y"},
        {"int64", "I"},   {"uint64", "U"},   {"sint64", "J"}, {"fixed64", "X"},  {"sfixed64", "Y"},
        {"float", "f"},   {"double", "F"},   {"bool", "b"},   {"string", "s"},   {"bytes", "s"},
        {"message", "s"}, {"enum", "v"},     {"group", "s"},
    };
    for (const auto& f : kFormats) {
        if (std::strcmp(name, f.type) == 0) {
            lua_pushstring(L, f.format);
            return 1;
        }
    }
    static const struct {
        const char* format;
        const char* type;
    } kTypes[] = {{"i", "int32"},  {"u", "uint32"}, {"j", "sint32"}, {"x", "fixed32"}, {"y", "sfixed32"},
                  {"I", "int64"},  {"U", "uint64"}, {"J", "sint64"}, {"X", "fixed64"}, {"Y", "sfixed64"},
                  {"f", "float"},  {"F", "double"}, {"b", "bool"},   {"s", "string"},  {"v", "uint64"},
                  {"d", "fixed32"}, {"q", "fixed64"}};
    for (const auto& t : kTypes) {
        if (std::strcmp(name, t.format) == 0) {
            lua_pushstring(L, t.type);
            return 1;
        }
    }
    // A loaded type: its values travel as a length-delimited message or a varint enum.
    if (const PbType* t = CurrentSchema(L).Find(name)) {
        lua_pushstring(L, t->isEnum ? "v" : "s");
        return 1;
    }
    return luaL_argerror(L, 1, lua_pushfstring(L, "unknown type '%s'", name));
}

int Enum(lua_State* L) {
    const PbType* t = CurrentSchema(L).Find(luaL_checkstring(L, 1));
    if (!t || !t->isEnum) {
        lua_pushnil(L);
        return 1;
    }
    if (lua_type(L, 2) == LUA_TNUMBER) {
        const PbEnumValue* v = t->FindValue(static_cast<std::int32_t>(luaL_checkinteger(L, 2)));
        if (v) {
            lua_pushlstring(L, v->name.data(), v->name.size());
        } else {
            lua_pushnil(L);
        }
        return 1;
    }
    const PbEnumValue* v = t->FindValue(std::string_view(luaL_checkstring(L, 2)));
    if (v) {
        lua_pushinteger(L, v->number);
    } else {
        lua_pushnil(L);
    }
    return 1;
}

bool Special(const char* name) { return std::strcmp(name, "*array") == 0 || std::strcmp(name, "*map") == 0; }

int Defaults(lua_State* L) {
    const char* name = luaL_checkstring(L, 1);
    const bool set = lua_gettop(L) >= 2;
    if (set && !lua_isnil(L, 2)) luaL_checktype(L, 2, LUA_TTABLE);
    lua_settop(L, 2);
    PbCodec codec;
    PbStateBox& box = PbPrepare(L, kModule, codec, PbRun::Everything);
    const PbType* type = nullptr;
    if (!Special(name)) {
        type = &PbCheckType(L, box.schema, 1);
        if (type->isEnum) luaL_argerror(L, 1, lua_pushfstring(L, "type '%s' is an enum", name));
    }
    if (type) {
        codec.PushName(type->nameSlot);
    } else {
        lua_pushvalue(L, 1);
    }
    const int key = lua_gettop(L);
    if (set) {
        lua_pushvalue(L, key);
        const bool had = lua_rawget(L, codec.userDefaults) != LUA_TNIL;
        lua_pushvalue(L, key);
        lua_pushvalue(L, 2);
        lua_rawset(L, codec.userDefaults);
        PbModuleAt(L, kModule).userDefaults += (lua_isnil(L, 2) ? 0 : 1) - (had ? 1 : 0);
        return 1;  // the table set before, if any
    }
    if (!type) {
        lua_pushvalue(L, key);
        lua_rawget(L, codec.userDefaults);
        return 1;
    }
    PbPushDefaults(codec, *type);
    return 1;
}

int HookOf(lua_State* L, int slot) {
    const bool set = lua_gettop(L) >= 2;
    if (set && !lua_isnil(L, 2)) luaL_checktype(L, 2, LUA_TFUNCTION);
    lua_settop(L, 2);
    const PbType& type = PbCheckType(L, CurrentSchema(L), 1);
    lua_getiuservalue(L, kModule, slot);
    const int hooks = lua_gettop(L);
    lua_pushlstring(L, type.name.data(), type.name.size());
    lua_rawget(L, hooks);
    if (set) {
        lua_pushlstring(L, type.name.data(), type.name.size());
        lua_pushvalue(L, 2);
        lua_rawset(L, hooks);
    }
    return 1;
}

int Hook(lua_State* L) { return HookOf(L, PbModuleState::kDecodeHooks); }
int EncodeHook(lua_State* L) { return HookOf(L, PbModuleState::kEncodeHooks); }

}  // namespace

void PbAddQueries(lua_State* L, int module) {
    const luaL_Reg functions[] = {{"types", Types},       {"type", Type},       {"fields", Fields},
                                  {"field", Field},       {"typefmt", Typefmt}, {"enum", Enum},
                                  {"defaults", Defaults}, {"hook", Hook},       {"encode_hook", EncodeHook},
                                  {nullptr, nullptr}};
    lua_pushvalue(L, module);
    luaL_setfuncs(L, functions, 1);
}

}  // namespace rook::lua
