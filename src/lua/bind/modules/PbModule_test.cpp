#include "lua/bind/modules/PbModule.h"

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "lua/bind/LuaEnv.h"
#include "lua/bind/modules/BuiltinModules.h"
#include "testing/LuaEnvTest.h"

namespace rook::lua {
namespace {

namespace gpb = google::protobuf;
using ::testing::HasSubstr;

std::string ReadSchema() {
    std::ifstream in(ROOK_PB_TEST_SCHEMA, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class LuaPbTest : public LuaEnvTest {
protected:
    void SetUp() override {
        schema = ReadSchema();
        ASSERT_FALSE(schema.empty()) << "protoc did not write " << ROOK_PB_TEST_SCHEMA;
        RegisterBuiltinModules(env);
        env.SetGlobal("schema", schema);
        env.DoString("pb = require('pb') assert(pb.load(schema))");
    }


    std::string schema;
};

TEST_F(LuaPbTest, EveryKindOfFieldSurvivesARoundTrip) {
    env.DoString(R"(
        local player = {
            name = 'Ann', level = 12, gold = 9007199254740993, guid = -1, ratio = 0.5, speed = 1.5,
            online = true, avatar = '\0\1\255', color = 'GREEN', position = { x = -3, y = 4 },
            items = { { name = 'sword', count = 1 }, { name = 'potion', count = 5 } },
            scores = { 10, 0, -20 }, stats = { hp = 100, mp = 0 },
            slots = { [3] = { name = 'shield', count = 1 } }, badges = { 'RED', 2 },
            delta = -7, stamp = 1700000000123, rank = 4294967295, phone = 5551234,
        }
        bytes = pb.encode('rook.test.Player', player)
        local p = pb.decode('.rook.test.Player', bytes)
        assert(p.name == 'Ann' and p.level == 12 and p.gold == 9007199254740993 and math.type(p.gold) == 'integer')
        assert(p.guid == -1 and p.ratio == 0.5 and p.speed == 1.5 and p.online == true)
        assert(p.avatar == '\0\1\255' and p.color == 'GREEN' and p.position.x == -3 and p.position.y == 4)
        assert(#p.items == 2 and p.items[2].name == 'potion' and p.items[2].count == 5)
        assert(#p.scores == 3 and p.scores[3] == -20)
        assert(p.stats.hp == 100 and p.stats.mp == 0 and p.slots[3].name == 'shield')
        assert(p.badges[1] == 'RED' and p.badges[2] == 'GREEN')
        assert(p.delta == -7 and p.stamp == 1700000000123 and p.rank == 4294967295 and p.phone == 5551234)
        assert(p.mail == nil and p.vip == nil and p.friend == nil)
    )");
}

TEST_F(LuaPbTest, BytesAreTheStandardWireFormat) {
    // What the script encodes, libprotobuf reads with the same schema; and the other way round.
    gpb::FileDescriptorSet set;
    ASSERT_TRUE(set.ParseFromString(schema));
    gpb::DescriptorPool pool;
    for (const auto& file : set.file()) ASSERT_NE(pool.BuildFile(file), nullptr);
    const gpb::Descriptor* type = pool.FindMessageTypeByName("rook.test.Player");
    gpb::DynamicMessageFactory factory(&pool);
    std::unique_ptr<gpb::Message> message(factory.GetPrototype(type)->New());

    const std::string bytes =
        Eval("return pb.encode('rook.test.Player', { name = 'Bo', gold = -5, items = { { count = 2 } }, stats = { k = 1 } })")
            .As<std::string>();
    ASSERT_TRUE(message->ParseFromString(bytes));
    const gpb::Reflection& r = *message->GetReflection();
    EXPECT_EQ(r.GetString(*message, type->FindFieldByName("name")), "Bo");
    EXPECT_EQ(r.GetInt64(*message, type->FindFieldByName("gold")), -5);
    EXPECT_EQ(r.FieldSize(*message, type->FindFieldByName("items")), 1);
    EXPECT_EQ(r.FieldSize(*message, type->FindFieldByName("stats")), 1);

    r.SetString(message.get(), type->FindFieldByName("mail"), "bo@example.org");
    r.SetInt32(message.get(), type->FindFieldByName("vip"), 0);
    env.SetGlobal("native", message->SerializeAsString());
    EXPECT_TRUE(Eval("local p = pb.decode('rook.test.Player', native) return p.mail == 'bo@example.org' and p.vip == 0 and p.name == 'Bo'")
                    .As<bool>());
}

TEST_F(LuaPbTest, SixtyFourBitIntegersKeepEveryBit) {
    EXPECT_TRUE(Eval(R"(
        local p = pb.decode('rook.test.Player', pb.encode('rook.test.Player',
            { gold = math.mininteger, guid = math.maxinteger, stamp = -1 }))
        return p.gold == math.mininteger and p.guid == math.maxinteger and p.stamp == -1)")
                    .As<bool>());
    EXPECT_TRUE(Eval("return pb.decode('rook.test.Player', pb.encode('rook.test.Player', { gold = '-9223372036854775808', "
                     "guid = '18446744073709551615' })).guid == -1")
                    .As<bool>());
}

TEST_F(LuaPbTest, EnumsByNameOrNumber) {
    EXPECT_EQ(Eval("return pb.decode('rook.test.Player', pb.encode('rook.test.Player', { color = 1 })).color").As<std::string>(), "RED");
    // A proto3 enum keeps numbers it does not name; a proto2 one refuses them.
    EXPECT_EQ(Eval("return pb.decode('rook.test.Player', pb.encode('rook.test.Player', { color = 42 })).color").As<int>(), 42);
    EXPECT_THAT(ErrorOf("pb.encode('rook.legacy.Settings', { mode = 3 })"), HasSubstr("field 'mode': 3 is not a value of enum rook.legacy.Mode"));
    EXPECT_THAT(ErrorOf("pb.encode('rook.test.Player', { color = 'BLUE' })"),
                HasSubstr("field 'color': 'BLUE' is not a value of enum rook.test.common.Color"));
    EXPECT_EQ(Eval("return pb.enum('rook.test.common.Color', 'GREEN')").As<int>(), 2);
    EXPECT_EQ(Eval("return pb.enum('rook.test.common.Color', 1)").As<std::string>(), "RED");
    EXPECT_TRUE(Eval("return pb.enum('rook.test.common.Color', 'NONE')").isNil());
}

TEST_F(LuaPbTest, WrongValuesAreNamedByTheirFieldPath) {
    const struct {
        std::string table;
        std::string error;
    } cases[] = {
        {"{ level = 'high' }", "field 'level': number expected, got string"},
        {"{ level = 1.5 }", "field 'level': number has no integer representation"},
        {"{ level = 2^31 }", "field 'level': integer 2147483648 out of range"},
        {"{ rank = -1 }", "field 'rank': integer -1 out of range"},
        {"{ online = 1 }", "field 'online': boolean expected, got number"},
        {"{ name = 12 }", "field 'name': string expected, got number"},
        {"{ name = '\\255' }", "field 'name': text is not valid UTF-8"},
        {"{ position = 5 }", "field 'position': table expected, got number"},
        {"{ items = { { count = 1 }, { count = 'x' } } }", "field 'items[2].count': number expected, got string"},
        {"{ stats = { hp = true } }", "field 'stats[hp]': number expected, got boolean"},
        {"{ stats = { [1] = 2 } }", "field 'stats(key)': string expected, got number"},
        {"{ gold = '12abc' }", "field 'gold': '12abc' is not an integer"},
        {"{ scores = 3 }", "field 'scores': table expected, got number"},
    };
    for (const auto& c : cases) {
        EXPECT_THAT(ErrorOf("pb.encode('rook.test.Player', " + c.table + ")"), HasSubstr("pb.encode('rook.test.Player'): " + c.error))
            << c.table;
    }
    EXPECT_THAT(ErrorOf("local t = {} t.friend = t pb.encode('rook.test.Player', t)"), HasSubstr("does a table contain itself?"));
    EXPECT_TRUE(Eval("return pb.decode('rook.test.Player', pb.encode('rook.test.Player', { unknown = 1 })).unknown == nil").As<bool>());
}

TEST_F(LuaPbTest, UnknownTypesAndBadBytesRaiseAndLeaveTheModuleUsable) {
    EXPECT_THAT(ErrorOf("pb.encode('rook.test.Nope', {})"), HasSubstr("pb.encode: unknown message type 'rook.test.Nope'"));
    EXPECT_THAT(ErrorOf("pb.decode('Nope', '')"), HasSubstr("pb.decode: unknown message type 'Nope'"));
    EXPECT_THAT(ErrorOf("pb.decode('rook.test.Player', '\\255\\255\\255')"),
                HasSubstr("pb.decode: the bytes are not a valid rook.test.Player message"));
    EXPECT_THAT(ErrorOf("pb.encode('rook.test.Player', 'text')"), HasSubstr("bad argument #2 to 'pb.encode' (table expected, got string)"));
    EXPECT_THAT(ErrorOf("pb.encode(nil, {})"), HasSubstr("bad argument #1 to 'pb.encode'"));
    EXPECT_TRUE(Eval("return next(pb.decode('rook.test.Player')) == nil").As<bool>());
    EXPECT_TRUE(Eval("return pb.decode('rook.test.Item', pb.encode('rook.test.Item', { name = 'ok' })).name == 'ok'").As<bool>());
}

TEST_F(LuaPbTest, CorruptOrIncompleteSchemasAreRefusedAndTheOldOneKept) {
    auto loaded = env.DoString("return pb.load('\\1\\2\\3 not a schema')");
    EXPECT_FALSE(loaded[0].As<bool>());
    EXPECT_THAT(loaded[1].As<std::string>(), HasSubstr("pb.load: the schema is not a serialized FileDescriptorSet"));

    gpb::FileDescriptorSet set;
    ASSERT_TRUE(set.ParseFromString(schema));
    gpb::FileDescriptorSet partial;
    for (const auto& file : set.file()) {
        if (file.name() == "PbModule_test.proto") *partial.add_file() = file;
    }
    LuaEnv fresh;
    RegisterBuiltinModules(fresh);
    fresh.SetGlobal("partial", partial.SerializeAsString());
    loaded = fresh.DoString("return require('pb').load(partial)");
    EXPECT_FALSE(loaded[0].As<bool>());
    EXPECT_THAT(loaded[1].As<std::string>(),
                HasSubstr("PbModule_test.proto imports PbCommon_test.proto, which the schema does not contain"));

    // A file that does not build leaves what was loaded before.
    partial.mutable_file(0)->set_name("Other.proto");
    partial.mutable_file(0)->set_package("rook.other");
    env.SetGlobal("partial", partial.SerializeAsString());
    loaded = env.DoString("return pb.load(partial)");
    EXPECT_FALSE(loaded[0].As<bool>());
    EXPECT_THAT(loaded[1].As<std::string>(), HasSubstr("pb.load: schema file Other.proto:"));
    EXPECT_TRUE(Eval("return pb.type('rook.other.Player') == nil and pb.type('rook.test.Player') ~= nil").As<bool>());
    EXPECT_THAT(ErrorOf("assert(pb.load('junk'))"), HasSubstr("pb.load:"));

    // The same schema again replaces each file by itself.
    EXPECT_TRUE(Eval("return pb.load(schema)").As<bool>());
    EXPECT_TRUE(Eval("return pb.decode('rook.test.Item', pb.encode('rook.test.Item', { count = 3 })).count == 3").As<bool>());
}

TEST_F(LuaPbTest, OptionsTypesAndClear) {
    env.DoString("pb.option('use_default_values')");
    EXPECT_TRUE(Eval(R"(local p = pb.decode('rook.test.Player', '')
        return p.level == 0 and p.name == '' and p.color == 'COLOR_NONE' and p.online == false
           and p.mail == nil and p.phone == nil and p.position == nil and p.items == nil)")
                    .As<bool>());
    EXPECT_EQ(Eval("return pb.decode('rook.legacy.Settings', '').volume").As<int>(), 7);
    env.DoString("pb.option('no_default_values') pb.option('enum_as_value')");
    EXPECT_EQ(Eval("return pb.decode('rook.test.Player', pb.encode('rook.test.Player', { color = 'GREEN' })).color").As<int>(), 2);
    EXPECT_THAT(ErrorOf("pb.option('fast')"), HasSubstr("pb.option: unknown option 'fast'"));

    auto type = env.DoString("return pb.type('rook.test.Item')");
    EXPECT_EQ(type[0].As<std::string>(), ".rook.test.Item");
    EXPECT_EQ(type[1].As<std::string>(), "Item");
    EXPECT_EQ(type[2].As<std::string>(), "message");
    EXPECT_EQ(env.DoString("return pb.type('.rook.test.common.Color')")[2].As<std::string>(), "enum");
    // Both members of a oneof given: the one declared last is kept.
    EXPECT_TRUE(Eval("local p = pb.decode('rook.test.Player', pb.encode('rook.test.Player', { mail = 'm', phone = 1 })) "
                     "return p.mail == nil and p.phone == 1")
                    .As<bool>());
    // A proto2 message with a required field unset still encodes.
    EXPECT_TRUE(Eval("return pb.encode('rook.legacy.Settings', { volume = 1 }) ~= nil").As<bool>());

    env.DoString("pb.clear()");
    EXPECT_TRUE(Eval("return pb.type('rook.test.Item') == nil").As<bool>());
    EXPECT_THAT(ErrorOf("pb.encode('rook.test.Item', {})"), HasSubstr("unknown message type"));
}

TEST_F(LuaPbTest, EachEnvironmentHasItsOwnSchema) {
    LuaEnv other;
    RegisterBuiltinModules(other);
    EXPECT_TRUE(other.DoString("return require('pb').type('rook.test.Item') == nil")[0].As<bool>());
    EXPECT_TRUE(Eval("return require('pb') == pb").As<bool>());
}

}  // namespace
}  // namespace rook::lua
