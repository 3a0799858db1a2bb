#include "lua/bind/modules/PbBuffer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "lua/bind/modules/BuiltinModules.h"
#include "testing/LuaEnvTest.h"

namespace rook::lua {
namespace {

using ::testing::HasSubstr;

class PbBufferTest : public LuaEnvTest {
protected:
    void SetUp() override {
        RegisterBuiltinModules(env);
        env.DoString("buffer = require 'pb.buffer' slice = require 'pb.slice'");
    }
};

TEST_F(PbBufferTest, NewAndResetJoinTheirArguments) {
    env.DoString(R"(
        local b = buffer.new('ab', 12, 'c')
        assert(#b == 5 and b:result() == 'ab12c')
        assert(b:reset('x', b) == b and b:result() == 'xab12c')
        assert(b:reset() == b and #b == 0 and b:result() == '')
        assert(#buffer.new(slice.new('\1\2\3', 2)) == 2)
        assert(tostring(b):find('^pb%.Buffer: '))
        assert(select('#', b:delete()) == 0 and #b == 0)
    )");
    EXPECT_THAT(ErrorOf("buffer.new({})"), HasSubstr("bad argument #1 to 'buffer.new' (string expected, got table)"));
    EXPECT_THAT(ErrorOf("buffer.pack('x', 'v', 1)"),
                HasSubstr("bad argument #1 to 'b:pack' (pb.Buffer expected, got string)"));
}

TEST_F(PbBufferTest, PackAppendsAndChains) {
    env.DoString(R"(
        local b = buffer.new()
        assert(b:pack('v', 1):pack('s', 'hi') == b)
        assert(b:tohex() == '01 02 68 69')
        assert(b:tohex(2, 3) == '02 68' and b:result(-2) == 'hi' and b:result(3, 2) == '')
        -- what a buffer writes, a slice reads
        local s = slice.new(b)
        assert(s:unpack('v') == 1 and s:unpack('s') == 'hi')
    )");
}

TEST_F(PbBufferTest, LengthPrefixFromAnOffset) {
    // A sub-message of unknown length: note the size, write it, then prefix its length.
    env.DoString(R"(
        local b = buffer.new():pack('v', 10)
        local mark = #b + 1
        b:pack('vvv', 1, 2, 3):pack('#', mark)
        assert(b:tohex() == '0A 03 01 02 03', b:tohex())
    )");
}

TEST_F(PbBufferTest, AFailedPackLeavesTheBufferAsItWas) {
    const char* formats[] = {"'vv', 1, 'x'", "'v(v', 1, 2", "'v#v', 1, 1, {}"};
    for (const char* args : formats) {
        SCOPED_TRACE(args);
        env.DoString(std::string("b = buffer.new('keep') ok = pcall(b.pack, b, ") + args + ")");
        EXPECT_EQ(env.DoString("assert(not ok) return b:result()").at(0).As<std::string>(), "keep");
    }
}

TEST_F(PbBufferTest, ABufferPackedIntoItself) {
    // Its own bytes move while it grows; the copy must be of the bytes before the pack.
    env.DoString(R"(
        local b = buffer.new(string.rep('z', 100))
        b:pack('s', b):pack('c', b)
        local s = slice.new(b)
        assert(s:unpack('c', 100) == string.rep('z', 100))
        assert(s:unpack('s') == string.rep('z', 100))
        local rest = s:result()
        assert(#rest == 201 and rest:sub(1, 100) == string.rep('z', 100))
    )");
}

}  // namespace
}  // namespace rook::lua
