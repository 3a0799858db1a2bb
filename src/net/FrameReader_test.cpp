#include "net/FrameReader.h"

#include <gtest/gtest.h>

#include "testing/FrameTest.h"
#include "net/FrameWriter.h"

namespace rook {
namespace {

using test::Be32;
using test::Frame;
using test::RawFrame;
using test::SubMessage;

// A connection's two buffers and what its reader delivered.
class FrameReaderTest : public ::testing::Test {
protected:
    FrameReader Reader(int32_t limit = FrameReader::kDefaultMaxFrameLength) {
        return FrameReader([this](Message&& m) { got.push_back(std::move(m)); }, limit);
    }
    void Feed(const std::string& bytes) { reader.OnReceive(receive, ms, bytes); }

    std::vector<Message> got;
    ByteBuffer receive;
    ByteBuffer ms;
    FrameReader reader = Reader();
};

const Message kA{7, "login", 1, "payload-a"};
const Message kB{7, "chat", 2, std::string("\0\1\2", 3)};
const Message kC{7, "", 3, ""};
// The socket's read size: what each read hands over at most.
constexpr size_t kReadSize = 8192;

TEST_F(FrameReaderTest, TwoFramesInOneReadArriveInOrder) {
    Feed(Frame(7, {kA}) + Frame(8, {kB}));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], kA);
    EXPECT_EQ(got[1], (Message{8, "chat", 2, kB.Data}));
    EXPECT_EQ(receive.Length(), 0);
}

TEST_F(FrameReaderTest, FrameSplitOverThreeReadsArrivesOnceAfterTheThird) {
    std::string f = Frame(7, {kA});
    Feed(f.substr(0, 2));
    Feed(f.substr(2, 10));
    EXPECT_TRUE(got.empty());
    // Nothing was taken, so nothing was compacted: the buffer holds every byte so far.
    EXPECT_EQ(receive.Length(), 12);
    Feed(f.substr(12));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], kA);
}

TEST_F(FrameReaderTest, LoneLengthIsNotParsedUntilAFifthByte) {
    // A length of 0 would be malformed, yet four bytes of it are only kept.
    Feed(Be32(0));
    EXPECT_EQ(receive.Length(), 4);
    EXPECT_THROW(Feed("x"), FrameError);
}

TEST_F(FrameReaderTest, IncompleteBodyWaitsBeforeItsLengthAndTheTailIsCompacted) {
    std::string second = Frame(9, {kB});
    Feed(Frame(7, {kA}) + second.substr(0, 6));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(receive.ToBytes(), second.substr(0, 6));
    EXPECT_EQ(receive.Position(), 0);
    Feed(second.substr(6));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].PacketId, 9);
}

TEST_F(FrameReaderTest, GzipFlagGivesTheSameMessagesAndOtherFlagsArePlain) {
    for (uint8_t flag : {0, 1, 2, 255}) {
        got.clear();
        Feed(Frame(7, {kA, kB, kC}, flag));
        EXPECT_EQ(got, (std::vector<Message>{kA, kB, kC})) << int(flag);
    }
}

TEST_F(FrameReaderTest, SubMessagesClaimingMoreThanRemainsAreCut) {
    std::string body = Be32(5) + Be32(100) + Be32(4) + std::string("\0\3ab", 4);
    Feed(RawFrame(0, body));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], (Message{5, "ab", 4, ""}));
    got.clear();
    // Data claims more too: what remains is the data.
    Feed(RawFrame(0, Be32(5) + Be32(50) + Be32(4) + std::string("\0\1abc", 5)));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], (Message{5, "a", 4, "bc"}));
}

TEST_F(FrameReaderTest, MalformedInputRaisesAfterEarlierMessages) {
    struct Case {
        const char* name;
        std::string bytes;
        int32_t limit;
    };
    const std::string bomb = test::Frame(1, {Message{1, "big", 1, std::string(4096, 'z')}}, 1);
    const Case cases[] = {
        {"negative length", Be32(-1) + "more bytes", FrameReader::kDefaultMaxFrameLength},
        {"no compression flag", Be32(0) + "x", FrameReader::kDefaultMaxFrameLength},
        {"no packet id", RawFrame(0, "ab"), FrameReader::kDefaultMaxFrameLength},
        {"corrupt gzip", RawFrame(1, "definitely not gzip"), FrameReader::kDefaultMaxFrameLength},
        {"cut gzip", RawFrame(1, Util::Zip(Be32(1) + SubMessage(1, "a", "b")).substr(0, 12)),
         FrameReader::kDefaultMaxFrameLength},
        {"no request id", RawFrame(0, Be32(1) + Be32(2) + "ab"), FrameReader::kDefaultMaxFrameLength},
        {"no name length", RawFrame(0, Be32(1) + Be32(5) + Be32(1) + "a"), FrameReader::kDefaultMaxFrameLength},
        {"over the limit", Be32(1001) + "x", 1000},
        {"gzip inflating over the limit", bomb, 1000},
    };
    for (const Case& c : cases) {
        got.clear();
        receive = ByteBuffer();
        FrameReader limited = Reader(c.limit);
        EXPECT_THROW(limited.OnReceive(receive, ms, Frame(3, {kA}) + c.bytes), FrameError) << c.name;
        EXPECT_EQ(got.size(), 1u) << c.name;
    }
}

// Frames are cut straight from a read, or finished in the receive buffer when a read left
// them unfinished: wherever the stream is cut, in two or in three, the same messages arrive,
// nothing is left waiting at the end, and malformed bytes behind them fail after them.
TEST_F(FrameReaderTest, EveryCutOfTheStreamGivesTheSameMessages) {
    const Message longName{4, "a.name.longer.than.sixteen", 6, std::string(40, 'd')};
    const std::vector<Message> expected = {kA, kB, kC, Message{8, "gz", 4, "zipped"}, Message{9, longName.MsgName, 6, longName.Data}};
    const std::string stream = Frame(7, {kA, kB, kC}) + Frame(8, {Message{8, "gz", 4, "zipped"}}, 1) + Frame(9, {longName});
    for (const bool malformed : {false, true}) {
        const std::string bytes = stream + (malformed ? Be32(-1) + "x" : "");
        for (size_t i = 0; i <= bytes.size(); ++i) {
            for (size_t j = i; j <= bytes.size(); ++j) {
                got.clear();
                receive = ByteBuffer();
                bool failed = false;
                try {
                    Feed(bytes.substr(0, i));
                    Feed(bytes.substr(i, j - i));
                    Feed(bytes.substr(j));
                } catch (const FrameError&) {
                    failed = true;
                }
                ASSERT_EQ(got, expected) << "cut at " << i << " and " << j;
                ASSERT_EQ(failed, malformed) << "cut at " << i << " and " << j;
                if (!malformed) {
                    ASSERT_EQ(receive.Length(), 0) << "cut at " << i << " and " << j;
                }
                ASSERT_EQ(ms.Length(), 0);
            }
        }
    }
}

// The last message of a large frame takes the frame's storage; the messages before it, a
// message just below the size that does so, and the frame behind it in the same read are
// unaffected. Each frame arrives in reads of the socket's size, the last one carrying the
// start of the next frame too.
TEST_F(FrameReaderTest, MessagesEndingAtTheEndOfTheirFrameArriveIntact) {
    const size_t kBig = FrameReader::kHandOverBytes;
    const auto data = [](size_t n, char seed) {
        std::string d(n, '\0');
        for (size_t k = 0; k < n; ++k) d[k] = static_cast<char>(seed + k * 7 % 251);
        return d;
    };
    const std::vector<std::vector<Message>> frames = {
        {Message{1, "big", 1, data(kBig - 1, 'a')}},
        {Message{1, "big", 1, data(kBig, 'b')}},
        {Message{1, "big", 1, data(kBig + 1, 'c')}},
        {Message{1, "first", 1, data(kBig * 2, 'd')}, Message{1, "second", 2, data(kBig * 3, 'e')}},
        {Message{1, "big", 1, data(kBig * 2, 'f')}, Message{1, "small", 2, "s"}},
    };
    const Message next{2, "next", 9, "after"};
    for (const uint8_t flag : {0, 1}) {
        for (const auto& messages : frames) {
            got.clear();
            const std::string bytes = Frame(1, messages, flag) + Frame(2, {next});
            for (size_t at = 0; at < bytes.size(); at += kReadSize) Feed(bytes.substr(at, kReadSize));
            std::vector<Message> expected = messages;
            expected.push_back(next);
            ASSERT_EQ(got.size(), expected.size()) << int(flag) << " " << messages.back().Data.size();
            for (size_t k = 0; k < got.size(); ++k) EXPECT_EQ(got[k], expected[k]) << int(flag) << " message " << k;
            EXPECT_EQ(receive.Length(), 0);
            EXPECT_EQ(ms.Length(), 0);
        }
    }
}

// A frame of the largest length allowed arrives whole in reads of the socket's size, plain
// or gzip. Its bytes are held once: the receive buffer (or, for gzip, the scratch buffer)
// grew straight to the frame's size, never beyond it, and its storage went on with the
// message, so neither buffer keeps it afterwards.
TEST_F(FrameReaderTest, AFrameOfTheLargestLengthAllowedIsHeldOnce) {
    const int32_t limit = FrameReader::kDefaultMaxFrameLength;
    const std::string name = "snapshot";
    std::string payload(static_cast<size_t>(limit) - (1 + 4 + 4 + 4 + 2 + name.size()), 'p');
    for (size_t k = 0; k < payload.size(); k += 4099) payload[k] = static_cast<char>(k % 127);
    const Message big{5, name, 3, payload};
    for (const uint8_t flag : {0, 1}) {
        got.clear();
        const std::string frame = Frame(5, {big}, flag);
        if (flag == 0) {
            ASSERT_EQ(frame.size(), 4u + static_cast<size_t>(limit));
        }
        // The frame as received, and for gzip its inflated body beside it.
        const auto held = static_cast<int64_t>(frame.size() + (flag == 1 ? static_cast<size_t>(limit) : 0));
        ByteBuffer::ResetPeakBytes();
        const int64_t before = ByteBuffer::LiveBytes();
        for (size_t at = 0; at < frame.size(); at += kReadSize) Feed(frame.substr(at, kReadSize));
        ASSERT_EQ(got.size(), 1u) << int(flag);
        EXPECT_TRUE(got[0] == big) << int(flag);
        EXPECT_LE(ByteBuffer::PeakBytes() - before, held + static_cast<int64_t>(kReadSize)) << int(flag);
        EXPECT_LT(receive.NativeBytes(), FrameReader::kHandOverBytes) << int(flag);
        EXPECT_LT(ms.NativeBytes(), FrameReader::kHandOverBytes) << int(flag);
    }
}

TEST(FrameWriterTest, FrameCarriesLengthRequestIdNameAndPayload) {
    ByteBuffer writer;
    writer.WriteRawBytes("left over from the last send");
    FrameWriter::Write(writer, "", "a", 0);
    std::string frame = writer.ToBytes();
    EXPECT_EQ(frame.size(), 11u);
    EXPECT_EQ(frame, Be32(7) + Be32(0) + std::string("\0\1a", 3));

    FrameWriter::Write(writer, std::string("\0p", 2), "n\xc3\xa9", -5);
    EXPECT_EQ(writer.ToBytes(), SubMessage(-5, "n\xc3\xa9", std::string("\0p", 2)));
}

TEST(FrameWriterTest, NameBeyondSixteenBitsIsRefused) {
    ByteBuffer writer;
    EXPECT_THROW(FrameWriter::Write(writer, "x", std::string(65536, 'n'), 1), ByteBufferError);
    EXPECT_EQ(writer.Length(), 0);
}

}  // namespace
}  // namespace rook
