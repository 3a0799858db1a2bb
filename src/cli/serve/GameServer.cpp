#include "cli/serve/GameServer.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

#include "cli/serve/DemoSession.h"
#include "cli/serve/RequestReader.h"
#include "cli/serve/ServerFrameWriter.h"
#include "net/ByteBuffer.h"
#include "net/FrameReader.h"

namespace rook::serve {
namespace {

bool SendAll(int fd, const std::string& bytes) {
    size_t at = 0;
    while (at < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
        if (n <= 0) return false;
        at += static_cast<size_t>(n);
    }
    return true;
}

int BoundPort(int fd) {
    sockaddr_storage a{};
    socklen_t n = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    if (a.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6*>(&a)->sin6_port);
    return ntohs(reinterpret_cast<sockaddr_in*>(&a)->sin_port);
}

}  // namespace

GameServer::GameServer(std::shared_ptr<const GameSchema> schema, ServeLog& log) : schema_(std::move(schema)), log_(log) {
    DemoSession::Check(*schema_);
}

int GameServer::Start(const std::string& host, int port) {
    const std::string where = host + ":" + std::to_string(port);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
    if (int e = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found); e != 0)
        throw std::runtime_error("cannot listen on " + where + ": " + ::gai_strerror(e));
    std::string problem = "no address";
    for (addrinfo* a = found; a && listen_ < 0; a = a->ai_next) {
        int fd = ::socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (fd < 0) continue;
        int one = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        if (::bind(fd, a->ai_addr, a->ai_addrlen) == 0 && ::listen(fd, 64) == 0) {
            listen_ = fd;
        } else {
            problem = std::strerror(errno);
            ::close(fd);
        }
    }
    ::freeaddrinfo(found);
    if (listen_ < 0) throw std::runtime_error("cannot listen on " + where + ": " + problem);
    acceptor_ = std::thread([this] { AcceptLoop(); });
    return BoundPort(listen_);
}

void GameServer::Stop() {
    stopping_ = true;
    if (acceptor_.joinable()) acceptor_.join();
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> g(lock_);
        // Wakes every connection thread out of its read.
        for (const auto& [id, fd] : open_) ::shutdown(fd, SHUT_RDWR);
        threads.swap(threads_);
    }
    for (auto& t : threads) t.join();
    if (listen_ >= 0) ::close(listen_);
    listen_ = -1;
}

void GameServer::AcceptLoop() {
    while (!stopping_) {
        pollfd p{listen_, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        const int fd = ::accept(listen_, nullptr, nullptr);
        if (fd < 0) continue;
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        const int64_t id = ++connections_;
        std::lock_guard<std::mutex> g(lock_);
        open_[id] = fd;
        threads_.emplace_back([this, fd, id] { Serve(fd, id); });
    }
}

void GameServer::Serve(int fd, int64_t id) {
    const std::string conn = "game: connection " + std::to_string(id);
    log_.Line(conn + " opened");
    DemoSession session(*schema_, 10000 + id);
    RequestReader reader;
    int32_t packetId = 0;
    std::string why = "closed by the client";
    char buf[8192];
    bool open = true;
    while (open && !stopping_) {
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) {
            if (stopping_) why = "closed by the server";
            break;
        }
        reader.Append(std::string_view(buf, static_cast<size_t>(n)));
        try {
            while (open) {
                auto request = reader.Next();
                if (!request) break;
                received_.Add(request->name);
                log_.Line(conn + " <- " + request->name + " #" + std::to_string(request->reqId) + " " +
                          session.Describe(request->name, request->payload));
                for (const Outgoing& frame : session.Handle(*request)) {
                    ++packetId;
                    for (const Message& m : frame.messages) {
                        sent_.Add(m.MsgName);
                        log_.Line(conn + " -> " + m.MsgName + " #" + std::to_string(m.ReqId) + " " +
                                  session.Describe(m.MsgName, m.Data) + " (packet " + std::to_string(packetId) +
                                  (frame.gzip ? ", gzip)" : ")"));
                    }
                    if (!SendAll(fd, ServerFrameWriter::Write(packetId, frame.messages, frame.gzip))) {
                        why = "send failed";
                        open = false;
                        break;
                    }
                }
            }
        } catch (const std::exception& e) {
            // FrameError, ByteBufferError, or a SchemaError of a message the demo makes.
            why = std::string("closed: ") + e.what();
            open = false;
        }
    }
    log_.Line(conn + " " + why);
    std::lock_guard<std::mutex> g(lock_);
    open_.erase(id);
    ::close(fd);
}

}  // namespace rook::serve
