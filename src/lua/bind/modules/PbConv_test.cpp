#include "lua/bind/modules/PbConv.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "lua/bind/modules/BuiltinModules.h"
#include "testing/LuaEnvTest.h"

namespace rook::lua {
namespace {

using ::testing::HasSubstr;

class PbConvTest : public LuaEnvTest {
protected:
    void SetUp() override {
        RegisterBuiltinModules(env);
        env.DoString("conv = require 'pb.conv'");
    }
};

TEST_F(PbConvTest, Conversions) {
    const struct {
        const char* call;
        const char* expected;
    } cases[] = {
        {"encode_int32(-1)", "-1"},
        {"encode_int32(4294967295)", "-1"},
        {"decode_int32(4294967295)", "-1"},
        {"decode_int32(2147483648)", "-2147483648"},
        {"decode_int32(0x100000005)", "5"},
        {"encode_uint32(-1)", "4294967295"},
        {"decode_uint32(-1)", "4294967295"},
        {"encode_sint32(-1)", "1"},
        {"encode_sint32(1)", "2"},
        {"encode_sint32(-2147483648)", "4294967295"},
        {"decode_sint32(4294967295)", "-2147483648"},
        {"decode_sint32(3)", "-2"},
        {"encode_sint64(-1)", "1"},
        {"encode_sint64(math.mininteger)", "-1"},
        {"decode_sint64(-1)", "math.mininteger"},
        {"decode_sint64('#4')", "2"},
        {"encode_float(1.5)", "0x3FC00000"},
        {"decode_float(0x3FC00000)", "1.5"},
        {"encode_double(-2.0)", "math.mininteger | 0x4000000000000000"},
        {"decode_double(0x3FF0000000000000)", "1.0"},
        {"decode_double(conv.encode_double(0.1))", "0.1"},
        {"encode_int32(3.0)", "3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(ErrorOf(std::string("local v = conv.") + c.call + " assert(v == " + c.expected +
                          " and math.type(v) == math.type(" + c.expected + "), tostring(v))"),
                  "");
    }
}

TEST_F(PbConvTest, BadArgumentsNameTheFunction) {
    EXPECT_THAT(ErrorOf("conv.encode_int32('x')"),
                HasSubstr("bad argument #1 to 'conv.encode_int32' (integer expected, got string)"));
    EXPECT_THAT(ErrorOf("conv.decode_sint64(0.5)"),
                HasSubstr("'conv.decode_sint64' (number has no integer representation)"));
    EXPECT_THAT(ErrorOf("conv.encode_float()"),
                HasSubstr("bad argument #1 to 'conv.encode_float' (number expected, got no value)"));
}

}  // namespace
}  // namespace rook::lua
