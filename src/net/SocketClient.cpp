#include "net/SocketClient.h"

#include <sys/socket.h>
#include <sys/time.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "net/FrameWriter.h"
#include "net/IoThread.h"
#include "net/NetworkManager.h"
#include "net/StateObject.h"
#include "util/Log.h"

namespace rook {
namespace {

using asio::ip::tcp;

// Completions have no stack trace to give.
void LogErr(const char* step, const std::exception& e) {
    Log::Warning(std::string(step) + " Err: {0}, StackTrace: {1}", e.what(), "");
}

void SetTimeout(tcp::socket& socket, int option, int milliseconds) {
    timeval tv{milliseconds / 1000, (milliseconds % 1000) * 1000};
    if (::setsockopt(socket.native_handle(), SOL_SOCKET, option, &tv, sizeof tv) != 0) {
        throw std::system_error(errno, std::generic_category(), "setsockopt");
    }
}

// I/O thread: the state gives up its socket.
void ReleaseSocket(StateObject& state, bool wasConnected) {
    if (!state.workSocket) return;
    try {
        if (wasConnected && state.workSocket->is_open()) state.workSocket->shutdown(tcp::socket::shutdown_both);
    } catch (const std::exception& e) {
        LogErr("CloseSocket", e);
    }
    std::error_code ignored;
    state.workSocket->close(ignored);
    state.workSocket.reset();
    state.sendQueue.clear();
}

struct Shared {
    Shared() { IoThread::Context(); }  // the I/O thread must outlive this state
    // At exit: the socket goes with the I/O thread's last work, before the context does.
    ~Shared() {
        if (auto state = current.load(); state && state->MarkClosed()) {
            state->connected = false;
            asio::post(IoThread::Context(), [state] { ReleaseSocket(*state, false); });
        }
        IoThread::Stop();
        current.store(nullptr);
    }

    std::atomic<std::shared_ptr<StateObject>> current;
    std::atomic<bool> tryConnecting{false};
    std::atomic<int32_t> maxFrameLength{FrameReader::kDefaultMaxFrameLength};
    ByteBuffer writer;
};

Shared& S() {
    static Shared s;
    return s;
}

void BeginReceive(const std::shared_ptr<StateObject>& state);
void BeginSend(const std::shared_ptr<StateObject>& state);

// The messages of the read being unpacked (I/O thread). They reach the network manager's
// queue together, in their order, as AddEvent would queue them one by one: one lock a read,
// not one a message.
std::vector<Message>& Received() {
    thread_local std::vector<Message> messages;
    return messages;
}

void HandOver() {
    std::vector<Message>& messages = Received();
    if (messages.empty()) return;
    try {
        NetworkManager::mEvents.EnqueueAll(messages);
    } catch (...) {
        messages.clear();
        throw;
    }
    messages.clear();
}

void ReceiveCallback(const std::shared_ptr<StateObject>& state, std::error_code ec, std::size_t n) {
    if (state->closed || S().tryConnecting) return;
    try {
        if (ec && ec != asio::error::eof) throw std::system_error(ec);
        if (n >= 1) {
            try {
                state->reader.OnReceive(state->receiveBuffer, state->ms, std::string_view(state->byteBuffer.data(), n));
            } catch (...) {
                // Messages cut before the malformed bytes stay queued.
                HandOver();
                throw;
            }
            HandOver();
            std::fill_n(state->byteBuffer.data(), n, '\0');
            BeginReceive(state);
        } else {
            Log::Warning("ReceiveCallback failed, bytesRead = 0");
            SocketClient::CloseSocket(true);
        }
    } catch (const std::exception& e) {
        LogErr("ReceiveCallback", e);
        SocketClient::CloseSocket(true);
    }
}

void BeginReceive(const std::shared_ptr<StateObject>& state) {
    state->workSocket->async_read_some(asio::buffer(state->byteBuffer),
                                       [state](std::error_code ec, std::size_t n) { ReceiveCallback(state, ec, n); });
}

void ConnectCallback(const std::shared_ptr<StateObject>& state, std::error_code ec) {
    S().tryConnecting = false;
    if (state->closed) {
        ReleaseSocket(*state, false);
        return;
    }
    try {
        if (ec) throw std::system_error(ec);
        state->connected = true;
        BeginReceive(state);
        NetworkManager::AddConnEvent(ConnEvent::Connected);
    } catch (const std::exception& e) {
        LogErr("ConnectCallback", e);
        SocketClient::CloseSocket(true);
    }
}

void SendCallback(const std::shared_ptr<StateObject>& state, std::error_code ec) {
    if (state->closed) return;
    try {
        if (ec) throw std::system_error(ec);
        state->sendQueue.pop_front();
        if (!state->sendQueue.empty()) BeginSend(state);
    } catch (const std::exception& e) {
        LogErr("SendCallback", e);
        SocketClient::CloseSocket(true);
    }
}

// One frame at a time: async_write goes on after partial writes until the frame is written,
// and the next frame starts only then.
void BeginSend(const std::shared_ptr<StateObject>& state) {
    asio::async_write(*state->workSocket, asio::buffer(state->sendQueue.front()),
                      [state](std::error_code ec, std::size_t) { SendCallback(state, ec); });
}

}  // namespace

void SocketClient::ConnectServer(const std::string& host, int32_t port) {
    Shared& s = S();
    if (s.tryConnecting.exchange(true)) return;
    serverHost = host;
    serverPort = port;
    NetworkManager::CleanNetEvents();
    try {
        if (port < 0 || port > 65535) throw std::invalid_argument("port " + std::to_string(port) + " is out of range");
        asio::io_context& io = IoThread::Context();
        tcp::resolver resolver(io);
        auto addresses = resolver.resolve(host, std::to_string(port));
        if (addresses.empty()) throw std::runtime_error("no address for host '" + host + "'");
        tcp::endpoint endpoint = addresses.begin()->endpoint();
        if (s.current.load()) Close(false);

        tcp::socket socket(io);
        socket.open(endpoint.protocol());
        SetTimeout(socket, SO_SNDTIMEO, 4000);
        SetTimeout(socket, SO_RCVTIMEO, 4000);
        socket.set_option(tcp::no_delay(true));
        socket.set_option(asio::socket_base::linger(true, 0));
        FrameReader reader([](Message&& m) { Received().push_back(std::move(m)); }, s.maxFrameLength);
        auto state = std::make_shared<StateObject>(std::move(socket), std::move(reader));
        s.current.store(state);
        asio::post(io, [state, endpoint] {
            if (state->closed) return ConnectCallback(state, asio::error::operation_aborted);
            state->workSocket->async_connect(endpoint, [state](std::error_code ec) { ConnectCallback(state, ec); });
        });
    } catch (const std::exception& e) {
        LogErr("ConnectServer", e);
        s.tryConnecting = false;
        CloseSocket(false);
    }
}

void SocketClient::Reconnect() {
    if (S().tryConnecting) return;
    if (IsConnected()) CloseSocket(false);
    ConnectServer(serverHost, serverPort);
}

bool SocketClient::IsConnected() {
    auto state = S().current.load();
    return state && !state->closed && state->connected;
}

void SocketClient::WriteMessage(std::string_view message, std::string_view msgName, int32_t reqId) {
    Shared& s = S();
    try {
        FrameWriter::Write(s.writer, message, msgName, reqId);
    } catch (const ByteBufferError& e) {
        // A name or message that cannot be framed is the caller's mistake, not the connection's.
        LogErr("WriteMessage", e);
        return;
    }
    auto state = s.current.load();
    if (!state || !IsConnected()) {
        Log::Warning("WriteMessage failed, workSocket is disconnected!");
        CloseSocket(true);
        return;
    }
    try {
        asio::post(IoThread::Context(), [state, frame = s.writer.ToBytes()]() mutable {
            if (state->closed) return;
            state->sendQueue.push_back(std::move(frame));
            if (state->sendQueue.size() == 1) BeginSend(state);
        });
    } catch (const std::exception& e) {
        LogErr("WriteMessage", e);
        CloseSocket(true);
    }
}

void SocketClient::CloseSocket(bool dispatchEvent) {
    Shared& s = S();
    auto state = s.current.load();
    if (!state || !state->MarkClosed()) return;
    try {
        bool wasConnected = state->connected.exchange(false);
        if (IoThread::InThread()) {
            ReleaseSocket(*state, wasConnected);
        } else {
            asio::post(IoThread::Context(), [state, wasConnected] { ReleaseSocket(*state, wasConnected); });
        }
    } catch (const std::exception& e) {
        LogErr("CloseSocket", e);
    }
    if (dispatchEvent && !s.tryConnecting) NetworkManager::AddConnEvent(ConnEvent::Disconnected);
}

std::shared_ptr<StateObject> SocketClient::current() { return S().current.load(); }
bool SocketClient::tryConnecting() { return S().tryConnecting; }
ByteBuffer& SocketClient::writer() { return S().writer; }

int32_t SocketClient::maxFrameLength() { return S().maxFrameLength; }
void SocketClient::SetMaxFrameLength(int32_t bytes) { S().maxFrameLength = std::max<int32_t>(bytes, 1); }

void SocketClient::Shutdown() {
    Shared& s = S();
    CloseSocket(false);
    IoThread::Stop();
    s.tryConnecting = false;
    s.current.store(nullptr);
}

}  // namespace rook
