#include "lua/bind/modules/PbUnsafe.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "lua/bind/modules/BuiltinModules.h"
#include "testing/LuaEnvTest.h"

namespace rook::lua {
namespace {

using ::testing::HasSubstr;

class PbUnsafeTest : public LuaEnvTest {
protected:
    void SetUp() override {
        RegisterBuiltinModules(env);
        env.DoString(R"(
            unsafe = require 'pb.unsafe'
            pb = require 'pb'
            assert(require('protoc').new():load('message Pair { optional int32 a = 1; optional string b = 2; }', 'pair.proto'))
        )");
    }
};

TEST_F(PbUnsafeTest, DecodeTakesTheFirstBytesOfTheData) {
    env.DoString(R"(
        local bytes = pb.encode('Pair', { a = 7, b = 'hi' })
        -- trailing bytes that are not part of the message, as in a reused receive buffer
        local t = unsafe.decode('Pair', bytes .. '\255\255\255', #bytes)
        assert(t.a == 7 and t.b == 'hi')
        local b = require('pb.buffer').new(bytes, 'junk')
        assert(unsafe.decode('.Pair', b, #bytes).a == 7)
        assert(unsafe.decode('Pair', bytes, 0).a == nil)
    )");
}

TEST_F(PbUnsafeTest, RawAddressesAndBadLengthsAreRefused) {
    EXPECT_THAT(ErrorOf("unsafe.decode('Pair', unsafe.touserdata('abc'), 3)"),
                HasSubstr("unsafe.decode: raw memory addresses are refused"));
    EXPECT_THAT(ErrorOf("unsafe.decode('Pair', 'abc', 4)"), HasSubstr("length 4 outside the 3 bytes of the data"));
    EXPECT_THAT(ErrorOf("unsafe.decode('Pair', 'abc', -1)"), HasSubstr("length -1 outside"));
    EXPECT_THAT(ErrorOf("unsafe.decode('Nope', 'abc', 1)"), HasSubstr("Nope"));
}

TEST_F(PbUnsafeTest, ToUserdataGivesAnAddressAndLength) {
    env.DoString(R"(
        local p, n = unsafe.touserdata('hello')
        assert(type(p) == 'userdata' and n == 5)
        local b = require('pb.buffer').new('abc')
        local q, m = unsafe.touserdata(b)
        assert(type(q) == 'userdata' and m == 3)
    )");
    EXPECT_THAT(ErrorOf("unsafe.touserdata(1)"),
                HasSubstr("bad argument #1 to 'unsafe.touserdata' (string expected, got number)"));
}

}  // namespace
}  // namespace rook::lua
