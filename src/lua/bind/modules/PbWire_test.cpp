#include "lua/bind/modules/PbWire.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "lua/bind/modules/BuiltinModules.h"
#include "testing/LuaEnvTest.h"

namespace rook::lua {
namespace {

using ::testing::HasSubstr;

// The wire functions on a table of the test's own, so they are tested apart from the codec.
class PbWireTest : public LuaEnvTest {
protected:
    void SetUp() override {
        RegisterBuiltinModules(env);
        lua_State* L = env.state();
        lua_newtable(L);
        AddPbWireFunctions(L);
        lua_setglobal(L, "wire");
    }
};

// Scripts find them on the module itself, beside the codec.
TEST_F(PbWireTest, TheModuleCarriesThem) {
    EXPECT_EQ(env.DoString("local pb = require('pb') return pb.tohex(pb.pack('v', 300))")[0].As<std::string>(), "AC 02");
    EXPECT_EQ(env.DoString("local pb = require('pb') return pb.unpack(pb.fromhex('AC 02'), 'v')")[0].As<int>(), 300);
}

struct Encoding {
    const char* format;
    const char* value;  // a Lua expression
    const char* hex;    // what pack writes
    const char* back;   // what unpack reads back, when it is not the value itself
};

const Encoding kEncodings[] = {
    {"v", "0", "00", nullptr},
    {"v", "300", "AC 02", nullptr},
    {"v", "-1", "FF FF FF FF FF FF FF FF FF 01", nullptr},
    {"v", "'#0x10'", "10", "16"},
    {"i", "-1", "FF FF FF FF FF FF FF FF FF 01", nullptr},
    {"i", "4294967295", "FF FF FF FF FF FF FF FF FF 01", "-1"},
    {"i", "2147483647", "FF FF FF FF 07", nullptr},
    {"j", "-1", "01", nullptr},
    {"j", "1", "02", nullptr},
    {"j", "-2147483648", "FF FF FF FF 0F", nullptr},
    {"u", "4294967295", "FF FF FF FF 0F", nullptr},
    {"u", "-1", "FF FF FF FF 0F", "4294967295"},
    {"I", "'#-2'", "FE FF FF FF FF FF FF FF FF 01", "-2"},
    {"J", "-2", "03", nullptr},
    {"J", "math.mininteger", "FF FF FF FF FF FF FF FF FF 01", nullptr},
    {"U", "'#18446744073709551615'", "FF FF FF FF FF FF FF FF FF 01", "-1"},
    {"d", "1", "01 00 00 00", nullptr},
    {"x", "4294967295", "FF FF FF FF", nullptr},
    {"y", "-2", "FE FF FF FF", nullptr},
    {"q", "1", "01 00 00 00 00 00 00 00", nullptr},
    {"X", "-1", "FF FF FF FF FF FF FF FF", nullptr},
    {"Y", "math.mininteger", "00 00 00 00 00 00 00 80", nullptr},
    {"f", "1.5", "00 00 C0 3F", nullptr},
    {"F", "-2.0", "00 00 00 00 00 00 00 C0", nullptr},
    {"b", "true", "01", nullptr},
    {"b", "false", "00", nullptr},
    {"s", "'ab'", "02 61 62", nullptr},
    {"s", "''", "00", nullptr},
};

TEST_F(PbWireTest, EachFormatPacksToTheWireBytesAndUnpacksBack) {
    for (const Encoding& e : kEncodings) {
        SCOPED_TRACE(std::string(e.format) + " " + e.value);
        const std::string hex =
            Eval(std::string("return wire.tohex(wire.pack('") + e.format + "', " + e.value + "))").As<std::string>();
        EXPECT_EQ(hex, e.hex);
        const std::string expected = e.back ? e.back : e.value;
        EXPECT_EQ(ErrorOf(std::string("local v = wire.unpack(wire.fromhex('") + e.hex + "'), '" + e.format + "') " +
                          "assert(v == " + expected + ", tostring(v))"),
                  "");
    }
}

TEST_F(PbWireTest, RawBytesAndSeveralValuesInOneFormat) {
    EXPECT_EQ(Eval("return wire.tohex(wire.pack('cvs', 'ab', 1, 'c'))").As<std::string>(), "61 62 01 01 63");
    env.DoString(R"(
        local a, b, c, pos = wire.unpack(wire.pack('vsb', 150, 'xyz', true), 'vsb@')
        assert(a == 150 and b == 'xyz' and c == true and pos == 8, pos)
        assert(wire.unpack('hello', 'c', 3) == 'hel')
        assert(select('#', wire.unpack('', '')) == 0)
    )");
}

TEST_F(PbWireTest, ParenthesesNestLengthDelimitedValues) {
    EXPECT_EQ(Eval("return wire.tohex(wire.pack('(v(v))', 1, 2))").As<std::string>(), "03 01 01 02");
    EXPECT_EQ(Eval("return wire.tohex(wire.pack('v()', 7))").As<std::string>(), "07 00");
    // "#" prefixes the bytes from an offset on with their length.
    EXPECT_EQ(Eval("return wire.tohex(wire.pack('vv#', 5, 6, 2))").As<std::string>(), "05 01 06");
}

TEST_F(PbWireTest, PositionFormatsMoveTheCursor) {
    env.DoString(R"(
        local data = wire.pack('vv', 300, 5)
        local a, b = wire.unpack(data, 'v*v', 1)
        assert(a == 300 and b == 300)
        local c, d = wire.unpack(data, '+v@', 2)
        assert(c == 5 and d == 4, d)
        local e = wire.unpack(data, 'v+v', -2)
        assert(e == 300)
    )");
}

TEST_F(PbWireTest, BadFormatsAndArgumentsAreNamed) {
    const struct {
        const char* chunk;
        const char* message;
    } cases[] = {
        {"wire.pack('z', 1)", "invalid format character 'z'"},
        {"wire.pack('(v', 1)", "unmatched '('"},
        {"wire.pack('v)', 1)", "unmatched ')'"},
        {"wire.pack('v', 1.5)", "number has no integer representation"},
        {"wire.pack('v', {})", "bad argument #2 to 'pb.pack' (integer expected, got table)"},
        {"wire.pack('vv', 1)", "bad argument #3 to 'pb.pack' (integer expected, got no value)"},
        {"wire.pack('i', 4294967296)", "out of 32-bit range for 'i'"},
        {"wire.pack('x', -2147483649)", "out of 32-bit range for 'x'"},
        {"wire.pack('v', '#12x')", "integer expected"},
        {"wire.pack('s', 12)", "bad argument #2 to 'pb.pack' (string expected, got number)"},
        {"wire.pack('#', 5)", "offset 5 outside the 0 bytes"},
        {"wire.pack(1)", "bad argument #1 to 'pb.pack' (string expected, got number)"},
        {"wire.unpack('abc', 'q')", "cannot read 'q': 8 bytes wanted, 3 left"},
        {"wire.unpack('\\128', 'v')", "the bytes end inside a varint"},
        {"wire.unpack(string.rep('\\255', 11), 'v')", "invalid varint longer than 10 bytes"},
        {"wire.unpack('ab', '*v', 4)", "position 4 outside the view of 2 bytes"},
        {"wire.unpack('ab', '*', math.mininteger)", "outside the view of 2 bytes"},
        {"wire.unpack('ab', 'v+', math.maxinteger)", "move by 9223372036854775807 from position 2 outside"},
        {"wire.unpack('ab', '+', -1)", "move by -1 from position 1 outside"},
        {"wire.unpack('ab', 'c', -1)", "negative count"},
        {"wire.unpack('a', 'w')", "invalid format character 'w'"},
        {"wire.unpack(nil, 'v')", "bad argument #1 to 'pb.unpack' (string expected, got nil)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chunk);
        EXPECT_THAT(ErrorOf(c.chunk), HasSubstr(c.message));
    }
}

TEST_F(PbWireTest, ALengthPrefixCannotClaimMoreThanIsThere) {
    // Ten bytes claiming 2^62 bytes: an error, not an allocation of that size.
    EXPECT_THAT(ErrorOf("wire.unpack(wire.pack('v', 1 << 62) .. 'x', 's')"),
                HasSubstr("claims more than the 1 bytes left"));
    EXPECT_THAT(ErrorOf("wire.unpack('\\5abc', 's')"), HasSubstr("a length of 5 claims more than the 3 bytes left"));
}

TEST_F(PbWireTest, HexRoundTripsAndItsFaults) {
    env.DoString(R"(
        assert(wire.tohex('') == '')
        assert(wire.tohex('\0\255\16') == '00 FF 10')
        assert(wire.tohex('abcdef', 2, 3) == '62 63')
        assert(wire.tohex('abcdef', -2) == '65 66')
        assert(wire.tohex('abc', 3, 2) == '')
        assert(wire.fromhex('00ff10') == '\0\255\16')
        assert(wire.fromhex(' 0A\n0b\t') == '\10\11')
        local all = {}
        for i = 0, 255 do all[#all + 1] = string.char(i) end
        all = table.concat(all)
        assert(wire.fromhex(wire.tohex(all)) == all)
    )");
    EXPECT_THAT(ErrorOf("wire.fromhex('abc')"), HasSubstr("pb.fromhex: odd number of hexadecimal digits"));
    EXPECT_THAT(ErrorOf("wire.fromhex('0g')"), HasSubstr("invalid hexadecimal character at 2"));
    EXPECT_THAT(ErrorOf("wire.fromhex('0 A')"), HasSubstr("split by white space"));
}

TEST_F(PbWireTest, SlicesAndBuffersAreDataToo) {
    env.DoString(R"(
        local slice, buffer = require 'pb.slice', require 'pb.buffer'
        local b = buffer.new():pack('vv', 1, 2)
        assert(wire.tohex(b) == '01 02')
        assert(wire.unpack(b, 'v') == 1)
        local s = slice.new('\1\2\3')
        s:unpack('v')
        -- a slice counts from its position on
        assert(wire.tohex(s) == '02 03')
        assert(wire.tohex(wire.pack('s', s)) == '02 02 03')
    )");
}

}  // namespace
}  // namespace rook::lua
