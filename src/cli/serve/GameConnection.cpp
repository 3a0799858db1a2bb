/*
 * Runs one client socket as a cycle of asynchronous steps: Read waits for bytes, Take turns them
 * into answers in outgoing_, and Send writes those and then starts the next Read. Since no read is
 * pending during a write, Take cannot touch outgoing_ while the socket uses it. The handlers hold
 * a shared_ptr to the connection, which keeps it alive until they have run, and the read and write
 * handlers test closed_ because Close can come in between.
 */
#include "cli/serve/GameConnection.h"

#include "cli/serve/ServerFrameWriter.h"
#include "util/Excerpt.h"

namespace rook::serve {

GameConnection::GameConnection(asio::ip::tcp::socket socket, int64_t id, const Shared& shared)
    : socket_(std::move(socket)),
      idle_(socket_.get_executor()),
      id_(id),
      shared_(shared),
      label_("game: connection " + std::to_string(id)),
      session_(shared.schema, 10000 + id) {}

// Separate from the constructor because shared_from_this needs a shared_ptr that already owns the
// object.
void GameConnection::Begin() {
    asio::error_code ec;
    socket_.set_option(asio::ip::tcp::no_delay(true), ec);
    shared_.log.Line(label_ + " opened");
    ArmIdle();
    Read();
}

void GameConnection::ArmIdle() {
    // Setting the timer again cancels a pending wait, but not one whose handler is already queued
    // without an error; the round number tells that one apart.
    const uint64_t round = ++idleRound_;
    idle_.expires_after(shared_.idleTimeout);
    idle_.async_wait([self = shared_from_this(), round](const asio::error_code& ec) {
        if (!ec && round == self->idleRound_)
            self->Close("closed: idle for " + DurationText(self->shared_.idleTimeout));
    });
}

void GameConnection::Read() {
    socket_.async_read_some(asio::buffer(chunk_), [self = shared_from_this()](const asio::error_code& ec, size_t n) {
        if (self->closed_) return;
        if (ec) return self->Close("closed by the client");
        self->ArmIdle();
        self->Take(n);
    });
}

void GameConnection::Take(size_t n) {
    reader_.Append(std::string_view(chunk_.data(), n));
    try {
        while (auto request = reader_.Next()) {
            shared_.received.Add(request->name);
            shared_.log.Line(label_ + " <- " + Excerpt(request->name) + " #" + std::to_string(request->reqId) + " " +
                             Excerpt(session_.Describe(request->name, request->payload)));
            for (const Outgoing& frame : session_.Handle(*request)) {
                ++packetId_;
                for (const Message& m : frame.messages) {
                    shared_.sent.Add(m.MsgName);
                    shared_.log.Line(label_ + " -> " + m.MsgName + " #" + std::to_string(m.ReqId) + " " +
                                     Excerpt(session_.Describe(m.MsgName, m.Data)) + " (packet " +
                                     std::to_string(packetId_) + (frame.gzip ? ", gzip)" : ")"));
                }
                outgoing_ += ServerFrameWriter::Write(packetId_, frame.messages, frame.gzip);
            }
        }
    } catch (const std::exception& e) {
        // FrameError, ByteBufferError, or a SchemaError of a message the demo makes.
        broken_ = "closed: " + Excerpt(e.what());
    }
    // Reached after a break too, so the answers to the requests before it go out first, and Send
    // closes once outgoing_ is empty.
    Send();
}

void GameConnection::Send() {
    if (outgoing_.empty()) {
        if (!broken_.empty()) return Close(broken_);
        return Read();
    }
    asio::async_write(socket_, asio::buffer(outgoing_), [self = shared_from_this()](const asio::error_code& ec, size_t) {
        if (self->closed_) return;
        if (ec) return self->Close("send failed");
        self->outgoing_.clear();
        self->Send();
    });
}

void GameConnection::Close(const std::string& why) {
    if (closed_) return;
    closed_ = true;
    ++idleRound_;
    idle_.cancel();
    asio::error_code ec;
    socket_.shutdown(asio::socket_base::shutdown_both, ec);
    socket_.close(ec);
    shared_.log.Line(label_ + " " + why);
    // Comes last, as it drops the server's reference; the one held by the caller keeps this object
    // alive until Close returns.
    shared_.closed(id_);
}

}  // namespace rook::serve
