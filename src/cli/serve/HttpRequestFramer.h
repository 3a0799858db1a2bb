#pragma once
// Where one HTTP/1.1 request ends in a connection's bytes, found before any of it is handed to
// the HTTP library: the head ends at its blank line, the body after Content-Length bytes or at
// the last chunk and its trailers. It refuses, as soon as the bytes show it: a head over its
// cap (431), a body over its cap (413: on Content-Length alone, before a byte of the body;
// chunked, as soon as the chunks pass it), framing it cannot read without guessing (400: two
// lengths, a length and chunks, a bad chunk) and a transfer coding other than chunked (501).
// Chunk framing counts too: the whole request may not pass head cap + 2 × body cap + 4 KiB.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace rook::serve {

class HttpRequestFramer {
public:
    enum class Step { NeedMore, Complete, Refused };

    HttpRequestFramer(size_t maxHeadBytes, size_t maxBodyBytes) : maxHead_(maxHeadBytes), maxBody_(maxBodyBytes) {}

    // `bytes`: the connection's bytes from the request's first byte on, longer at each call with
    // the start unchanged (bytes after the request may follow). Goes on where the last call
    // stopped.
    Step Feed(std::string_view bytes);
    // For the next request, whose bytes start after length().
    void Reset();

    bool headComplete() const { return headDone_; }
    // From the request line, for the log ("" until the head is complete).
    const std::string& method() const { return method_; }
    const std::string& target() const { return target_; }
    // The head asked for "100 Continue" and the body is still to come.
    bool awaitsContinue() const { return expectContinue_ && state_ != State::Done && state_ != State::Refused; }
    // Where the head's Expect line is, [begin, end) (both 0 without one).
    size_t expectBegin() const { return expectBegin_; }
    size_t expectEnd() const { return expectEnd_; }
    // Complete: the request's length in bytes.
    size_t length() const { return at_; }
    // Refused: the status and a one-line reason.
    int status() const { return status_; }
    const std::string& reason() const { return reason_; }

private:
    enum class State { Head, Body, ChunkSize, ChunkData, Trailer, Done, Refused };

    Step Refuse(int status, std::string reason);
    Step ReadHead(std::string_view bytes);
    Step ReadChunkSize(std::string_view bytes);
    Step ReadTrailer(std::string_view bytes);
    size_t MaxRequest() const { return maxHead_ + 2 * maxBody_ + 4096; }

    size_t maxHead_;
    size_t maxBody_;
    State state_ = State::Head;
    size_t at_ = 0;             // bytes of the request read so far
    size_t scanned_ = 0;        // where the search for the head's end goes on
    uint64_t bodyLeft_ = 0;     // Body: bytes to come; ChunkData: bytes of the chunk to come
    uint64_t bodyBytes_ = 0;    // chunked: data so far
    size_t trailerBytes_ = 0;
    bool headDone_ = false;
    bool expectContinue_ = false;
    size_t expectBegin_ = 0;
    size_t expectEnd_ = 0;
    std::string method_;
    std::string target_;
    int status_ = 0;
    std::string reason_;
};

}  // namespace rook::serve
