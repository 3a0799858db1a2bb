#include "cli/serve/RequestReader.h"

#include <gtest/gtest.h>

#include "net/ByteBuffer.h"
#include "net/FrameWriter.h"
#include "testing/FrameTest.h"

namespace rook::serve {
namespace {

std::string Frame(int32_t reqId, const std::string& name, const std::string& payload) {
    ByteBuffer b;
    FrameWriter::Write(b, payload, name, reqId);
    return b.ToBytes();
}

std::vector<Request> Feed(RequestReader& reader, const std::string& bytes, size_t chunk) {
    std::vector<Request> out;
    for (size_t at = 0; at < bytes.size(); at += chunk) {
        reader.Append(std::string_view(bytes).substr(at, chunk));
        while (auto r = reader.Next()) out.push_back(*r);
    }
    return out;
}

TEST(RequestReader, RequestsComeOutWholeAndInOrderHoweverTheStreamIsCut) {
    const std::string stream = Frame(1, "demo.LoginRequest", "\x0a\x03" "bot") + Frame(2, "a", "") +
                               Frame(3, "demo.EchoRequest", std::string("\0\1", 2));
    for (size_t chunk : {stream.size(), size_t{1}, size_t{3}, size_t{7}}) {
        SCOPED_TRACE(chunk);
        RequestReader reader;
        const auto got = Feed(reader, stream, chunk);
        ASSERT_EQ(got.size(), 3u);
        EXPECT_EQ(got[0].reqId, 1);
        EXPECT_EQ(got[0].name, "demo.LoginRequest");
        EXPECT_EQ(got[0].payload, "\x0a\x03" "bot");
        EXPECT_EQ(got[1].name, "a");
        EXPECT_EQ(got[1].payload, "");
        EXPECT_EQ(got[2].payload, std::string("\0\1", 2));
    }
}

TEST(RequestReader, AFrameThatCannotBeARequestFailsTheStream) {
    using test::Be32;
    const std::string cases[] = {
        Be32(5) + std::string(5, '\0'),          // shorter than request id + name length
        Be32(-1) + "xxxx",                       // negative
        Be32(8) + Be32(1) + std::string("\x00\x05" "ab", 4),  // a name longer than the frame
        Be32(FrameReader::kDefaultMaxFrameLength + 1),
    };
    for (const std::string& bytes : cases) {
        RequestReader reader;
        reader.Append(bytes);
        EXPECT_THROW(reader.Next(), FrameError);
    }
}

}  // namespace
}  // namespace rook::serve
