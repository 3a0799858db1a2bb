#include "lua/bind/modules/PbModule.h"

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <unistd.h>

#include "lua/bind/LuaEnv.h"
#include "lua/bind/modules/BuiltinModules.h"
#include "lua/bind/modules/PbBuffer.h"
#include "lua/bind/modules/PbSlice.h"
#include "lua/bind/modules/PbDecoder.h"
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

    bool True(const std::string& chunk) { return Eval(chunk).As<bool>(); }

    // The schema's files as libprotobuf reads them, for the bytes both sides must agree on.
    struct Native {
        gpb::DescriptorPool pool;
        std::unique_ptr<gpb::DynamicMessageFactory> factory;
        std::unique_ptr<gpb::Message> Make(const std::string& type) {
            return std::unique_ptr<gpb::Message>(factory->GetPrototype(pool.FindMessageTypeByName(type))->New());
        }
    };
    std::unique_ptr<Native> NativeSchema() {
        auto native = std::make_unique<Native>();
        gpb::FileDescriptorSet set;
        EXPECT_TRUE(set.ParseFromString(schema));
        for (const auto& file : set.file()) EXPECT_NE(native->pool.BuildFile(file), nullptr);
        native->factory = std::make_unique<gpb::DynamicMessageFactory>(&native->pool);
        return native;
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
        assert(p.contact == 'phone', 'the oneof names its member')
    )");
}

TEST_F(LuaPbTest, BytesAreTheStandardWireFormat) {
    // What the script encodes, libprotobuf reads with the same schema; and the other way round.
    auto native = NativeSchema();
    auto message = native->Make("rook.test.Player");
    const gpb::Descriptor* type = message->GetDescriptor();

    const std::string bytes = Eval(R"(return pb.encode('rook.test.Player', { name = 'Bo', gold = -5, items = { { count = 2 } },
        stats = { k = 1 }, scores = { 1, 300, -2 }, delta = -3, friend = { name = 'Cy', friend = { level = 9 } } }))")
                                  .As<std::string>();
    ASSERT_TRUE(message->ParseFromString(bytes));
    const gpb::Reflection& r = *message->GetReflection();
    EXPECT_EQ(r.GetString(*message, type->FindFieldByName("name")), "Bo");
    EXPECT_EQ(r.GetInt64(*message, type->FindFieldByName("gold")), -5);
    EXPECT_EQ(r.FieldSize(*message, type->FindFieldByName("items")), 1);
    EXPECT_EQ(r.FieldSize(*message, type->FindFieldByName("stats")), 1);
    EXPECT_EQ(r.GetRepeatedInt32(*message, type->FindFieldByName("scores"), 1), 300);
    EXPECT_EQ(r.GetInt32(*message, type->FindFieldByName("delta")), -3);
    const gpb::Message& buddy = r.GetMessage(*message, type->FindFieldByName("friend"));
    EXPECT_EQ(r.GetInt32(r.GetMessage(buddy, type->FindFieldByName("friend")), type->FindFieldByName("level")), 9);
    // The standard serializer writes fields in number order, and so does the module.
    EXPECT_EQ(message->SerializeAsString(), bytes);

    r.SetString(message.get(), type->FindFieldByName("mail"), "bo@example.org");
    r.SetInt32(message.get(), type->FindFieldByName("vip"), 0);
    env.SetGlobal("native", message->SerializeAsString());
    EXPECT_TRUE(True("local p = pb.decode('rook.test.Player', native) "
                     "return p.mail == 'bo@example.org' and p.vip == 0 and p.name == 'Bo' and p.friend.friend.level == 9"));
}

TEST_F(LuaPbTest, ProtoTwoExtensionsAndPresenceTravel) {
    auto native = NativeSchema();
    auto settings = native->Make("rook.legacy.Settings");
    const std::string bytes =
        Eval("return pb.encode('rook.legacy.Settings', { owner = 'ann', volume = 0, nickname = 'A', marks = { 5, -6 }, "
             "extra = { a = 5 }, entry = { { key = 'x' }, { key = 'y' } } })")
            .As<std::string>();
    ASSERT_TRUE(settings->ParseFromString(bytes));
    const gpb::Reflection& r = *settings->GetReflection();
    const gpb::FieldDescriptor* nickname = native->pool.FindExtensionByName("rook.legacy.nickname");
    ASSERT_NE(nickname, nullptr);
    EXPECT_EQ(r.GetString(*settings, nickname), "A");
    EXPECT_EQ(r.FieldSize(*settings, native->pool.FindExtensionByName("rook.legacy.marks")), 2);
    // proto2 presence: a zero that was given is written.
    EXPECT_TRUE(r.HasField(*settings, settings->GetDescriptor()->FindFieldByName("volume")));
    // Groups travel between their start and end tags.
    const gpb::FieldDescriptor* extra = settings->GetDescriptor()->FindFieldByName("extra");
    ASSERT_NE(extra, nullptr);
    const gpb::Message& group = r.GetMessage(*settings, extra);
    EXPECT_EQ(group.GetReflection()->GetInt32(group, group.GetDescriptor()->FindFieldByName("a")), 5);
    EXPECT_EQ(r.FieldSize(*settings, settings->GetDescriptor()->FindFieldByName("entry")), 2);

    env.SetGlobal("native", bytes);
    EXPECT_TRUE(True("local s = pb.decode('rook.legacy.Settings', native) "
                     "return s.nickname == 'A' and s.marks[2] == -6 and s.volume == 0 and s.owner == 'ann' "
                     "and s.extra.a == 5 and s.entry[2].key == 'y'"));
}

TEST_F(LuaPbTest, SixtyFourBitIntegersKeepEveryBit) {
    EXPECT_TRUE(True(R"(
        local p = pb.decode('rook.test.Player', pb.encode('rook.test.Player',
            { gold = math.mininteger, guid = math.maxinteger, stamp = -1 }))
        return p.gold == math.mininteger and p.guid == math.maxinteger and p.stamp == -1)"));
    EXPECT_TRUE(True("return pb.decode('rook.test.Player', pb.encode('rook.test.Player', { gold = '-9223372036854775808', "
                     "guid = '18446744073709551615' })).guid == -1"));
}

TEST_F(LuaPbTest, IntegerOptionsChooseNumbersOrStrings) {
    const struct {
        const char* option;
        const char* value;
        const char* decoded;  // as Lua writes it back
    } cases[] = {
        {"int64_as_number", "12", "12"},
        {"int64_as_number", "-1", "-1"},
        {"int64_as_string", "4294967295", "4294967295"},
        {"int64_as_string", "4294967296", "#4294967296"},
        {"int64_as_string", "-5000000000", "#-5000000000"},
        {"int64_as_hexstring", "4294967296", "#0x100000000"},
        {"int64_as_hexstring", "-5000000000", "#-0x12a05f200"},
    };
    for (const auto& c : cases) {
        env.DoString(std::string("pb.option('") + c.option + "')");
        EXPECT_EQ(Eval(std::string("return tostring(pb.decode('rook.test.Player', pb.encode('rook.test.Player', { gold = ") +
                       c.value + " })).gold)")
                      .As<std::string>(),
                  c.decoded)
            << c.option << " " << c.value;
    }
    // The unsigned bits read as unsigned.
    EXPECT_EQ(Eval("return pb.decode('rook.test.Player', pb.encode('rook.test.Player', { guid = -1 })).guid").As<std::string>(),
              "#0xffffffffffffffff");
    env.DoString("pb.option('int64_as_string')");
    EXPECT_EQ(Eval("return pb.decode('rook.test.Player', pb.encode('rook.test.Player', { guid = -1 })).guid").As<std::string>(),
              "#18446744073709551615");
    // What the string options give back encodes again to the same value.
    EXPECT_TRUE(True("local p = pb.decode('rook.test.Player', pb.encode('rook.test.Player', { gold = -5000000000 })) "
                     "pb.option('int64_as_number') "
                     "return pb.decode('rook.test.Player', pb.encode('rook.test.Player', p)).gold == -5000000000"));
}

TEST_F(LuaPbTest, ValuesTheLibraryConvertsAreAccepted) {
    const struct {
        const char* field;
        const char* given;
        const char* read;  // a Lua expression of what decodes
    } cases[] = {
        {"level", "'42'", "42"},
        {"level", "'#42'", "42"},
        {"level", "'0x2A'", "42"},
        {"level", "'-0x2a'", "-42"},
        {"level", "' 7 '", "7"},
        {"level", "3.0", "3"},
        {"level", "'1e2'", "100"},
        {"gold", "'#-0x123abcdef'", "-0x123abcdef"},
        {"gold", "'-#0x123abcdef'", "-0x123abcdef"},
        {"ratio", "'0.25'", "0.25"},
        {"name", "12", "'12'"},
        {"name", "'\\255'", "'\\255'"},
        {"color", "'2'", "'GREEN'"},
    };
    for (const auto& c : cases) {
        const std::string chunk = std::string("return pb.decode('rook.test.Player', pb.encode('rook.test.Player', { ") +
                                  c.field + " = " + c.given + " }))." + c.field + " == " + c.read;
        EXPECT_TRUE(True(chunk)) << chunk;
    }
}

TEST_F(LuaPbTest, EnumsByNameOrNumber) {
    EXPECT_EQ(Eval("return pb.decode('rook.test.Player', pb.encode('rook.test.Player', { color = 1 })).color").As<std::string>(), "RED");
    // A proto3 enum keeps numbers it does not name; a proto2 one refuses them.
    EXPECT_EQ(Eval("return pb.decode('rook.test.Player', pb.encode('rook.test.Player', { color = 42 })).color").As<int>(), 42);
    EXPECT_THAT(ErrorOf("pb.encode('rook.legacy.Settings', { mode = 3 })"),
                HasSubstr("3 is not a value of enum rook.legacy.Mode for field 'mode'"));
    EXPECT_THAT(ErrorOf("pb.encode('rook.test.Player', { color = 'BLUE' })"),
                HasSubstr("'BLUE' is not a value of enum rook.test.common.Color for field 'color'"));
    // Bytes from a peer with a number the closed enum does not name: dropped, as the standard does.
    EXPECT_TRUE(True("return pb.decode('rook.legacy.Settings', '\\8\\3').mode == nil"));
    EXPECT_TRUE(True("return pb.decode('rook.legacy.Settings', '\\8\\2').mode == 'HARD'"));
}

TEST_F(LuaPbTest, EnumLooksUpNamesAndNumbers) {
    const struct {
        const char* call;
        const char* expected;  // Lua expression
    } cases[] = {
        {"pb.enum('rook.test.common.Color', 'GREEN')", "2"},
        {"pb.enum('.rook.test.common.Color', 1)", "'RED'"},
        {"pb.enum('rook.test.common.Color', 'NONE')", "nil"},
        {"pb.enum('rook.test.common.Color', 9)", "nil"},
        {"pb.enum('rook.test.Nope', 1)", "nil"},
        {"pb.enum('rook.test.Item', 1)", "nil"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(True(std::string("return ") + c.call + " == " + c.expected)) << c.call;
    }
}

TEST_F(LuaPbTest, WrongValuesAreNamedByTheirFieldPath) {
    const struct {
        std::string table;
        std::string error;
    } cases[] = {
        {"{ level = 'high' }", "integer format error 'high' for field 'level'"},
        {"{ level = 1.5 }", "number has no integer representation for field 'level'"},
        {"{ level = 2^31 }", "integer 2147483648 out of range for field 'level'"},
        {"{ level = {} }", "number expected for field 'level', got table"},
        {"{ rank = -1 }", "integer -1 out of range for field 'rank'"},
        {"{ online = 1 }", "boolean expected for field 'online', got number"},
        {"{ name = true }", "string expected for field 'name', got boolean"},
        {"{ ratio = 'x' }", "number expected for field 'ratio', got string"},
        {"{ position = 5 }", "table expected for field 'position', got number"},
        {"{ items = { { count = 1 }, { count = 'x' } } }", "integer format error 'x' for field 'items[2].count'"},
        {"{ scores = { 1, false } }", "number expected for field 'scores[2]', got boolean"},
        {"{ stats = { hp = true } }", "number expected for field 'stats[hp]', got boolean"},
        {"{ stats = { [true] = 2 } }", "string expected for field 'stats(key)', got boolean"},
        {"{ slots = { [1] = 3 } }", "table expected for field 'slots[1]', got number"},
        {"{ gold = '12abc' }", "integer format error '12abc' for field 'gold'"},
        {"{ gold = '#aaaa' }", "integer format error '#aaaa' for field 'gold'"},
        {"{ scores = 3 }", "table expected for field 'scores', got number"},
        {"{ friend = { friend = { level = 'x' } } }", "for field 'friend.friend.level'"},
    };
    for (const auto& c : cases) {
        EXPECT_THAT(ErrorOf("pb.encode('rook.test.Player', " + c.table + ")"), HasSubstr(c.error)) << c.table;
    }
    EXPECT_THAT(ErrorOf("local t = {} t.friend = t pb.encode('rook.test.Player', t)"), HasSubstr("does a table contain itself?"));
    EXPECT_TRUE(True("return pb.decode('rook.test.Player', pb.encode('rook.test.Player', { unknown = 1 })).unknown == nil"));
    // A failed encode leaves the module whole for the next one.
    EXPECT_TRUE(True("return pb.decode('rook.test.Item', pb.encode('rook.test.Item', { name = 'ok' })).name == 'ok'"));
}

TEST_F(LuaPbTest, ArgumentErrorsReadAsTheLibrarys) {
    const struct {
        const char* chunk;
        const char* error;
    } cases[] = {
        {"pb.encode('rook.test.Nope', {})", "bad argument #1 to 'encode' (type 'rook.test.Nope' does not exists)"},
        {"pb.decode('Nope', '')", "bad argument #1 to 'decode' (type 'Nope' does not exists)"},
        {"pb.encode('rook.test.Player', 'text')", "bad argument #2 to 'encode' (table expected, got string)"},
        {"pb.encode(nil, {})", "bad argument #1 to 'encode' (string expected, got nil)"},
        {"pb.decode('rook.test.Player', '', 5)", "bad argument #3 to 'decode' (table expected, got number)"},
        {"pb.encode('rook.test.common.Color', {})", "type 'rook.test.common.Color' is an enum"},
        {"pb.fields('Nope')", "type 'Nope' does not exists"},
        {"pb.hook('Nope', print)", "type 'Nope' does not exists"},
        {"pb.hook('rook.test.Item', 5)", "function expected, got number"},
        {"pb.defaults('rook.test.Item', 5)", "table expected, got number"},
        {"pb.option('fast')", "unknown option 'fast'"},
        {"pb.state(5)", "pb.State expected, got number"},
        {"pb.load(5)", "string, pb.Slice or pb.Buffer expected, got number"},
    };
    for (const auto& c : cases) {
        EXPECT_THAT(ErrorOf(c.chunk), HasSubstr(c.error)) << c.chunk;
    }
}

TEST_F(LuaPbTest, BadBytesRaiseWithTheirOffset) {
    const struct {
        const char* bytes;
        const char* error;
    } cases[] = {
        {"'\\255\\255\\255'", "invalid varint value at offset 1"},
        {"'\\10\\5ab'", "un-finished bytes (len 5 at offset 1)"},
        {"'\\16\\1\\10\\9'", "un-finished bytes (len 9 at offset 3)"},
        {"'\\13\\1\\2'", "type mismatch for field 'name' at offset 1, bytes expected for type string, got 32bit"},
        {"'\\16\\1\\18\\1\\1'", "type mismatch for field 'level' at offset 3, varint expected for type int32, got bytes"},
        {"'\\16'", "invalid varint value at offset 2"},
        {"'\\0\\1'", "invalid tag at offset 1"},
        {"'\\250\\255\\255\\255\\255\\1'", "invalid tag at offset 1"},
        {"'\\90\\3\\16\\128\\128'", "invalid varint value at offset 4"},
        {"'\\159\\6'", "invalid wire type 7 at offset 1"},
    };
    for (const auto& c : cases) {
        EXPECT_THAT(ErrorOf(std::string("pb.decode('rook.test.Player', ") + c.bytes + ")"), HasSubstr(c.error)) << c.bytes;
    }
    // Unknown fields of every wire type are passed over.
    EXPECT_TRUE(True("return pb.decode('rook.test.Item', '\\200\\1\\5\\201\\1\\1\\2\\3\\4\\5\\6\\7\\8\\202\\1\\1x\\205\\1\\1\\2\\3\\4"
                     "\\203\\1\\8\\1\\204\\1\\16\\2').count == 2"));
}

TEST_F(LuaPbTest, NestingIsBoundedBothWays) {
    // 200 nested friends: each level is tag 0xB2 0x01 and a length.
    EXPECT_THAT(ErrorOf(R"(
        local bytes = ''
        for i = 1, 200 do bytes = '\178\1' .. string.char(#bytes < 128 and #bytes or 0) .. bytes end
        local s = ''
        for i = 1, 200 do
            local n = #s
            local len = n < 128 and string.char(n) or string.char(n % 128 + 128, n // 128)
            s = '\178\1' .. len .. s
        end
        pb.decode('rook.test.Player', s))"),
                HasSubstr("message nests too deeply"));
    EXPECT_THAT(ErrorOf("local t = {} local p = t for i = 1, 200 do p.friend = {} p = p.friend end pb.encode('rook.test.Player', t)"),
                HasSubstr("message nests too deeply"));
    EXPECT_TRUE(True("local t = {} local p = t for i = 1, 90 do p.friend = { level = i } p = p.friend end "
                     "local d = pb.decode('rook.test.Player', pb.encode('rook.test.Player', t)) "
                     "for i = 1, 90 do d = d.friend end return d.level == 90"));
}

TEST_F(LuaPbTest, DamagedBytesGiveATableOrAnErrorAndTablesEncodeAgain) {
    // Bytes from a peer may be anything: a decoded table must encode again, and those bytes
    // decode, under every option that changes what decoding makes.
    EXPECT_EQ(ErrorOf(R"(
        local good = {
            pb.encode('rook.test.Player', { name = 'Ann', gold = -5, items = { { name = 'a', count = 2 } }, stats = { k = 1 },
                slots = { [2] = { count = 1 } }, scores = { 1, 2 }, mail = 'm', friend = { level = 3 }, badges = { 1, 7 } }),
            pb.encode('rook.legacy.Settings', { owner = 'o', mode = 'HARD', levels = { 1, 2 }, nickname = 'n', marks = { 9 } }),
        }
        local types = { 'rook.test.Player', 'rook.legacy.Settings' }
        local options = { { 'enum_as_name', 'enum_as_value' }, { 'int64_as_number', 'int64_as_hexstring' },
                          { 'auto_default_values', 'use_default_metatable' }, { 'no_decode_default_message', 'decode_default_message' },
                          { 'no_decode_default_array', 'decode_default_array' } }
        math.randomseed(20261225)
        for round = 1, 3000 do
            local which = round % 2 + 1
            local bytes = { good[which]:byte(1, -1) }
            for _ = 1, math.random(1, 4) do
                local at = math.random(1, #bytes + 1)
                local how = math.random(3)
                if how == 1 and bytes[at] then bytes[at] = math.random(0, 255)
                elseif how == 2 then table.insert(bytes, at, math.random(0, 255))
                elseif bytes[at] then table.remove(bytes, at) end
            end
            for _, pair in ipairs(options) do pb.option(pair[math.random(2)]) end
            local data = string.char(table.unpack(bytes))
            local ok, t = pcall(pb.decode, types[which], data)
            if ok then
                local again = pb.encode(types[which], t)
                pb.decode(types[which], again)
            else
                assert(type(t) == 'string', 'a decode error is a message')
            end
        end
    )"), "");
}

TEST_F(LuaPbTest, LoadAnswersTrueOrFalseWithTheOffset) {
    auto loaded = env.DoString("return pb.load(schema)");
    EXPECT_TRUE(loaded[0].As<bool>());
    EXPECT_EQ(loaded[1].As<std::size_t>(), schema.size());

    // Cut inside the second file: the first is whole, the second's length runs past the end.
    gpb::FileDescriptorSet set;
    ASSERT_TRUE(set.ParseFromString(schema));
    const std::size_t first = set.file(0).ByteSizeLong();
    const std::size_t header = first < 128 ? 2 : first < 16384 ? 3 : 4;
    env.SetGlobal("cut", schema.substr(0, header + first + 4));
    loaded = env.DoString("return pb.load(cut)");
    EXPECT_FALSE(loaded[0].As<bool>());
    EXPECT_EQ(loaded[1].As<std::size_t>(), header + first);
    // What was loaded before stays.
    EXPECT_TRUE(True("return pb.type('rook.test.Player') ~= nil"));
    EXPECT_FALSE(env.DoString("return pb.load('\\1\\2\\3 not a schema')")[0].As<bool>());
}

TEST_F(LuaPbTest, LoadFileReadsACompiledSchema) {
    const auto path = std::filesystem::temp_directory_path() / ("rook_pb_" + std::to_string(::getpid()) + ".pb");
    {
        std::ofstream out(path, std::ios::binary);
        out << schema;
    }
    LuaEnv fresh;
    RegisterBuiltinModules(fresh);
    fresh.SetGlobal("path", path.string());
    auto loaded = fresh.DoString("local pb = require('pb') local ok, n = pb.loadfile(path) return ok, n, pb.type('rook.test.Item')");
    std::filesystem::remove(path);
    EXPECT_TRUE(loaded[0].As<bool>());
    EXPECT_EQ(loaded[1].As<std::size_t>(), schema.size());
    EXPECT_EQ(loaded[2].As<std::string>(), ".rook.test.Item");
    try {
        fresh.DoString("require('pb').loadfile(path)");
        ADD_FAILURE() << "a missing file loads";
    } catch (const LuaError& e) {
        EXPECT_THAT(e.message(), HasSubstr("pb.loadfile: cannot read"));
    }
}

TEST_F(LuaPbTest, SetsWithMissingOrLaterTypesLoadAndResolveWhenTheyCome) {
    gpb::FileDescriptorSet set;
    ASSERT_TRUE(set.ParseFromString(schema));
    gpb::FileDescriptorSet main;
    gpb::FileDescriptorSet common;
    for (const auto& file : set.file()) *(file.name() == "PbCommon_test.proto" ? common.add_file() : main.add_file()) = file;
    LuaEnv fresh;
    RegisterBuiltinModules(fresh);
    fresh.SetGlobal("main", main.SerializeAsString());
    fresh.SetGlobal("common", common.SerializeAsString());
    EXPECT_TRUE(fresh.DoString(R"(
        local pb = require('pb')
        assert(pb.load(main))
        -- Point is not there yet: its field encodes as an empty message, its enum as numbers.
        local bytes = pb.encode('rook.test.Player', { level = 1, position = { x = 5 }, color = 2 })
        local p = pb.decode('rook.test.Player', bytes)
        assert(p.level == 1 and next(p.position) == nil and p.color == 2)
        assert(pb.type('rook.test.common.Point') == nil)
        assert(pb.load(common))
        p = pb.decode('rook.test.Player', pb.encode('rook.test.Player', { position = { x = 5 }, color = 2 }))
        return p.position.x == 5 and p.color == 'GREEN'
    )")[0].As<bool>());
}

TEST_F(LuaPbTest, DecodeFillsAGivenTableOrGivesDefaults) {
    EXPECT_TRUE(True(R"(
        local t = { keep = 1 }
        local r = pb.decode('rook.test.Item', pb.encode('rook.test.Item', { name = 'x' }), t)
        return r == t and t.keep == 1 and t.name == 'x' and t.count == 0)"));
    EXPECT_TRUE(True("local t = pb.decode('rook.test.Item') return t.name == '' and t.count == 0"));
    // A message field seen twice merges.
    EXPECT_TRUE(True("local t = pb.decode('rook.test.Player', '\\82\\2\\8\\1\\82\\2\\16\\2') return t.position.x == 1 and t.position.y == 2"));
    // Repeated elements split across the bytes join one array; packed and unpacked alike.
    EXPECT_TRUE(True("local t = pb.decode('rook.test.Player', '\\98\\2\\1\\2\\16\\5\\96\\3') "
                     "return #t.scores == 3 and t.scores[1] == 1 and t.scores[2] == 2 and t.scores[3] == 3"));
}

TEST_F(LuaPbTest, OneofCarriesTheNameOfItsMember) {
    EXPECT_TRUE(True(R"(
        local p = pb.decode('rook.test.Player', pb.encode('rook.test.Player', { mail = 'm' }))
        assert(p.contact == 'mail' and p.mail == 'm' and p.phone == nil)
        -- Both given: both are written, and the one read last stays, as the standard reads it.
        p = pb.decode('rook.test.Player', pb.encode('rook.test.Player', { mail = 'm', phone = 1 }))
        assert(p.contact == 'phone' and p.mail == nil and p.phone == 1)
        -- The name key is not a field: a decoded table encodes again.
        p = pb.decode('rook.test.Player', pb.encode('rook.test.Player', p))
        return p.contact == 'phone' and p.phone == 1)"));
}

TEST_F(LuaPbTest, DefaultValueOptions) {
    // The default: proto3 messages come with their zero values, proto2 ones without.
    EXPECT_TRUE(True(R"(local p = pb.decode('rook.test.Player', '')
        return p.level == 0 and p.name == '' and p.color == 'COLOR_NONE' and p.online == false and p.gold == 0
           and p.mail == nil and p.phone == nil and p.vip == nil and p.position == nil and p.items == nil)"));
    EXPECT_TRUE(True("local s = pb.decode('rook.legacy.Settings', '') return s.volume == nil and next(s) == nil"));

    env.DoString("pb.option('use_default_values')");
    EXPECT_TRUE(True("local s = pb.decode('rook.legacy.Settings', '') "
                     "return s.volume == 7 and s.motto == 'hi' and s.mode == 'EASY' and s.owner == '' and s.levels == nil"));

    env.DoString("pb.option('no_default_values')");
    EXPECT_TRUE(True("return next(pb.decode('rook.test.Player', '')) == nil"));

    env.DoString("pb.option('use_default_metatable')");
    EXPECT_TRUE(True(R"(local s = pb.decode('rook.legacy.Settings', pb.encode('rook.legacy.Settings', { owner = 'o' }))
        return getmetatable(s) == pb.defaults('rook.legacy.Settings') and rawget(s, 'volume') == nil and s.volume == 7
           and s.owner == 'o')"));

    env.DoString("pb.option('no_default_values') pb.option('enum_as_value')");
    EXPECT_EQ(Eval("return pb.decode('rook.test.Player', pb.encode('rook.test.Player', { color = 'GREEN' })).color").As<int>(), 2);
    EXPECT_EQ(Eval("return pb.defaults('rook.legacy.Settings').mode").As<int>(), 1);
}

TEST_F(LuaPbTest, DefaultArraysMessagesAndMetatables) {
    env.DoString("pb.option('no_default_values') pb.option('decode_default_array') pb.option('decode_default_message')");
    EXPECT_TRUE(True(R"(local p = pb.decode('rook.test.Player', '')
        -- The message holding its own type ends the chain: no endless defaults.
        return type(p.items) == 'table' and #p.items == 0 and type(p.stats) == 'table' and next(p.stats) == nil
           and type(p.position) == 'table' and p.friend == nil and p.mail == nil)"));
    env.DoString("pb.option('no_decode_default_array') pb.option('no_decode_default_message')");
    EXPECT_TRUE(True("local p = pb.decode('rook.test.Player', '') return p.items == nil and p.position == nil"));

    EXPECT_TRUE(True(R"(
        local array, map = { __name = 'array' }, { __name = 'map' }
        assert(pb.defaults('*array', array) == nil and pb.defaults('*map', map) == nil)
        local p = pb.decode('rook.test.Player', pb.encode('rook.test.Player', { scores = { 1 }, stats = { a = 1 } }))
        assert(getmetatable(p.scores) == array and getmetatable(p.stats) == map)
        assert(pb.defaults('*array') == array)
        pb.defaults('*array', nil)
        p = pb.decode('rook.test.Player', pb.encode('rook.test.Player', { scores = { 1 } }))
        return getmetatable(p.scores) == nil)"));

    // A default table set for a type replaces the one made from the schema, until cleared.
    EXPECT_TRUE(True(R"(
        pb.option('use_default_values')
        local made = pb.defaults('rook.test.Item')
        assert(made.count == 0 and made.name == '')
        assert(pb.defaults('rook.test.Item', { count = 5 }) == nil)
        local i = pb.decode('rook.test.Item', '')
        assert(i.count == 5 and i.name == nil)
        pb.defaults('rook.test.Item', nil)
        return pb.decode('rook.test.Item', '').count == 0)"));
}

TEST_F(LuaPbTest, EncodeDefaultValuesWritesZeros) {
    EXPECT_EQ(Eval("return #pb.encode('rook.test.Item', { name = '', count = 0 })").As<int>(), 0);
    env.DoString("pb.option('encode_default_values')");
    EXPECT_EQ(Eval("return pb.encode('rook.test.Item', { name = '', count = 0 })").As<std::string>(), std::string("\x0A\x00\x10\x00", 4));
    env.DoString("pb.option('no_encode_default_values')");
    // Fields with presence are written whatever they hold.
    EXPECT_EQ(Eval("return pb.encode('rook.test.Player', { vip = 0 })").As<std::string>(), std::string("\xA8\x01\x00", 3));
    // Field order is by number whichever option is set.
    env.DoString("pb.option('encode_order')");
    EXPECT_EQ(Eval("return pb.encode('rook.test.Item', { count = 1, name = 'a' })").As<std::string>(), std::string("\x0A\x01" "a\x10\x01", 5));
    env.DoString("pb.option('no_encode_order')");
}

TEST_F(LuaPbTest, HooksRunOnlyWhenEnabled) {
    env.DoString(R"(
        seen = 0
        assert(pb.hook('rook.test.Item', function(t) seen = seen + 1; t.seen = true end) == nil)
        bytes = pb.encode('rook.test.Player', { items = { { name = 'a' }, { name = 'b' } } })
    )");
    EXPECT_TRUE(True("local p = pb.decode('rook.test.Player', bytes) return seen == 0 and p.items[1].seen == nil"));
    env.DoString("pb.option('enable_hooks')");
    EXPECT_TRUE(True("local p = pb.decode('rook.test.Player', bytes) return seen == 2 and p.items[2].seen == true"));
    // A hook's answer other than nil takes the message's place.
    EXPECT_TRUE(True(R"(
        local old = pb.hook('rook.test.Item', function(t) return t.name end)
        assert(type(old) == 'function' and type(pb.hook('rook.test.Item')) == 'function')
        local p = pb.decode('rook.test.Player', bytes)
        return p.items[1] == 'a' and p.items[2] == 'b')"));
    EXPECT_THAT(ErrorOf("pb.hook('rook.test.Item', function() error({ code = 7 }) end) "
                        "local ok, e = pcall(pb.decode, 'rook.test.Player', bytes) error('code ' .. e.code)"),
                HasSubstr("code 7"));
    EXPECT_THAT(ErrorOf("pb.hook('rook.test.Item', function() pb.load(schema) end) pb.decode('rook.test.Player', bytes)"),
                HasSubstr("cannot change the schema while a message is encoded or decoded"));
    env.DoString("pb.hook('rook.test.Item', nil) pb.option('disable_hooks')");
    EXPECT_TRUE(True("return pb.decode('rook.test.Player', bytes).items[1].name == 'a'"));

    // Encode hooks see a message or enum value before it is written and may replace it.
    env.DoString(R"(
        pb.encode_hook('rook.test.Item', function(t) return { name = t.name:upper(), count = #t.name } end)
        pb.encode_hook('rook.test.common.Color', function(v) if v == 'blue-ish' then return 'GREEN' end end)
    )");
    EXPECT_TRUE(True("local p = pb.decode('rook.test.Player', pb.encode('rook.test.Player', { items = { { name = 'ab' } } })) "
                     "return p.items[1].name == 'ab'"));
    env.DoString("pb.option('enable_enchooks')");
    EXPECT_TRUE(True("local p = pb.decode('rook.test.Player', pb.encode('rook.test.Player', { items = { { name = 'ab' } }, "
                     "color = 'blue-ish', badges = { 'RED', 'blue-ish' } })) "
                     "return p.items[1].name == 'AB' and p.items[1].count == 2 and p.color == 'GREEN' and p.badges[2] == 'GREEN'"));
    // Nested: a hook may encode while an encode runs.
    EXPECT_TRUE(True("pb.encode_hook('rook.test.Item', function(t) t.name = tostring(#pb.encode('rook.test.common.Point', { x = 1, y = 1 })) end) "
                     "return pb.decode('rook.test.Player', pb.encode('rook.test.Player', { items = { { name = 'a' } } })).items[1].name == '4'"));
    env.DoString("pb.option('disable_enchooks')");
}

TEST_F(LuaPbTest, TypeQueries) {
    auto type = env.DoString("return pb.type('rook.test.Item')");
    EXPECT_EQ(type[0].As<std::string>(), ".rook.test.Item");
    EXPECT_EQ(type[1].As<std::string>(), "Item");
    EXPECT_EQ(type[2].As<std::string>(), "message");
    EXPECT_EQ(env.DoString("return pb.type('.rook.test.common.Color')")[2].As<std::string>(), "enum");
    EXPECT_EQ(env.DoString("return pb.type('rook.test.Player.StatsEntry')")[2].As<std::string>(), "map");
    EXPECT_TRUE(True("return pb.type('rook.test.Nope') == nil"));
    EXPECT_TRUE(True(R"(
        local names = {}
        for name, basename, kind in pb.types() do names[name] = kind end
        return names['.rook.test.Player'] == 'message' and names['.rook.legacy.Mode'] == 'enum'
           and names['.rook.test.Player.SlotsEntry'] == 'map')"));

    const struct {
        const char* call;
        const char* expected;  // the results joined by ","
    } cases[] = {
        {"pb.field('rook.test.Player', 'level')", "level,2,int32,nil,optional"},
        {"pb.field('rook.test.Player', 12)", "scores,12,int32,nil,packed"},
        {"pb.field('rook.test.Player', 'items')", "items,11,.rook.test.Item,nil,repeated"},
        {"pb.field('rook.test.Player', 'phone')", "phone,20,int64,nil,optional,contact,1"},
        {"pb.field('rook.test.Player', 'color')", "color,9,.rook.test.common.Color,nil,optional"},
        {"pb.field('rook.legacy.Settings', 'volume')", "volume,2,int32,7,optional"},
        {"pb.field('rook.legacy.Settings', 'levels')", "levels,4,int32,nil,repeated"},
        {"pb.field('rook.legacy.Settings', 'nickname')", "nickname,100,string,nil,optional"},
        {"pb.field('rook.test.Player', 'nope')", "nil"},
        {"pb.typefmt('int32')", "i"},
        {"pb.typefmt('sint64')", "J"},
        {"pb.typefmt('string')", "s"},
        {"pb.typefmt('U')", "uint64"},
        {"pb.typefmt('.rook.test.Item')", "s"},
        {"pb.typefmt('.rook.test.common.Color')", "v"},
    };
    for (const auto& c : cases) {
        const std::string chunk = std::string("local r = table.pack(") + c.call +
                                  ") local s = {} for i = 1, r.n do s[i] = tostring(r[i]) end return table.concat(s, ',')";
        EXPECT_EQ(Eval(chunk).As<std::string>(), c.expected) << c.call;
    }
    EXPECT_TRUE(True(R"(
        local seen = {}
        for name, number, type in pb.fields('rook.test.Item') do seen[#seen + 1] = name .. number .. type end
        return #seen == 2 and seen[1] == 'name1string' and seen[2] == 'count2int32')"));
}

TEST_F(LuaPbTest, ClearForgetsAllOrOneTypeOnly) {
    env.DoString("pb.encode('rook.test.Item', {}) pb.clear('rook.test.Item')");
    // The type named just before is not kept past the change.
    EXPECT_THAT(ErrorOf("pb.encode('rook.test.Item', {})"), HasSubstr("type 'rook.test.Item' does not exists"));
    EXPECT_TRUE(True("return pb.type('rook.test.Item') == nil and pb.type('rook.test.Player') ~= nil "
                     "and pb.type('rook.test.Player.StatsEntry') ~= nil and pb.type('rook.test.common.Point') ~= nil"));
    // Fields of the cleared type act as those of a type not loaded.
    EXPECT_TRUE(True("local p = pb.decode('rook.test.Player', pb.encode('rook.test.Player', { level = 3, items = { { name = 'x' } } })) "
                     "return p.level == 3 and #p.items == 1 and next(p.items[1]) == nil"));
    env.DoString("pb.clear('rook.test.Nope')");
    env.DoString("pb.clear()");
    EXPECT_TRUE(True("return pb.type('rook.test.Player') == nil and pb.types()() == nil"));
    EXPECT_THAT(ErrorOf("pb.encode('rook.test.Player', {})"), HasSubstr("does not exists"));
    EXPECT_TRUE(True("return pb.load(schema) and pb.decode('rook.test.Item', pb.encode('rook.test.Item', { count = 3 })).count == 3"));
}

TEST_F(LuaPbTest, StatesHoldTypesOnly) {
    EXPECT_TRUE(True(R"(
        pb.option('enum_as_value')
        pb.decode('rook.test.Item', '')
        local old = pb.state(nil)
        assert(tostring(old):find('^pb.State: ') and pb.state() == nil)
        assert(pb.type('rook.test.Item') == nil)
        assert(not pcall(pb.decode, 'rook.test.Item', ''), 'the new state has no types')
        assert(pb.load(schema))
        local mine = pb.state()
        assert(mine ~= old and pb.state(old) == mine and pb.state() == old)
        -- Options belong to the environment, not to a state.
        return pb.decode('rook.test.Player', pb.encode('rook.test.Player', { color = 'RED' })).color == 1)"));
}

TEST_F(LuaPbTest, ResultCutsBytes) {
    const struct {
        const char* call;
        const char* expected;
    } cases[] = {
        {"pb.result('abcdef')", "abcdef"}, {"pb.result('abcdef', 2)", "bcdef"}, {"pb.result('abcdef', 2, 3)", "bc"},
        {"pb.result('abcdef', -2)", "ef"}, {"pb.result('abcdef', 4, 2)", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Eval(std::string("return ") + c.call).As<std::string>(), c.expected) << c.call;
}

TEST_F(LuaPbTest, EachEnvironmentHasItsOwnSchema) {
    LuaEnv other;
    RegisterBuiltinModules(other);
    EXPECT_TRUE(other.DoString("return require('pb').type('rook.test.Item') == nil")[0].As<bool>());
    EXPECT_TRUE(True("return require('pb') == pb"));
}

TEST_F(LuaPbTest, SlicesAndBuffersCarryMessages) {
    env.RegisterModule("pb.buffer", &OpenPbBuffer);
    env.RegisterModule("pb.slice", &OpenPbSlice);
    EXPECT_TRUE(True(R"(
        local buffer, slice = require('pb.buffer'), require('pb.slice')
        local b = buffer.new('xy')
        assert(pb.encode('rook.test.Item', { name = 'a', count = 2 }, b) == b)
        assert(pb.result(b, 1, 2) == 'xy' and pb.decode('rook.test.Item', pb.result(b, 3)).count == 2)
        local t = pb.decode('rook.test.Item', slice.new(pb.encode('rook.test.Item', { name = 'zz', count = 3 })))
        assert(t.name == 'zz' and t.count == 3)
        return pb.load(buffer.new(schema)))"));
}

TEST_F(LuaPbTest, WireModulesDecodeFromRawBytes) {
    const std::string bytes = Eval("return pb.encode('rook.test.Item', { name = 'raw', count = 4 })").As<std::string>();
    lua_State* L = env.state();
    const int top = lua_gettop(L);
    ASSERT_EQ(PbDecodeBytes(L, "rook.test.Item", bytes.data(), bytes.size()), 1);
    ASSERT_EQ(lua_gettop(L), top + 1);
    lua_getfield(L, -1, "name");
    EXPECT_STREQ(lua_tostring(L, -1), "raw");
    lua_settop(L, top);
}

TEST_F(LuaPbTest, PackAndUnpackTakeAMessageTypeWithItsFieldsInOrder) {
    EXPECT_TRUE(True(R"(
        -- Item: name = 1, count = 2
        local bytes = pb.pack('rook.test.Item', 'sword', 3)
        assert(bytes == pb.encode('rook.test.Item', { name = 'sword', count = 3 }))
        local name, count = pb.unpack(bytes, '.rook.test.Item')
        assert(name == 'sword' and count == 3)
        -- nil leaves a field out; proto3 defaults come back for what is absent.
        assert(pb.pack('rook.test.Item', nil, 5) == pb.encode('rook.test.Item', { count = 5 }))
        assert(select('#', pb.unpack(pb.pack('rook.test.Item'), 'rook.test.Item')) == 2)
        local a, b = pb.unpack('', 'rook.test.Item')
        assert(a == '' and b == 0)
        -- Nested messages and repeated fields travel as tables.
        local p = pb.decode('rook.test.Player', pb.pack('rook.test.Player', 'Ann', 7, nil, nil, nil, nil, nil, nil, 'RED',
                                                         { x = 1, y = 2 }, { { name = 'a' } }))
        assert(p.name == 'Ann' and p.level == 7 and p.color == 'RED' and p.position.y == 2 and p.items[1].name == 'a')
        -- A string that names no message type is a format, as before.
        return pb.unpack(pb.pack('v', 300), 'v') == 300)"));
    EXPECT_THAT(ErrorOf("pb.pack('rook.test.Item', 'a', 1, 2)"), HasSubstr("type 'rook.test.Item' has 2 fields, got 3 values"));
    EXPECT_THAT(ErrorOf("pb.pack('rook.test.Item', {}, 1)"), HasSubstr("string expected for field 'name', got table"));
    EXPECT_THAT(ErrorOf("pb.unpack('\\10\\5', 'rook.test.Item')"), HasSubstr("un-finished bytes"));
    EXPECT_THAT(ErrorOf("pb.unpack('', 'rook.test.common.Color')"), HasSubstr("invalid format character"));
    EXPECT_THAT(ErrorOf("pb.unpack({}, 'rook.test.Item')"), HasSubstr("bad argument #1 to 'unpack'"));
}

// Every way a Lua error can leave an encode or decode half done: afterwards the schema can
// change again and the codec works as before.
TEST_F(LuaPbTest, ErrorsInsideARunLeaveTheSchemaFree) {
    env.DoString(R"(
        bytes = pb.encode('rook.test.Player', { items = { { name = 'a' } }, color = 'RED' })
        pb.option('enable_hooks')
        pb.option('enable_enchooks')
    )");
    const struct {
        const char* what;
        const char* chunk;  // sets up hooks and runs what fails
        const char* error;
    } cases[] = {
        {"a decode hook that raises", "pb.hook('rook.test.Item', function() error('hook fails') end) "
                                      "pb.decode('rook.test.Player', bytes)", "hook fails"},
        {"an encode hook that raises", "pb.encode_hook('rook.test.Item', function() error('enc fails') end) "
                                       "pb.encode('rook.test.Player', { items = { {} } })", "enc fails"},
        {"a hook that changes the schema", "pb.hook('rook.test.Item', function() pb.clear() end) "
                                           "pb.decode('rook.test.Player', bytes)", "cannot change the schema"},
        {"an inner run that fails inside a hook",
         "pb.hook('rook.test.Item', function() pb.decode('rook.test.Item', '\\255') end) "
         "pb.decode('rook.test.Player', bytes)", "invalid varint"},
        {"a hook that catches an inner failure and then raises",
         "pb.encode_hook('rook.test.Item', function(t) pcall(pb.encode, 'rook.test.Item', { count = 'x' }) error('late') end) "
         "pb.encode('rook.test.Player', { items = { {} } })", "late"},
        {"a bad value below a hook", "pb.encode_hook('rook.test.Item', function(t) return { count = {} } end) "
                                     "pb.encode('rook.test.Player', { items = { {} } })", "number expected"},
        // A coroutine that dies of an error keeps its stack as it was: nothing of it is closed.
        {"a failing decode in a coroutine left dead",
         "local ok, e = coroutine.resume(coroutine.create(function() pb.decode('rook.test.Player', '\255') end)) error(e)",
         "invalid varint"},
        {"a hook that raises in a coroutine left dead",
         "pb.hook('rook.test.Item', function() error('co hook') end) "
         "local ok, e = coroutine.resume(coroutine.create(function() pb.decode('rook.test.Player', bytes) end)) error(e)",
         "co hook"},
    };
    for (const auto& c : cases) {
        EXPECT_THAT(ErrorOf(c.chunk), HasSubstr(c.error)) << c.what;
        env.DoString("pb.hook('rook.test.Item', nil) pb.encode_hook('rook.test.Item', nil)");
        EXPECT_TRUE(True("pb.clear() assert(pb.load(schema)) "
                         "return pb.decode('rook.test.Player', pb.encode('rook.test.Player', { level = 4 })).level == 4"))
            << c.what;
    }
    // Encodes nest through hooks: each level's buffer comes back to it.
    EXPECT_TRUE(True(R"(
        pb.encode_hook('rook.test.Item', function(t)
            if t.name == 'fail' then error('no') end
            t.count = #pb.encode('rook.test.common.Point', { x = 1, y = 1 })
        end)
        assert(not pcall(pb.encode, 'rook.test.Player', { items = { { name = 'fail' } } }))
        local p = pb.decode('rook.test.Player', pb.encode('rook.test.Player', { name = 'outer', items = { { name = 'x' } } }))
        return p.name == 'outer' and p.items[1].count == 4)"));
}

// A Lua state with a memory cap that can be lowered and lifted.
class CappedLua {
public:
    CappedLua() {
        L = lua_newstate(&Alloc, this);
        luaL_openlibs(L);
        luaL_requiref(L, "pb", &OpenPb, 1);
        lua_pop(L, 1);
    }
    ~CappedLua() { lua_close(L); }
    CappedLua(const CappedLua&) = delete;
    CappedLua& operator=(const CappedLua&) = delete;

    // Only `room` more bytes until Lift.
    void Cap(std::size_t room) { cap = used + room; }
    void Lift() { cap = SIZE_MAX; }
    // Runs a chunk; "" or its error.
    std::string Run(const std::string& chunk) {
        std::string error;
        if (luaL_dostring(L, chunk.c_str()) != LUA_OK) {
            error = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
        }
        lua_settop(L, 0);
        return error;
    }

private:
    std::size_t used = 0;
    std::size_t cap = SIZE_MAX;

public:
    lua_State* L = nullptr;

private:
    static void* Alloc(void* self, void* p, std::size_t old, std::size_t size) {
        auto& me = *static_cast<CappedLua*>(self);
        const std::size_t before = p ? old : 0;
        if (size == 0) {
            std::free(p);
            me.used -= before;
            return nullptr;
        }
        if (size > before && me.used + (size - before) > me.cap) return nullptr;
        void* q = std::realloc(p, size);
        if (q) me.used = me.used - before + size;
        return q;
    }
};

TEST_F(LuaPbTest, RunningOutOfMemoryMidRunLeavesAWorkingState) {
    CappedLua lua;
    lua_pushlstring(lua.L, schema.data(), schema.size());
    lua_setglobal(lua.L, "schema");
    ASSERT_EQ(lua.Run(R"(
        pb = require('pb')
        assert(pb.load(schema))
        local items = {}
        for i = 1, 20000 do items[i] = { name = 'item number ' .. i, count = i } end
        big = pb.encode('rook.test.Player', { items = items })
        -- Numbers given for strings are converted, each a new Lua string.
        numbered = {}
        for i = 1, 20000 do numbered[i] = { name = i * 7919, count = i } end
    )"), "");
    const struct {
        const char* what;
        const char* chunk;
    } runs[] = {
        {"decode", "pb.decode('rook.test.Player', big)"},
        {"encode", "pb.encode('rook.test.Player', { items = numbered })"},
        {"unpack", "pb.unpack(big, 'rook.test.Player')"},
        {"decode in a coroutine left dead",
         "local ok, e = coroutine.resume(coroutine.create(function() pb.decode('rook.test.Player', big) end)) error(e)"},
    };
    for (const auto& r : runs) {
        lua.Run("collectgarbage() collectgarbage()");  // what is left can only grow
        lua.Cap(256 * 1024);
        EXPECT_THAT(lua.Run(r.chunk), HasSubstr("not enough memory")) << r.what;
        lua.Lift();
        EXPECT_EQ(lua.Run(R"(
            collectgarbage()
            pb.clear()
            assert(pb.load(schema))
            local p = pb.decode('rook.test.Player', big)
            assert(#p.items == 20000 and p.items[20000].name == 'item number 20000')
            assert(#pb.encode('rook.test.Player', { items = numbered }) > 0)
        )"), "") << r.what;
    }
}

}  // namespace
}  // namespace rook::lua
