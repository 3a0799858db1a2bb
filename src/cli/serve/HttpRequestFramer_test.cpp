/*
 * Drives the framer with literal requests and checks where it ends each one, or with which status
 * and reason it refuses it. The table tests go through one helper, which hands the framer ever
 * longer prefixes of the same bytes, so a case runs both at once and in small pieces and must come
 * out the same. Two tests stand apart: one sets its own caps to reach the limit on chunk framing,
 * and one calls the framer directly to follow its state through an expected body and a reset.
 */
#include "cli/serve/HttpRequestFramer.h"

#include <gtest/gtest.h>

namespace rook::serve {
namespace {

using Step = HttpRequestFramer::Step;

// Feeds `bytes` as a connection delivers them, `piece` bytes at a time, until the framer
// decides; what it decided, and on what.
struct Outcome {
    // Stays NeedMore when all the bytes were fed without a decision, which both table tests then
    // report as a failure.
    Step step = Step::NeedMore;
    size_t length = 0;
    int status = 0;
    std::string reason;
};

// The default caps are small so that the cases stay short: 128 bytes of head and 16 of body, which
// puts the limit on a whole request at 128 + 2 × 16 + 4096 = 4256 bytes. `piece` must be at least
// 1 for non-empty bytes, or the loop would not advance.
Outcome Frame(const std::string& bytes, size_t piece, size_t maxHead = 128, size_t maxBody = 16) {
    HttpRequestFramer framer(maxHead, maxBody);
    Outcome o;
    // The loop's end is the break below, so the last, shorter piece is fed too: 10 bytes in pieces
    // of 7 give prefixes of 7 and 10.
    for (size_t have = std::min(piece, bytes.size());; have = std::min(have + piece, bytes.size())) {
        // Each view starts at the first byte again, as Feed requires; only its end moves.
        o.step = framer.Feed(std::string_view(bytes).substr(0, have));
        if (o.step != Step::NeedMore || have == bytes.size()) break;
    }
    if (o.step == Step::Complete) o.length = framer.length();
    if (o.step == Step::Refused) {
        o.status = framer.status();
        o.reason = framer.reason();
    }
    return o;
}

TEST(HttpRequestFramer, ARequestEndsWhereItsFramingSaysHoweverItArrives) {
    struct Case {
        const char* name;
        std::string request;
        std::string after;  // the next request's first bytes, already there
    };
    // These sit on the edges of what is accepted: names and "Chunked" in either case, spaces
    // around a length, a body of exactly 16 bytes, a chunk size in hexadecimal (A is 10) with an
    // extension, and a header line without a colon, which the framer lets pass.
    const Case cases[] = {
        {"no body", "GET /a HTTP/1.1\r\nHost: x\r\n\r\n", "GET /b"},
        {"a length", "POST /a HTTP/1.1\r\ncontent-length:  5 \r\n\r\n12345", "POST"},
        {"a length of 0", "POST /a HTTP/1.1\r\nContent-Length: 0\r\n\r\n", "x"},
        {"the whole body cap", "POST /a HTTP/1.1\r\nContent-Length: 16\r\n\r\n" + std::string(16, 'b'), ""},
        {"chunks", "POST / HTTP/1.1\r\nTransfer-Encoding: Chunked\r\n\r\n3\r\nabc\r\nA;x=y\r\n0123456789\r\n0\r\n\r\n",
         "GET"},
        {"chunks and trailers", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n1\r\na\r\n0\r\nX-T: 1\r\n\r\n", "G"},
        {"a header line that is no header", "GET / HTTP/1.1\r\nnonsense\r\n\r\n", ""},
    };
    for (const Case& c : cases) {
        // The first size delivers the next request's bytes in the same call, the others cut
        // through line ends, chunk sizes and data.
        for (size_t piece : {c.request.size() + c.after.size(), size_t{1}, size_t{7}}) {
            SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
            const Outcome o = Frame(c.request + c.after, piece);
            ASSERT_EQ(o.step, Step::Complete) << o.reason;
            // The bytes in `after` must not be counted.
            EXPECT_EQ(o.length, c.request.size());
        }
    }
}

TEST(HttpRequestFramer, WhatPassesACapOrCannotBeFramedIsRefusedAsSoonAsItShows) {
    struct Case {
        const char* name;
        std::string bytes;  // refused on these, whatever would follow
        int status;
        const char* reason;
    };
    // The sizes pass their caps by little: the whole head is 16 + 3 + 108 + 4 = 131 bytes against
    // 128, and the chunks announce 8 + 9 = 17 bytes against 16, refused before the second chunk's
    // data. The numbers too long for 64 bits must be refused as too large, not wrap round to a
    // small size.
    const Case cases[] = {
        {"a head without its end past the cap", "GET / HTTP/1.1\r\nX: " + std::string(120, 'h'), 431,
         "the request head is over 128 bytes"},
        {"a whole head past the cap", "GET / HTTP/1.1\r\nX: " + std::string(108, 'h') + "\r\n\r\n", 431,
         "the request head is over 128 bytes"},
        {"a length past the cap", "POST / HTTP/1.1\r\nContent-Length: 17\r\n\r\n", 413,
         "a body of 17 bytes is over the limit of 16 bytes"},
        {"a length past every number", "POST / HTTP/1.1\r\nContent-Length: 99999999999999999999999\r\n\r\n", 413,
         "a body of 99999999999999999999999 bytes is over the limit of 16 bytes"},
        {"a length that is no number", "POST / HTTP/1.1\r\nContent-Length: 12abc\r\n\r\n", 400,
         "Content-Length \"12abc\" is not a number"},
        {"a negative length", "POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", 400, "Content-Length \"-1\" is not a number"},
        {"two lengths", "POST / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 1\r\n\r\n", 400,
         "Content-Length is given twice"},
        {"a length and chunks", "POST / HTTP/1.1\r\nContent-Length: 1\r\nTransfer-Encoding: chunked\r\n\r\n", 400,
         "both Content-Length and Transfer-Encoding are given"},
        {"two codings", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n", 400,
         "Transfer-Encoding is given twice"},
        {"a coding list", "POST / HTTP/1.1\r\nTransfer-Encoding: gzip, chunked\r\n\r\n", 501,
         "Transfer-Encoding \"gzip, chunked\" is not supported"},
        {"chunks past the cap", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n8\r\n12345678\r\n9\r\n", 413,
         "the body is over the limit of 16 bytes"},
        {"a chunk size past every number", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nffffffffffffffffffffff\r\n",
         413, "the body is over the limit of 16 bytes"},
        {"a chunk size that is no number", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nxyz\r\n", 400,
         "a chunk size is not a hexadecimal number"},
        {"a chunk longer than it said", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nabc\r\n", 400,
         "a chunk does not end with CRLF"},
        {"a chunk size line without end", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n1;" + std::string(1100, 'e'),
         400, "a chunk size line is over 1024 bytes"},
        {"trailers past the cap", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\nX: " + std::string(130, 't'),
         431, "the request trailers are over 128 bytes"},
    };
    for (const Case& c : cases) {
        // A byte at a time the refusal may come earlier than with everything at once, but its
        // status and text must be the same.
        for (size_t piece : {c.bytes.size(), size_t{1}}) {
            SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
            const Outcome o = Frame(c.bytes, piece);
            ASSERT_EQ(o.step, Step::Refused);
            EXPECT_EQ(o.status, c.status);
            EXPECT_EQ(o.reason, c.reason);
        }
    }
}

TEST(HttpRequestFramer, ChunkFramingCannotMakeARequestHugeUnderTheBodyCap) {
    // One-byte chunks with long extensions: 16 bytes of body, kilobytes of framing.
    std::string request = "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n";
    // Each chunk takes 2 + 1000 + 2 + 3 = 1007 bytes, and its size line stays under the 1024-byte
    // limit, so neither that limit nor the body cap is what refuses it.
    for (int i = 0; i < 16; ++i) request += "1;" + std::string(1000, 'e') + "\r\nz\r\n";
    // With these caps the whole request may have 64 + 2 × 16 + 4096 = 4192 bytes; the sixteen
    // chunks alone come to 16112.
    const Outcome o = Frame(request, request.size(), 64, 16);
    ASSERT_EQ(o.step, Step::Refused);
    EXPECT_EQ(o.status, 413);
    EXPECT_EQ(o.reason, "the request is over 4192 bytes with its chunk framing");
}

TEST(HttpRequestFramer, AnExpectedBodyIsAwaitedUntilItComesAndTheFramerStartsAfreshForTheNext) {
    const std::string head = "POST /a HTTP/1.1\r\nHost: x\r\nExpect: 100-Continue\r\nContent-Length: 3\r\n\r\n";
    HttpRequestFramer framer(256, 16);
    // The cut falls inside the Host line, after its first two letters.
    EXPECT_EQ(framer.Feed(head.substr(0, 20)), Step::NeedMore);
    EXPECT_FALSE(framer.headComplete());
    EXPECT_EQ(framer.Feed(head), Step::NeedMore);
    EXPECT_TRUE(framer.headComplete());
    EXPECT_TRUE(framer.awaitsContinue());
    EXPECT_EQ(framer.method(), "POST");
    EXPECT_EQ(framer.target(), "/a");
    // The range takes in the line's own CRLF, so cutting it out leaves the other header lines
    // intact.
    EXPECT_EQ(head.substr(framer.expectBegin(), framer.expectEnd() - framer.expectBegin()), "Expect: 100-Continue\r\n");
    // Three bytes end the body; "GET" already belongs to the next request.
    EXPECT_EQ(framer.Feed(head + "abcGET"), Step::Complete);
    EXPECT_FALSE(framer.awaitsContinue());
    EXPECT_EQ(framer.length(), head.size() + 3);

    framer.Reset();
    EXPECT_FALSE(framer.headComplete());
    // After Reset the offsets count from 0 again, so the view begins at the new request.
    EXPECT_EQ(framer.Feed("GET /b HTTP/1.1\r\n\r\n"), Step::Complete);
    EXPECT_EQ(framer.target(), "/b");
    EXPECT_EQ(framer.expectEnd(), 0u);
    EXPECT_FALSE(framer.awaitsContinue());
}

}  // namespace
}  // namespace rook::serve
