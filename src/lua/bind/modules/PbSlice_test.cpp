#include "lua/bind/modules/PbSlice.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "lua/bind/modules/BuiltinModules.h"
#include "testing/LuaEnvTest.h"

namespace rook::lua {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

class PbSliceTest : public LuaEnvTest {
protected:
    void SetUp() override {
        RegisterBuiltinModules(env);
        env.DoString("slice = require 'pb.slice' buffer = require 'pb.buffer'");
    }
};

TEST_F(PbSliceTest, ReadsAdvanceThroughTheView) {
    env.DoString(R"(
        local s = slice.new('\8\150\1\18\3abc')
        assert(#s == 8)
        local tag, value = s:unpack('vv')
        assert(tag == 8 and value == 150 and #s == 5)
        assert(s:unpack('v') == 18)
        assert(s:result() == '\3abc')
        assert(s:unpack('s') == 'abc' and #s == 0)
    )");
}

TEST_F(PbSliceTest, NewAndResultTakeRangesLikeStringSub) {
    env.DoString(R"(
        local s = slice.new('abcdef', 2, -2)
        assert(#s == 4 and s:result() == 'bcde')
        assert(s:result(2, 3) == 'cd' and s:result(-1) == 'e')
        assert(s:unpack('@') == 1)
        s:unpack('c', 1)
        assert(s:result() == 'cde' and s:result(5) == '')
        assert(#slice.new('abc', 3, 1) == 0)
    )");
}

TEST_F(PbSliceTest, EnterAndLeaveWalkANestedMessage) {
    // As a reader of a message holding a sub-message of fixed32 values does it.
    env.DoString(R"(
        local data = buffer.new():pack('v(ddd)v', 2 | (1 << 3), 10, 20, 30, 99):result()
        local s = slice.new(data)
        local tag = s:unpack('v')
        assert(tag % 8 == 2)
        assert(s:enter() == s and s:level() == 2)
        local t = {}
        while #s > 0 do t[#t + 1] = s:unpack('d') end
        assert(#t == 3 and t[1] == 10 and t[3] == 30)
        local same, level = s:leave()
        assert(same == s and level == 1)
        -- back in the outer view, right after the sub-message
        assert(s:unpack('v') == 99 and #s == 0)
    )");
}

TEST_F(PbSliceTest, LevelsReportPositionAndBounds) {
    env.DoString(R"(
        local s = slice.new('\1\2\3\4\5')
        s:unpack('v')
        s:enter(2, 4)
        -- a range of the current view: its bytes 2 to 4
        assert(s:level() == 2 and #s == 3 and s:unpack('v') == 2)
        local pos, i, j = s:level(2)
        assert(pos == 3 and i == 2 and j == 4, pos .. ' ' .. i .. ' ' .. j)
        pos, i, j = s:level(1)
        assert(pos == 2 and i == 1 and j == 5)
        assert(s:level(-1) == 3 and s:level(3) == nil and s:level(0) == nil)
        -- entering by range does not read in the outer view
        s:leave()
        assert(s:unpack('@') == 2)
        -- leaving more levels than there are stops at the outermost view
        s:enter(1, 1):enter(1, 1)
        local _, level = s:leave(10)
        assert(level == 1)
        assert(select(2, s:enter(1, 1):leave(math.mininteger)) == 2)
    )");
}

TEST_F(PbSliceTest, AFailedReadKeepsThePosition) {
    // A stream reader tries a value, gets an error while the bytes are incomplete, and tries
    // again once it has them.
    env.DoString(R"(
        local s = slice.new('\1\150')
        assert(s:unpack('v') == 1)
        local ok, err = pcall(s.unpack, s, 'vv')
        assert(not ok and err:find('end inside a varint'), err)
        assert(#s == 1 and s:unpack('@') == 2)
        s:reset('\150\1')
        assert(s:unpack('v') == 150)
    )");
}

TEST_F(PbSliceTest, BadLengthsAndRunawayNestingAreErrors) {
    EXPECT_THAT(ErrorOf("slice.new('\\9ab'):enter()"), HasSubstr("s:enter: no length-delimited value"));
    EXPECT_THAT(ErrorOf("slice.new(''):enter()"), HasSubstr("s:enter: no length-delimited value"));
    EXPECT_THAT(ErrorOf("local s = slice.new('\\0') for i = 1, 2000 do s:enter(1, 1) end"),
                HasSubstr("more than 1000 nested views"));
    EXPECT_THAT(ErrorOf("slice.new('ab'):unpack('c', 3)"), HasSubstr("3 bytes wanted, 2 left"));
}

TEST_F(PbSliceTest, ResetDeleteAndWrongObjects) {
    env.DoString(R"(
        local s = slice.new('abc')
        s:enter(2, 3)
        assert(s:reset('xyzw', 2) == s and s:level() == 1 and s:result() == 'yzw')
        assert(s:reset() == s and #s == 0)
        s:reset('q')
        assert(select('#', s:delete()) == 0 and #s == 0 and s:result() == '')
        assert(tostring(s):find('^pb%.Slice: '))
    )");
    EXPECT_THAT(ErrorOf("slice.unpack('abc', 'v')"),
                HasSubstr("bad argument #1 to 's:unpack' (pb.Slice expected, got string)"));
    EXPECT_THAT(ErrorOf("slice.new({})"), HasSubstr("bad argument #1 to 'slice.new' (string expected, got table)"));
    EXPECT_THAT(ErrorOf("slice.new('a'):unpack()"),
                HasSubstr("bad argument #2 to 's:unpack' (string expected, got no value)"));
    EXPECT_THAT(ErrorOf("slice.new()"), StartsWith("[string \"chunk\"]:1:"));
}

TEST_F(PbSliceTest, ASliceKeepsItsBytes) {
    env.DoString(R"(
        -- a string made here and dropped: the slice holds it
        local s = slice.new(string.rep('\1', 3) .. 'tail')
        collectgarbage() collectgarbage()
        assert(s:unpack('vvv') == 1 and s:result() == 'tail')
        -- a buffer is copied: later packs do not reach the slice
        local b = buffer.new('\7')
        local t = slice.new(b)
        b:pack('v', 8)
        b:reset()
        assert(#t == 1 and t:unpack('v') == 7)
    )");
}

TEST_F(PbSliceTest, PbDecodesTheUnreadPartOfASlice) {
    // A frame of a length prefix and a message: the reader skips the prefix and hands the
    // slice over, without cutting a string.
    env.DoString(R"(
        local pb = require 'pb'
        assert(require('protoc').new():load('message Hit { optional int32 damage = 1; }', 'hit.proto'))
        local frame = buffer.new():pack('s', pb.encode('Hit', { damage = 42 })):result()
        local s = slice.new(frame .. 'next frame')
        s:enter()
        assert(pb.decode('Hit', s).damage == 42)
    )");
}

}  // namespace
}  // namespace rook::lua
