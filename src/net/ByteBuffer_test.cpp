/*
 * Checks the buffer's wire format, its behaviour at the limits and its process-wide byte counts.
 * Table-driven cases write a value, compare the bytes as hex and read them back through a second,
 * fixed buffer. The counting tests compare differences against a value taken at their start, so
 * buffers that already exist do not matter, but no other thread may create or change buffers while
 * they run.
 */
#include "net/ByteBuffer.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace rook {
namespace {

// Gives two lowercase digits for each byte, high half first: 0xfe becomes "fe". The loop variable
// is unsigned because a negative char would index before the table.
std::string Hex(const std::string& bytes) {
    static const char* d = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += d[c >> 4];
        out += d[c & 15];
    }
    return out;
}

TEST(ByteBufferTest, NumbersAreBigEndianAndReadBack) {
    struct Case {
        const char* name;
        std::function<void(ByteBuffer&)> write;
        std::string hex;
        std::function<bool(ByteBuffer&)> readBack;
    };
    // Each hex text is worked out by hand, so a writer and a reader that share the same mistake
    // still fail. The string case has the count 0003 for two characters, as é takes two bytes.
    const Case cases[] = {
        {"byte", [](ByteBuffer& b) { b.WriteByte(0xfe); }, "fe", [](ByteBuffer& b) { return b.ReadByte() == 0xfe; }},
        {"short", [](ByteBuffer& b) { b.WriteShort(-2); }, "fffe", [](ByteBuffer& b) { return b.ReadShort() == -2; }},
        {"ushort", [](ByteBuffer& b) { b.WriteUShort(0xabcd); }, "abcd",
         [](ByteBuffer& b) { return b.ReadUShort() == 0xabcd; }},
        {"int", [](ByteBuffer& b) { b.WriteInt(0x01020304); }, "01020304",
         [](ByteBuffer& b) { return b.ReadInt32() == 0x01020304; }},
        {"negative int", [](ByteBuffer& b) { b.WriteInt(-1); }, "ffffffff", [](ByteBuffer& b) { return b.ReadInt32() == -1; }},
        {"uint", [](ByteBuffer& b) { b.WriteUInt(0xfffffffe); }, "fffffffe",
         [](ByteBuffer& b) { return static_cast<uint32_t>(b.ReadInt32()) == 0xfffffffe; }},
        {"long", [](ByteBuffer& b) { b.WriteLong(std::numeric_limits<int64_t>::min() + 1); }, "8000000000000001",
         [](ByteBuffer& b) { return b.ReadLong() == std::numeric_limits<int64_t>::min() + 1; }},
        {"float", [](ByteBuffer& b) { b.WriteFloat(1.5f); }, "3fc00000", [](ByteBuffer& b) { return b.ReadFloat() == 1.5f; }},
        {"double", [](ByteBuffer& b) { b.WriteDouble(-2.0); }, "c000000000000000",
         [](ByteBuffer& b) { return b.ReadDouble() == -2.0; }},
        {"string", [](ByteBuffer& b) { b.WriteString("h\xc3\xa9"); }, "000368c3a9",
         [](ByteBuffer& b) { return b.ReadString() == "h\xc3\xa9"; }},
        {"bytes", [](ByteBuffer& b) { b.WriteBytes(std::string("\0x", 2)); }, "000000020078",
         [](ByteBuffer& b) { return b.ReadBytes() == std::string("\0x", 2); }},
        {"raw", [](ByteBuffer& b) { b.WriteRawBytes("ab"); }, "6162", [](ByteBuffer& b) { return b.ReadBytes(2) == "ab"; }},
    };
    for (const Case& c : cases) {
        ByteBuffer out;
        c.write(out);
        std::string bytes = out.ToBytes();
        EXPECT_EQ(Hex(bytes), c.hex) << c.name;
        // Writing left the position of out at its end; a buffer made from the bytes starts at 0.
        ByteBuffer in(bytes);
        EXPECT_TRUE(c.readBack(in)) << c.name;
        // Shows that the read used up exactly the bytes that were written, counts included.
        EXPECT_EQ(in.Position(), in.Length()) << c.name;
    }
}

TEST(ByteBufferTest, ReadingPastTheEndRaisesButCountedBytesAreCut) {
    // The explicit length keeps the leading zero byte, which would otherwise end the literal.
    ByteBuffer three(std::string("\x00\x01\x02", 3));
    EXPECT_THROW(three.ReadInt32(), ByteBufferError);
    // Need throws before ReadBig moves the position, so a failed number read can be tried again.
    EXPECT_EQ(three.Position(), 0);

    // A string or byte count claiming more than remains gives what remains.
    ByteBuffer name(std::string("\x00\x09" "abc", 5));
    // The count says 9 but only 3 bytes follow.
    EXPECT_EQ(name.ReadString(), "abc");
    ByteBuffer raw("abc");
    EXPECT_EQ(raw.ReadBytes(10), "abc");
    EXPECT_EQ(raw.ReadBytes(1), "");
    ByteBuffer negative(std::string("\xff\xff\xff\xff", 4));
    // The four ff bytes read as the count -1, which is refused rather than cut.
    EXPECT_THROW(negative.ReadBytes(), ByteBufferError);
}

TEST(ByteBufferTest, BufferMadeFromBytesIsFixed) {
    ByteBuffer fixed("abcd");
    fixed.WriteByte('X');  // overwrites in place
    EXPECT_EQ(fixed.ToBytes(), "Xbcd");
    // The position may stand at the very end of a fixed buffer; only the write from there fails.
    fixed.SetPosition(4);
    EXPECT_THROW(fixed.WriteByte('Y'), ByteBufferError);
    EXPECT_THROW(fixed.Append("z"), ByteBufferError);
    EXPECT_EQ(fixed.ToBytes(), "Xbcd");
}

TEST(ByteBufferTest, StringLongerThanItsCountIsRefused) {
    ByteBuffer b;
    EXPECT_NO_THROW(b.WriteString(std::string(65535, 'a')));
    b.Clear();
    EXPECT_THROW(b.WriteString(std::string(65536, 'a')), ByteBufferError);
    // The size is checked before the count is written, so a refused string leaves nothing behind.
    EXPECT_EQ(b.Length(), 0);
}

TEST(ByteBufferTest, CreateGrowsAndCloseEndsEveryUse) {
    auto b = ByteBuffer::Create();
    b->WriteInt(7);
    b->WriteString("x");
    // Four bytes for the int, two for the string's count and one for its character.
    EXPECT_EQ(b->Length(), 7);
    b->Close();
    EXPECT_TRUE(b->closed());
    EXPECT_THROW(b->WriteByte(1), ByteBufferError);
    EXPECT_THROW(b->ReadByte(), ByteBufferError);
    EXPECT_THROW(b->ToBytes(), ByteBufferError);
}

TEST(ByteBufferTest, DropReadKeepsTheUnreadTailAtOffsetZero) {
    ByteBuffer b;
    b.Append("headtail");
    b.SetPosition(4);
    b.DropRead();
    EXPECT_EQ(b.ToBytes(), "tail");
    EXPECT_EQ(b.Position(), 0);
    // Now everything counts as read, so DropRead takes its other path and empties the buffer.
    b.SetPosition(4);
    b.DropRead();
    EXPECT_EQ(b.Length(), 0);
}

// Lua's collector is told what buffers reserve, and tests judge it by this count: every way a
// buffer comes, changes and goes must keep it exact.
TEST(ByteBufferTest, LiveBytesCountWhatBuffersReserveUntilTheyGo) {
    // One mebibyte is far more than a string holds inside itself, so a miscounted allocation shows
    // clearly.
    const std::string mb(1 << 20, 'x');
    struct Case {
        const char* name;
        std::function<void(std::vector<ByteBuffer>&)> make;
    };
    const Case cases[] = {
        {"written", [&](auto& v) { v.emplace_back().WriteRawBytes(mb); }},
        {"made from bytes", [&](auto& v) { v.emplace_back(mb); }},
        {"appended, then moved", [&](auto& v) {
             // The local buffer is destroyed when the lambda returns, so its moved-from remainder
             // must not take the share away a second time.
             ByteBuffer b;
             b.Append(mb);
             v.push_back(std::move(b));
         }},
        {"copied twice", [&](auto& v) {
             // The source goes at the end of the lambda, leaving two copies that each count their
             // own storage.
             ByteBuffer b(mb);
             v.push_back(b);
             v.push_back(b);
         }},
        {"copied over a bigger one", [&](auto& v) {
             ByteBuffer small("ab");
             // The target may keep its larger storage after taking the two bytes, so its share
             // must follow capacity and not length.
             v.emplace_back().WriteRawBytes(mb + mb);
             v.back() = small;
         }},
        {"moved over another", [&](auto& v) {
             v.emplace_back(mb);
             ByteBuffer bigger;
             bigger.WriteRawBytes(mb + mb);
             v.back() = std::move(bigger);
         }},
        {"moved around as the vector grows", [&](auto& v) {
             // No room is reserved in the vector, so growing it moves the earlier buffers to new
             // places and destroys the old ones.
             for (int i = 0; i < 5; ++i) v.emplace_back(mb);
         }},
        {"closed", [&](auto& v) {
             v.emplace_back(mb);
             v.back().Close();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int64_t before = ByteBuffer::LiveBytes();
        {
            // The vector ends with this block, so the check after it sees the count once the
            // buffers are gone.
            std::vector<ByteBuffer> held;
            c.make(held);
            int64_t reserved = 0;
            // The expected sum comes from the real capacities, since how much a string reserves is
            // up to the library.
            for (const ByteBuffer& b : held) reserved += static_cast<int64_t>(b.NativeBytes());
            EXPECT_EQ(ByteBuffer::LiveBytes() - before, reserved);
        }
        EXPECT_EQ(ByteBuffer::LiveBytes(), before);
    }
}

TEST(ByteBufferTest, PeakBytesHoldTheMostSinceTheReset) {
    ByteBuffer::ResetPeakBytes();
    const int64_t before = ByteBuffer::LiveBytes();
    EXPECT_EQ(ByteBuffer::PeakBytes(), before);
    {
        ByteBuffer big;
        big.WriteRawBytes(std::string(3 << 20, 'x'));
    }
    // At least, not exactly, because the string may reserve more than the 3 MiB written.
    EXPECT_GE(ByteBuffer::PeakBytes() - before, 3 << 20);
    ByteBuffer::ResetPeakBytes();
    // The big buffer is gone by now, so the reset brings the peak back down to the starting count.
    EXPECT_EQ(ByteBuffer::PeakBytes(), before);
}

}  // namespace
}  // namespace rook
