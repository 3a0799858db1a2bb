// ByteBuffer as scripts use it: written in Lua, read back in Lua and natively.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "lua/bind/LuaEnv.h"
#include "lua/bind/LuaError.h"
#include "lua/bind/NativeMemory.h"
#include "net/ByteBuffer.h"

namespace rook {
namespace {

class ByteBufferFaceTest : public ::testing::Test {
protected:
    std::string Run(const std::string& chunk) { return env.DoString(chunk)[0].As<std::string>(); }
    lua::LuaEnv env;
};

TEST_F(ByteBufferFaceTest, EveryWriteReadsBackFromLua) {
    EXPECT_EQ(Run(R"(
local w = ByteBuffer.Create()
w:WriteByte(255); w:WriteShort(-2); w:WriteUShort(65535); w:WriteInt(-70000)
w:WriteLong(-5000000000); w:WriteFloat(1.5); w:WriteDouble(-0.125)
w:WriteString('héllo'); w:WriteBytes('a\0b'); w:WriteRawBytes('raw')
local r = ByteBuffer(w:ToBytes())
local got = { r:ReadByte(), r:ReadShort(), r:ReadUShort(), r:ReadInt32(), r:ReadLong(), r:ReadFloat(),
              r:ReadDouble(), r:ReadString(), r:ReadBytes(), r:ReadBytes(3) }
for i, v in ipairs(got) do got[i] = string.format('%q', v) end
return table.concat(got, ' ')
)"),
              "255 -2 65535 -70000 -5000000000 0x1.8p+0 -0x1p-3 \"h\xC3\xA9llo\" \"a\\0b\" \"raw\"");
}

TEST_F(ByteBufferFaceTest, NumbersAndCountsAreBigEndianBytes) {
    lua::LuaRef bytes = env.DoString(R"(
local b = ByteBuffer()
b:WriteInt(1); b:WriteUInt(4294967295); b:WriteString('ab'); b:WriteBytes('z')
return b:ToBytes()
)")[0];
    EXPECT_EQ(bytes.As<std::string>(), std::string("\0\0\0\1\xff\xff\xff\xff\0\2ab\0\0\0\1z", 17));
    ByteBuffer native(bytes.As<std::string>());
    EXPECT_EQ(native.ReadInt32(), 1);
}

TEST_F(ByteBufferFaceTest, MisuseIsALuaErrorAtTheScriptsLine) {
    struct Case {
        const char* chunk;
        const char* says;
    };
    for (const Case& c : {
             Case{"ByteBuffer('\\0'):ReadInt32()", "passes the end"},
             Case{"ByteBuffer():WriteByte(256)", "'ByteBuffer:WriteByte' (integer 256 out of range)"},
             Case{"ByteBuffer('ab'):WriteInt(1)", "cannot grow"},
             Case{"local b = ByteBuffer(); b:Close(); b:WriteByte(1)", "closed"},
             Case{"ByteBuffer():ReadBytes('x')", "no overload of 'ByteBuffer:ReadBytes'"},
         }) {
        SCOPED_TRACE(c.chunk);
        try {
            env.DoString(c.chunk, "script");
            ADD_FAILURE() << "no error";
        } catch (const lua::LuaError& e) {
            EXPECT_NE(e.message().find(c.says), std::string::npos) << e.message();
            EXPECT_NE(e.message().find("\"script\"]:1:"), std::string::npos) << e.message();
        }
    }
}

TEST_F(ByteBufferFaceTest, MessageConnEventAndBypassCertificateAreThere) {
    EXPECT_EQ(Run(R"(
local m = Message()
m.PacketId = 3; m.MsgName = 'Login'; m.ReqId = 4; m.Data = 'd'
return table.concat({ m.PacketId, m.MsgName, m.ReqId, m.Data, ConnEvent.Connected, ConnEvent.Disconnected,
                      tostring(BypassCertificate.Exist()) }, ' ')
)"),
              "3 Login 4 d 0 1 true");
}

// 100 buffers of 8 MB made and dropped: Lua's collector sees only their small userdata, so
// unless it is told what they reserve, 800 MB pile up before a collection comes by chance.
// The bound is the generational mode's: the full collection that frees buffers grown old
// comes only past NativeMemory's threshold; a dozen buffers more leave room for the ones one
// collector step leaves behind.
TEST_F(ByteBufferFaceTest, DroppedBigBuffersDoNotPileUp) {
    constexpr std::size_t kBig = 8 * 1024 * 1024;
    env.DoString(R"(
function MakeAndDrop(mode, make)
  collectgarbage(mode)
  local big, last = string.rep('x', 8 * 1024 * 1024)
  for i = 1, 100 do last = make(big) end
  collectgarbage('incremental')
end
)");
    for (const char* call : {
             "MakeAndDrop('incremental', function(big) local b = ByteBuffer(); b:WriteRawBytes(big); return b end)",
             "MakeAndDrop('incremental', function(big) return ByteBuffer(big) end)",
             "MakeAndDrop('generational', function(big) local b = ByteBuffer.Create(); b:WriteRawBytes(big); return b end)",
         }) {
        SCOPED_TRACE(call);
        env.CollectGarbage();
        ByteBuffer::ResetPeakBytes();
        const int64_t before = ByteBuffer::LiveBytes();
        env.DoString(call);
        const int64_t peak = ByteBuffer::PeakBytes() - before;
        EXPECT_GE(peak, static_cast<int64_t>(kBig));
        EXPECT_LE(peak, static_cast<int64_t>(lua::NativeMemory::kFullCollectionBytes + 12 * kBig));
    }
}

}  // namespace
}  // namespace rook
