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
        return FrameReader([this](int32_t p, std::string n, int32_t r, std::string d) {
            got.push_back(Message{p, std::move(n), r, std::move(d)});
        }, limit);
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
