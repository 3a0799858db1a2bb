// The "pb" module's encode and decode against their floors on the same machine, for three
// messages: a login answer (small), a player snapshot with nested repeated messages, maps,
// enums and int64 (medium), and 10,000 repeated records (large).
//
//   decode floor: raw Lua C API calls that build the same tables from values already known
//   encode floor: raw Lua C API calls that only read every field of the same tables
//
// bench/pb.sh prints each pair and the ratio module / floor.

#include <benchmark/benchmark.h>

#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/text_format.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "lua/bind/LuaEnv.h"
#include "lua/bind/modules/BuiltinModules.h"

namespace {

using rook::lua::LuaEnv;

constexpr int kRecords = 10000;
constexpr int kHeroes = 8;
constexpr int kItems = 4;
constexpr int kBag = 16;
constexpr int kFriends = 20;

// The schema, as protoc would compile it from:
//   message LoginAnswer { bool ok = 1; int64 player_id = 2; string reason = 3; int32 server_time = 4; string token = 5; }
//   enum Kind { KIND_NONE = 0; GOLD = 1; WOOD = 2; STONE = 3; }
//   message Item { int32 id = 1; int32 count = 2; Kind kind = 3; }
//   message Hero { int32 id = 1; int32 level = 2; int64 exp = 3; repeated int32 skills = 4; repeated Item equips = 5; }
//   message Snapshot { int64 player_id = 1; string name = 2; int32 level = 3; int64 gold = 4; repeated Hero heroes = 5;
//                      map<string, int32> counters = 6; map<int32, Item> bag = 7; Kind faction = 8; repeated int64 friends = 9; }
//   message Record { int32 id = 1; int64 stamp = 2; string text = 3; double score = 4; }
//   message Records { repeated Record records = 1; }
constexpr const char* kSchema = R"(
file {
  name: "bench.proto" package: "bench" syntax: "proto3"
  message_type { name: "LoginAnswer"
    field { name: "ok" number: 1 label: LABEL_OPTIONAL type: TYPE_BOOL }
    field { name: "player_id" number: 2 label: LABEL_OPTIONAL type: TYPE_INT64 }
    field { name: "reason" number: 3 label: LABEL_OPTIONAL type: TYPE_STRING }
    field { name: "server_time" number: 4 label: LABEL_OPTIONAL type: TYPE_INT32 }
    field { name: "token" number: 5 label: LABEL_OPTIONAL type: TYPE_STRING } }
  enum_type { name: "Kind" value { name: "KIND_NONE" number: 0 } value { name: "GOLD" number: 1 }
              value { name: "WOOD" number: 2 } value { name: "STONE" number: 3 } }
  message_type { name: "Item"
    field { name: "id" number: 1 label: LABEL_OPTIONAL type: TYPE_INT32 }
    field { name: "count" number: 2 label: LABEL_OPTIONAL type: TYPE_INT32 }
    field { name: "kind" number: 3 label: LABEL_OPTIONAL type: TYPE_ENUM type_name: ".bench.Kind" } }
  message_type { name: "Hero"
    field { name: "id" number: 1 label: LABEL_OPTIONAL type: TYPE_INT32 }
    field { name: "level" number: 2 label: LABEL_OPTIONAL type: TYPE_INT32 }
    field { name: "exp" number: 3 label: LABEL_OPTIONAL type: TYPE_INT64 }
    field { name: "skills" number: 4 label: LABEL_REPEATED type: TYPE_INT32 }
    field { name: "equips" number: 5 label: LABEL_REPEATED type: TYPE_MESSAGE type_name: ".bench.Item" } }
  message_type { name: "Snapshot"
    field { name: "player_id" number: 1 label: LABEL_OPTIONAL type: TYPE_INT64 }
    field { name: "name" number: 2 label: LABEL_OPTIONAL type: TYPE_STRING }
    field { name: "level" number: 3 label: LABEL_OPTIONAL type: TYPE_INT32 }
    field { name: "gold" number: 4 label: LABEL_OPTIONAL type: TYPE_INT64 }
    field { name: "heroes" number: 5 label: LABEL_REPEATED type: TYPE_MESSAGE type_name: ".bench.Hero" }
    field { name: "counters" number: 6 label: LABEL_REPEATED type: TYPE_MESSAGE type_name: ".bench.Snapshot.CountersEntry" }
    field { name: "bag" number: 7 label: LABEL_REPEATED type: TYPE_MESSAGE type_name: ".bench.Snapshot.BagEntry" }
    field { name: "faction" number: 8 label: LABEL_OPTIONAL type: TYPE_ENUM type_name: ".bench.Kind" }
    field { name: "friends" number: 9 label: LABEL_REPEATED type: TYPE_INT64 }
    nested_type { name: "CountersEntry" options { map_entry: true }
      field { name: "key" number: 1 label: LABEL_OPTIONAL type: TYPE_STRING }
      field { name: "value" number: 2 label: LABEL_OPTIONAL type: TYPE_INT32 } }
    nested_type { name: "BagEntry" options { map_entry: true }
      field { name: "key" number: 1 label: LABEL_OPTIONAL type: TYPE_INT32 }
      field { name: "value" number: 2 label: LABEL_OPTIONAL type: TYPE_MESSAGE type_name: ".bench.Item" } } }
  message_type { name: "Record"
    field { name: "id" number: 1 label: LABEL_OPTIONAL type: TYPE_INT32 }
    field { name: "stamp" number: 2 label: LABEL_OPTIONAL type: TYPE_INT64 }
    field { name: "text" number: 3 label: LABEL_OPTIONAL type: TYPE_STRING }
    field { name: "score" number: 4 label: LABEL_OPTIONAL type: TYPE_DOUBLE } }
  message_type { name: "Records"
    field { name: "records" number: 1 label: LABEL_REPEATED type: TYPE_MESSAGE type_name: ".bench.Record" } }
}
)";

const char* const kCounterNames[] = {"battles", "wins", "losses", "quests", "logins", "gifts"};

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "pb_bench: %s\n", what);
    std::exit(1);
}

// The tables, built by raw C API calls from values known in advance. Every field holds a
// value other than its default, so the module's decode builds exactly these tables.
void PushLogin(lua_State* L) {
    lua_createtable(L, 0, 5);
    lua_pushboolean(L, 1);
    lua_setfield(L, -2, "ok");
    lua_pushinteger(L, 1234567890123);
    lua_setfield(L, -2, "player_id");
    lua_pushliteral(L, "welcome back");
    lua_setfield(L, -2, "reason");
    lua_pushinteger(L, 1700000000);
    lua_setfield(L, -2, "server_time");
    lua_pushliteral(L, "3f2a9c81d0e4b7a6");
    lua_setfield(L, -2, "token");
}

void PushItem(lua_State* L, int i) {
    lua_createtable(L, 0, 3);
    lua_pushinteger(L, 1000 + i);
    lua_setfield(L, -2, "id");
    lua_pushinteger(L, 1 + i % 50);
    lua_setfield(L, -2, "count");
    lua_pushstring(L, i % 3 == 0 ? "GOLD" : i % 3 == 1 ? "WOOD" : "STONE");
    lua_setfield(L, -2, "kind");
}

void PushSnapshot(lua_State* L) {
    lua_createtable(L, 0, 9);
    lua_pushinteger(L, 9007199254740993);
    lua_setfield(L, -2, "player_id");
    lua_pushliteral(L, "Ann of the North");
    lua_setfield(L, -2, "name");
    lua_pushinteger(L, 57);
    lua_setfield(L, -2, "level");
    lua_pushinteger(L, 123456789012);
    lua_setfield(L, -2, "gold");
    lua_createtable(L, kHeroes, 0);
    for (int h = 0; h < kHeroes; ++h) {
        lua_createtable(L, 0, 5);
        lua_pushinteger(L, 100 + h);
        lua_setfield(L, -2, "id");
        lua_pushinteger(L, 10 + h);
        lua_setfield(L, -2, "level");
        lua_pushinteger(L, 5000000000LL + h);
        lua_setfield(L, -2, "exp");
        lua_createtable(L, 4, 0);
        for (int s = 1; s <= 4; ++s) {
            lua_pushinteger(L, h * 10 + s);
            lua_rawseti(L, -2, s);
        }
        lua_setfield(L, -2, "skills");
        lua_createtable(L, kItems, 0);
        for (int i = 0; i < kItems; ++i) {
            PushItem(L, h * kItems + i);
            lua_rawseti(L, -2, i + 1);
        }
        lua_setfield(L, -2, "equips");
        lua_rawseti(L, -2, h + 1);
    }
    lua_setfield(L, -2, "heroes");
    lua_createtable(L, 0, 6);
    for (int c = 0; c < 6; ++c) {
        lua_pushinteger(L, 1 + c * 7);
        lua_setfield(L, -2, kCounterNames[c]);
    }
    lua_setfield(L, -2, "counters");
    lua_createtable(L, 0, kBag);  // keys 1, 4, 7...: a hash, not a sequence
    for (int b = 0; b < kBag; ++b) {
        PushItem(L, b);
        lua_rawseti(L, -2, 1 + b * 3);
    }
    lua_setfield(L, -2, "bag");
    lua_pushliteral(L, "WOOD");
    lua_setfield(L, -2, "faction");
    lua_createtable(L, kFriends, 0);
    for (int f = 0; f < kFriends; ++f) {
        lua_pushinteger(L, 7000000000LL + f);
        lua_rawseti(L, -2, f + 1);
    }
    lua_setfield(L, -2, "friends");
}

void PushRecords(lua_State* L) {
    lua_createtable(L, 0, 1);
    lua_createtable(L, kRecords, 0);
    char text[32];
    for (int r = 0; r < kRecords; ++r) {
        lua_createtable(L, 0, 4);
        lua_pushinteger(L, r + 1);
        lua_setfield(L, -2, "id");
        lua_pushinteger(L, 1700000000000LL + r);
        lua_setfield(L, -2, "stamp");
        const int n = std::snprintf(text, sizeof text, "record %d", r);
        lua_pushlstring(L, text, static_cast<std::size_t>(n));
        lua_setfield(L, -2, "text");
        lua_pushnumber(L, r + 0.5);
        lua_setfield(L, -2, "score");
        lua_rawseti(L, -2, r + 1);
    }
    lua_setfield(L, -2, "records");
}

// Reads every field of the tables, as any encoder must; sums what it reads so nothing is
// optimized away.
struct Reader {
    lua_State* L;
    lua_Integer sum = 0;
    void Int(int t, const char* k) {
        lua_getfield(L, t, k);
        sum += lua_tointeger(L, -1);
        lua_pop(L, 1);
    }
    void Num(int t, const char* k) {
        lua_getfield(L, t, k);
        sum += static_cast<lua_Integer>(lua_tonumber(L, -1));
        lua_pop(L, 1);
    }
    void Str(int t, const char* k) {
        lua_getfield(L, t, k);
        std::size_t n = 0;
        lua_tolstring(L, -1, &n);
        sum += static_cast<lua_Integer>(n);
        lua_pop(L, 1);
    }
    void Bool(int t, const char* k) {
        lua_getfield(L, t, k);
        sum += lua_toboolean(L, -1);
        lua_pop(L, 1);
    }
    void Item(int t) {
        Int(t, "id");
        Int(t, "count");
        Str(t, "kind");
    }
    void Login(int t) {
        Bool(t, "ok");
        Int(t, "player_id");
        Str(t, "reason");
        Int(t, "server_time");
        Str(t, "token");
    }
    void Snapshot(int t) {
        Int(t, "player_id");
        Str(t, "name");
        Int(t, "level");
        Int(t, "gold");
        lua_getfield(L, t, "heroes");
        const int heroes = lua_gettop(L);
        for (lua_Integer h = 1, n = static_cast<lua_Integer>(lua_rawlen(L, heroes)); h <= n; ++h) {
            lua_rawgeti(L, heroes, h);
            const int hero = lua_gettop(L);
            Int(hero, "id");
            Int(hero, "level");
            Int(hero, "exp");
            lua_getfield(L, hero, "skills");
            for (lua_Integer s = 1, m = static_cast<lua_Integer>(lua_rawlen(L, -1)); s <= m; ++s) {
                lua_rawgeti(L, -1, s);
                sum += lua_tointeger(L, -1);
                lua_pop(L, 1);
            }
            lua_pop(L, 1);
            lua_getfield(L, hero, "equips");
            for (lua_Integer i = 1, m = static_cast<lua_Integer>(lua_rawlen(L, -1)); i <= m; ++i) {
                lua_rawgeti(L, -1, i);
                Item(lua_gettop(L));
                lua_pop(L, 1);
            }
            lua_pop(L, 2);
        }
        lua_pop(L, 1);
        lua_getfield(L, t, "counters");
        lua_pushnil(L);
        while (lua_next(L, -2)) {
            std::size_t n = 0;
            lua_tolstring(L, -2, &n);
            sum += static_cast<lua_Integer>(n) + lua_tointeger(L, -1);
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        lua_getfield(L, t, "bag");
        lua_pushnil(L);
        while (lua_next(L, -2)) {
            sum += lua_tointeger(L, -2);
            Item(lua_gettop(L));
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        Str(t, "faction");
        lua_getfield(L, t, "friends");
        for (lua_Integer f = 1, n = static_cast<lua_Integer>(lua_rawlen(L, -1)); f <= n; ++f) {
            lua_rawgeti(L, -1, f);
            sum += lua_tointeger(L, -1);
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
    }
    void Records(int t) {
        lua_getfield(L, t, "records");
        const int list = lua_gettop(L);
        for (lua_Integer r = 1, n = static_cast<lua_Integer>(lua_rawlen(L, list)); r <= n; ++r) {
            lua_rawgeti(L, list, r);
            const int record = lua_gettop(L);
            Int(record, "id");
            Int(record, "stamp");
            Str(record, "text");
            Num(record, "score");
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
    }
};

struct Shape {
    const char* type;
    void (*push)(lua_State*);
    void (Reader::*read)(int);
};

const Shape kShapes[] = {
    {"bench.LoginAnswer", &PushLogin, &Reader::Login},
    {"bench.Snapshot", &PushSnapshot, &Reader::Snapshot},
    {"bench.Records", &PushRecords, &Reader::Records},
};

// One environment with the schema loaded; per shape its table (a registry reference) and its
// bytes as the module encodes them.
struct World {
    World() {
        google::protobuf::FileDescriptorSet set;
        if (!google::protobuf::TextFormat::ParseFromString(kSchema, &set)) Fail("the schema does not parse");
        rook::lua::RegisterBuiltinModules(env);
        env.SetGlobal("schema", set.SerializeAsString());
        env.DoString("pb = require('pb') assert(pb.load(schema))");
        L = env.state();
        lua_getglobal(L, "pb");
        lua_getfield(L, -1, "encode");
        encode = luaL_ref(L, LUA_REGISTRYINDEX);
        lua_getfield(L, -1, "decode");
        decode = luaL_ref(L, LUA_REGISTRYINDEX);
        lua_pop(L, 1);
        for (int s = 0; s < 3; ++s) {
            kShapes[s].push(L);
            tables[s] = luaL_ref(L, LUA_REGISTRYINDEX);
            lua_rawgeti(L, LUA_REGISTRYINDEX, encode);
            lua_pushstring(L, kShapes[s].type);
            lua_rawgeti(L, LUA_REGISTRYINDEX, tables[s]);
            if (lua_pcall(L, 2, 1, 0) != LUA_OK) Fail(lua_tostring(L, -1));
            std::size_t n = 0;
            const char* b = lua_tolstring(L, -1, &n);
            bytes[s].assign(b, n);
            lua_pop(L, 1);
        }
    }

    LuaEnv env;
    lua_State* L = nullptr;
    int encode = 0;
    int decode = 0;
    int tables[3] = {};
    std::string bytes[3];
};

// Each run starts from a collected heap, so that the collector's work falls alike on both
// sides of a pair.
World& TheWorld() {
    static World world;
    lua_gc(world.L, LUA_GCCOLLECT);
    return world;
}

void DecodeFloor(benchmark::State& state) {
    World& w = TheWorld();
    const Shape& shape = kShapes[state.range(0)];
    for (auto _ : state) {
        shape.push(w.L);
        lua_pop(w.L, 1);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * w.bytes[state.range(0)].size()));
}

void DecodeModule(benchmark::State& state) {
    World& w = TheWorld();
    const std::string& bytes = w.bytes[state.range(0)];
    const char* type = kShapes[state.range(0)].type;
    lua_pushlstring(w.L, bytes.data(), bytes.size());
    const int data = lua_gettop(w.L);
    for (auto _ : state) {
        lua_rawgeti(w.L, LUA_REGISTRYINDEX, w.decode);
        lua_pushstring(w.L, type);
        lua_pushvalue(w.L, data);
        lua_call(w.L, 2, 1);
        lua_pop(w.L, 1);
    }
    lua_pop(w.L, 1);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void EncodeFloor(benchmark::State& state) {
    World& w = TheWorld();
    const Shape& shape = kShapes[state.range(0)];
    Reader reader{w.L};
    lua_rawgeti(w.L, LUA_REGISTRYINDEX, w.tables[state.range(0)]);
    const int table = lua_gettop(w.L);
    for (auto _ : state) {
        (reader.*shape.read)(table);
    }
    benchmark::DoNotOptimize(reader.sum);
    lua_pop(w.L, 1);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * w.bytes[state.range(0)].size()));
}

void EncodeModule(benchmark::State& state) {
    World& w = TheWorld();
    const char* type = kShapes[state.range(0)].type;
    lua_rawgeti(w.L, LUA_REGISTRYINDEX, w.tables[state.range(0)]);
    const int table = lua_gettop(w.L);
    for (auto _ : state) {
        lua_rawgeti(w.L, LUA_REGISTRYINDEX, w.encode);
        lua_pushstring(w.L, type);
        lua_pushvalue(w.L, table);
        lua_call(w.L, 2, 1);
        lua_pop(w.L, 1);
    }
    lua_pop(w.L, 1);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * w.bytes[state.range(0)].size()));
}

// 0: small (login answer), 1: medium (player snapshot), 2: large (10,000 records).
BENCHMARK(DecodeFloor)->DenseRange(0, 2);
BENCHMARK(DecodeModule)->DenseRange(0, 2);
BENCHMARK(EncodeFloor)->DenseRange(0, 2);
BENCHMARK(EncodeModule)->DenseRange(0, 2);

}  // namespace

BENCHMARK_MAIN();
