/*
 * Finds where one HTTP/1.1 request ends in a growing buffer, and refuses it as soon as it breaks a
 * limit or its framing is malformed. Feed() runs a state machine from the head to either a body of
 * known length or a series of chunks with trailers, then to done. The position and counters
 * survive between calls, so the caller passes the same buffer again from the request's first byte,
 * with more bytes appended. Nothing is decoded or removed: the chunk framing stays in the buffer
 * for the library to parse. Reset() must come before the next request.
 */
#include "cli/serve/HttpRequestFramer.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "util/Excerpt.h"

namespace rook::serve {
namespace {

// Counts the size digits and any extension after them, without the CRLF.
constexpr size_t kMaxChunkLine = 1024;

bool SameLetters(std::string_view a, std::string_view b) {
    // The casts matter: std::tolower is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Digits only; a number past `cap` comes back as cap + 1: too large is all that matters.
std::optional<uint64_t> Decimal(std::string_view s, uint64_t cap) {
    // An empty Content-Length is therefore refused as not a number, not read as 0.
    if (s.empty()) return std::nullopt;
    uint64_t n = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        // Stops growing once past the cap, so long input cannot overflow, while later characters
        // are still checked. With a cap of 65536, "99999999" stops at 99999 and comes back as
        // 65537.
        if (n <= cap) n = n * 10 + static_cast<uint64_t>(c - '0');
    }
    return std::min(n, cap + 1);
}

std::string Bytes(uint64_t n) { return std::to_string(n) + " bytes"; }

}  // namespace

// Replaces the whole object, so nothing of the last request but the two limits carries over.
void HttpRequestFramer::Reset() { *this = HttpRequestFramer(maxHead_, maxBody_); }

HttpRequestFramer::Step HttpRequestFramer::Refuse(int status, std::string reason) {
    // Final until Reset(): each later Feed() returns Refused again, whatever the bytes.
    state_ = State::Refused;
    status_ = status;
    reason_ = std::move(reason);
    return Step::Refused;
}

HttpRequestFramer::Step HttpRequestFramer::Feed(std::string_view bytes) {
    for (;;) {
        // Bounds the framing as well as the data: many one-byte chunks stay under the body cap
        // while their size lines pile up in the buffer.
        if (state_ != State::Head && state_ != State::Refused && at_ > MaxRequest())
            return Refuse(413, "the request is over " + Bytes(MaxRequest()) + " with its chunk framing");
        switch (state_) {
            case State::Head: {
                const Step s = ReadHead(bytes);
                // The readers return NeedMore even when they finish their part; a changed state is
                // what tells the loop to go on with the bytes already here.
                if (state_ == State::Head || s == Step::Refused) return s;
                break;
            }
            case State::Body: {
                // May exceed the body when the client has sent its next request early; at_ moves
                // only past this body.
                const uint64_t have = bytes.size() - at_;
                if (have < bodyLeft_) return Step::NeedMore;
                at_ += static_cast<size_t>(bodyLeft_);
                bodyLeft_ = 0;
                state_ = State::Done;
                break;
            }
            case State::ChunkSize: {
                const Step s = ReadChunkSize(bytes);
                if (state_ == State::ChunkSize || s == Step::Refused) return s;
                break;
            }
            case State::ChunkData: {
                // Waits for the CRLF after the data too, so the check below never sees half of it.
                if (bytes.size() - at_ < bodyLeft_ + 2) return Step::NeedMore;
                at_ += static_cast<size_t>(bodyLeft_);
                if (bytes.substr(at_, 2) != "\r\n") return Refuse(400, "a chunk does not end with CRLF");
                at_ += 2;
                bodyLeft_ = 0;
                state_ = State::ChunkSize;
                break;
            }
            case State::Trailer: {
                const Step s = ReadTrailer(bytes);
                if (state_ == State::Trailer || s == Step::Refused) return s;
                break;
            }
            case State::Done: return Step::Complete;
            case State::Refused: return Step::Refused;
        }
    }
}

HttpRequestFramer::Step HttpRequestFramer::ReadHead(std::string_view bytes) {
    // Resumes where the last search left off, so a head that arrives in small pieces is not
    // scanned from the start each time.
    const size_t end = bytes.find("\r\n\r\n", scanned_);
    if (end == std::string_view::npos) {
        if (bytes.size() > maxHead_) return Refuse(431, "the request head is over " + Bytes(maxHead_));
        // If 100 bytes end in "\r\n\r", the next search starts at 97 and finds the blank line once
        // its last byte arrives.
        scanned_ = bytes.size() < 3 ? 0 : bytes.size() - 3;  // the blank line may be cut
        return Step::NeedMore;
    }
    // The limit includes the blank line, and applies even when the whole head came in one read.
    if (end + 4 > maxHead_) return Refuse(431, "the request head is over " + Bytes(maxHead_));
    const std::string_view head = bytes.substr(0, end + 2);  // each line with its CRLF
    size_t lineEnd = head.find("\r\n");
    const std::string_view requestLine = head.substr(0, lineEnd);
    const size_t sp1 = requestLine.find(' ');
    // Without a space the whole line becomes the method and the target stays empty. "POST /x
    // HTTP/1.1" gives "POST" and "/x".
    method_ = std::string(requestLine.substr(0, sp1));
    if (sp1 != std::string_view::npos) {
        const std::string_view rest = requestLine.substr(sp1 + 1);
        target_ = std::string(rest.substr(0, rest.find(' ')));
    }
    int lengths = 0;
    uint64_t length = 0;
    std::string_view lengthText;
    std::optional<std::string> coding;
    // Each line in `head` still has its CRLF, so the search inside the loop always finds an end.
    for (size_t from = lineEnd + 2; from < head.size(); from = lineEnd + 2) {
        lineEnd = head.find("\r\n", from);
        const std::string_view line = head.substr(from, lineEnd - from);
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;  // not a header: the library answers it
        const std::string_view name = line.substr(0, colon);
        const std::string_view value = Trim(line.substr(colon + 1));
        if (SameLetters(name, "Content-Length")) {
            ++lengths;
            const auto n = Decimal(value, maxBody_);
            if (!n) return Refuse(400, "Content-Length \"" + Excerpt(value, 64) + "\" is not a number");
            length = *n;
            // Kept for the refusal message, since `length` is cut to just over the limit.
            lengthText = value;
        } else if (SameLetters(name, "Transfer-Encoding")) {
            if (coding) return Refuse(400, "Transfer-Encoding is given twice");
            coding = std::string(value);
        } else if (SameLetters(name, "Expect") && SameLetters(value, "100-continue")) {
            expectContinue_ = true;
            // Offsets from the request's first byte, covering the line and its CRLF, so that the
            // connection can cut the header out before handing the request on.
            expectBegin_ = from;
            expectEnd_ = lineEnd + 2;
        }
    }
    at_ = end + 4;
    headDone_ = true;
    // Two equal values are refused as well: the lines are counted, not compared.
    if (lengths > 1) return Refuse(400, "Content-Length is given twice");
    if (coding) {
        // The two could disagree on where the request ends, and so on where the next one begins.
        if (lengths) return Refuse(400, "both Content-Length and Transfer-Encoding are given");
        if (!SameLetters(*coding, "chunked"))
            return Refuse(501, "Transfer-Encoding \"" + Excerpt(*coding, 64) + "\" is not supported");
        state_ = State::ChunkSize;
        return Step::NeedMore;
    }
    if (length > maxBody_)
        return Refuse(413, "a body of " + Excerpt(lengthText, 32) + " bytes is over the limit of " + Bytes(maxBody_));
    bodyLeft_ = length;
    // A request with no Content-Length also has length 0 and is done at the blank line; Feed()
    // then reports it complete.
    state_ = length ? State::Body : State::Done;
    return Step::NeedMore;
}

HttpRequestFramer::Step HttpRequestFramer::ReadChunkSize(std::string_view bytes) {
    const size_t end = bytes.find("\r\n", at_);
    // An unfinished line is measured by what has arrived, so one that never ends is refused rather
    // than buffered on.
    if ((end == std::string_view::npos ? bytes.size() : end) - at_ > kMaxChunkLine)
        return Refuse(400, "a chunk size line is over " + Bytes(kMaxChunkLine));
    if (end == std::string_view::npos) return Step::NeedMore;
    const std::string_view line = bytes.substr(at_, end - at_);
    uint64_t size = 0;
    size_t digits = 0;
    for (; digits < line.size() && std::isxdigit(static_cast<unsigned char>(line[digits])); ++digits) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(line[digits])));
        // "1A" gives 1 * 16 + 10 = 26. As in Decimal(), growth stops past the limit, so extra
        // digits cannot wrap round to a small size.
        if (size <= maxBody_) size = size * 16 + static_cast<uint64_t>(c <= '9' ? c - '0' : c - 'a' + 10);
    }
    const std::string_view after = line.substr(digits);
    // Needs at least one digit, then the line's end, an extension or a blank: "1A;x" passes, "1Ag"
    // does not.
    if (digits == 0 || !(after.empty() || after.front() == ';' || after.front() == ' ' || after.front() == '\t'))
        return Refuse(400, "a chunk size is not a hexadecimal number");
    // bodyBytes_ never exceeds maxBody_, so the subtraction cannot wrap. With 65000 of 65536 bytes
    // announced, 536 are left and a chunk of 600 is refused.
    if (size > maxBody_ - bodyBytes_) return Refuse(413, "the body is over the limit of " + Bytes(maxBody_));
    bodyBytes_ += size;
    bodyLeft_ = size;
    at_ = end + 2;
    // A chunk of size 0 ends the data; it has no data or CRLF of its own, and the trailers follow
    // directly.
    state_ = size ? State::ChunkData : State::Trailer;
    return Step::NeedMore;
}

HttpRequestFramer::Step HttpRequestFramer::ReadTrailer(std::string_view bytes) {
    // Trailer lines, then the blank line that ends the request.
    for (;;) {
        const size_t end = bytes.find("\r\n", at_);
        const size_t lineBytes = (end == std::string_view::npos ? bytes.size() : end + 2) - at_;
        // The head limit applies to all trailer lines together, including the part of a line that
        // has arrived so far.
        if (trailerBytes_ + lineBytes > maxHead_) return Refuse(431, "the request trailers are over " + Bytes(maxHead_));
        if (end == std::string_view::npos) return Step::NeedMore;
        // Only a finished line is added; an unfinished one is measured again from at_ on the next
        // call and would count twice.
        trailerBytes_ += lineBytes;
        at_ = end + 2;
        // Two bytes are the CRLF alone, the blank line. Without trailers it comes right after the
        // last chunk's size line.
        if (lineBytes == 2) {
            state_ = State::Done;
            return Step::NeedMore;
        }
    }
}

}  // namespace rook::serve
