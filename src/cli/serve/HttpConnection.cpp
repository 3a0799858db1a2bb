#include "cli/serve/HttpConnection.h"

#include "cli/serve/HttpExchangeStream.h"
#include "cli/serve/HttpFront.h"
#include "cli/serve/ServeLog.h"
#include "cli/serve/TcpListener.h"
#include "util/Excerpt.h"

namespace rook::serve {
namespace {

// How long a refused client may go on sending before the connection ends.
constexpr std::chrono::milliseconds kLinger{2000};

const char* StatusText(int status) {
    switch (status) {
        case 400: return "Bad Request";
        case 408: return "Request Timeout";
        case 413: return "Payload Too Large";
        case 431: return "Request Header Fields Too Large";
        case 501: return "Not Implemented";
        default: return "Service Unavailable";
    }
}

}  // namespace

HttpConnection::HttpConnection(HttpFront& front, asio::ip::tcp::socket socket)
    : front_(front),
      socket_(std::move(socket)),
      timer_(front.loop()),
      peer_(TcpListener::Peer(socket_)),
      framer_(front.limits().maxHeadBytes, front.limits().maxBodyBytes) {
    asio::error_code ec;
    // What the loop writes itself is small and never waits for a slow client.
    socket_.non_blocking(true, ec);
    // The library writes an answer's head and body apart; with Nagle's algorithm the body
    // would wait for the client's delayed acknowledgement of the head (some 40 ms).
    socket_.set_option(asio::ip::tcp::no_delay(true), ec);
}

void HttpConnection::Begin() { Await(); }

void HttpConnection::Await() {
    waitingSince_ = Clock::now();
    inRequest_ = false;
    continued_ = false;
    framer_.Reset();
    if (!buffer_.empty()) return Examine();  // the client sent its next request already
    Arm(front_.limits().idleTimeout);
    Read();
}

void HttpConnection::Read() {
    if (reading_) return;
    reading_ = true;
    socket_.async_read_some(asio::buffer(chunk_), [self = shared_from_this()](const asio::error_code& ec, size_t n) {
        self->reading_ = false;
        if (self->closed_) return;
        if (ec) return self->Close();
        if (self->lingering_) return self->Read();  // taken in and dropped
        self->buffer_.append(self->chunk_.data(), n);
        self->Examine();
    });
}

void HttpConnection::Examine() {
    if (!inRequest_) {
        inRequest_ = true;
        Arm(front_.limits().readTimeout);
    }
    switch (framer_.Feed(buffer_)) {
        case HttpRequestFramer::Step::Complete: return Hand();
        case HttpRequestFramer::Step::Refused: return Refuse(framer_.status(), framer_.reason());
        case HttpRequestFramer::Step::NeedMore: break;
    }
    if (framer_.awaitsContinue() && !continued_) {
        continued_ = true;
        static const std::string kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
        asio::error_code ec;
        if (socket_.write_some(asio::buffer(kContinue), ec) != kContinue.size()) return Close();
    }
    Read();
}

void HttpConnection::Arm(std::chrono::milliseconds after) {
    const uint64_t round = ++timerRound_;
    timer_.expires_after(after);
    timer_.async_wait([self = shared_from_this(), round](const asio::error_code& ec) {
        if (!ec && round == self->timerRound_ && !self->closed_ && !self->answering_) self->Expired();
    });
}

void HttpConnection::Expired() {
    if (lingering_ || !inRequest_) return Close();
    Refuse(408, "the request did not arrive whole within " + DurationText(front_.limits().readTimeout));
}

std::string HttpConnection::What() const {
    if (!framer_.headComplete()) return "a request";
    return Excerpt(framer_.method() + " " + framer_.target(), 256);
}

void HttpConnection::Refuse(int status, const std::string& reason) {
    front_.Refused(std::to_string(status) + " " + What() + " from " + peer_ + ": " + reason);
    const std::string body = reason + "\n";
    const std::string answer = "HTTP/1.1 " + std::to_string(status) + " " + StatusText(status) +
                               "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
                               "\r\nConnection: close\r\n\r\n" + body;
    asio::error_code ec;
    socket_.write_some(asio::buffer(answer), ec);
    socket_.shutdown(asio::socket_base::shutdown_send, ec);
    buffer_.clear();
    lingering_ = true;
    waitingSince_ = Clock::time_point::min();  // the first to go when room is needed
    Arm(std::min(kLinger, front_.limits().readTimeout));
    Read();
}

void HttpConnection::Hand() {
    ++timerRound_;
    timer_.cancel();
    answering_ = true;
    std::string request = buffer_.substr(0, framer_.length());
    buffer_.erase(0, framer_.length());
    // The 100 Continue is this side's to send (it was, while the body was to come); the
    // library would send another after the body.
    if (framer_.expectEnd() > 0) request.erase(framer_.expectBegin(), framer_.expectEnd() - framer_.expectBegin());
    asio::post(front_.workers(), [self = shared_from_this(), request = std::move(request)] { self->Answer(request); });
}

void HttpConnection::Answer(const std::string& request) {
    HttpExchangeStream stream(socket_.native_handle(), request, front_.limits().writeTimeout, front_.stopping());
    // The last answer a connection may give says so (the library adds "Connection: close").
    const bool last = front_.stopping() || ++answered_ >= front_.limits().maxRequestsPerConnection;
    bool closed = false;
    bool written = false;
    try {
        written = front_.router().Answer(stream, last, closed);
    } catch (const std::exception&) {
        written = false;  // the library answers a handler's exception itself; anything else ends the connection
    }
    const bool keep = written && !last && !closed && !stream.failed();
    asio::post(front_.loop(), [self = shared_from_this(), keep] { self->Back(keep); });
}

void HttpConnection::Back(bool keep) {
    answering_ = false;
    if (!keep || front_.stopping()) return Close();
    Await();
}

void HttpConnection::Stop() {
    if (!answering_) Close();
}

void HttpConnection::Close() {
    if (closed_ || answering_) return;
    closed_ = true;
    ++timerRound_;
    timer_.cancel();
    asio::error_code ec;
    socket_.close(ec);
    front_.Closed(shared_from_this());
}

}  // namespace rook::serve
