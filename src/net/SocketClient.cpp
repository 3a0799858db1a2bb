#include "net/SocketClient.h"

#include <sys/socket.h>
#include <sys/time.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <stdexcept>
#include <system_error>
#include <vector>
#include <utility>

#include "net/FrameWriter.h"
#include "net/IoThread.h"
#include "net/NetworkManager.h"
#include "net/StateObject.h"
#include "platform/engine/time/IoActivity.h"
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
    // What the frame loop waits for on a fast clock: a connect under way, and the answers
    // to what was sent, each one IoActivity operation from WriteMessage until its answer
    // (I/O thread: the request ids sent and not answered yet; see Answered).
    engine::IoActivity::Flag connectInFlight;
    std::multiset<int32_t> awaited;
    std::atomic<int32_t> maxFrameLength{FrameReader::kDefaultMaxFrameLength};
    ByteBuffer writer;
};

Shared& S() {
    static Shared s;
    return s;
}

void BeginReceive(const std::shared_ptr<StateObject>& state);
void BeginSend(const std::shared_ptr<StateObject>& state);

// The frame loop may stop holding time only once what the connect led to is queued, or the
// frames between would run unheld while this thread waits to be scheduled.
struct EndConnecting {
    EndConnecting() { S().tryConnecting = false; }
    ~EndConnecting() { S().connectInFlight.Set(false); }
};

// A request that is never answered must not hold the books for ever.
constexpr size_t kMaxAwaited = 1024;

// One awaited answer, from the send on the main thread until the I/O thread books it; a send
// that never reaches the I/O thread (the connection closed, the thread stopped) ends it here.
class AnswerTicket {
public:
    AnswerTicket() { engine::IoActivity::Begin(); }
    AnswerTicket(AnswerTicket&& other) noexcept : live_(std::exchange(other.live_, false)) {}
    AnswerTicket(const AnswerTicket&) = delete;
    AnswerTicket& operator=(const AnswerTicket&) = delete;
    ~AnswerTicket() {
        if (live_) engine::IoActivity::End();
    }
    // The books hold the operation from here on.
    void Release() { live_ = false; }

private:
    bool live_ = true;
};

void EndAnswer(std::multiset<int32_t>::iterator it) {
    S().awaited.erase(it);
    engine::IoActivity::End();
}

// I/O thread, as a frame leaves: its answer is awaited.
void Awaiting(int32_t reqId, AnswerTicket& ticket) {
    Shared& s = S();
    s.awaited.insert(reqId);
    ticket.Release();
    if (s.awaited.size() > kMaxAwaited) EndAnswer(s.awaited.begin());
}

// I/O thread: a message with request id `reqId` answers the request of that id, or else one
// sent with id 0 (which any message answers); a push (id 0) answers no numbered request.
void Answered(int32_t reqId) {
    Shared& s = S();
    auto it = s.awaited.find(reqId);
    if (it == s.awaited.end()) it = s.awaited.find(0);
    if (it != s.awaited.end()) EndAnswer(it);
}

// I/O thread (or none left): a closed connection answers nothing more.
void ForgetAnswers() {
    Shared& s = S();
    while (!s.awaited.empty()) EndAnswer(s.awaited.begin());
}

// The messages of the read being unpacked (I/O thread). They reach the network manager's
// queue together, in their order, as AddEvent would queue them one by one: one lock a read,
// not one a message.
std::vector<Message>& Received() {
    thread_local std::vector<Message> messages;
    return messages;
}

// I/O thread: the read's messages are queued, then the answers they carry are booked and the
// main thread is woken. Booked only once queued, or the frame loop could stop holding time
// while a message it waits for is not yet where it looks.
void HandOver() {
    std::vector<Message>& messages = Received();
    if (messages.empty()) return;
    thread_local std::vector<int32_t> answered;
    answered.clear();
    for (const Message& m : messages) answered.push_back(m.ReqId);
    try {
        NetworkManager::mEvents.EnqueueAll(messages);
    } catch (...) {
        messages.clear();
        throw;
    }
    messages.clear();
    for (int32_t reqId : answered) Answered(reqId);
    engine::IoActivity::Wake();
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
    const EndConnecting ended;
    if (state->closed) {
        ReleaseSocket(*state, false);
        return;
    }
    try {
        if (ec) throw std::system_error(ec);
        state->connected = true;
        BeginReceive(state);
        NetworkManager::AddConnEvent(ConnEvent::Connected);
        engine::IoActivity::Wake();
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
    s.connectInFlight.Set(true);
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
        const EndConnecting ended;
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
    // Begun at once, so the frame loop holds time from this frame on; the I/O thread keeps
    // the books from there.
    AnswerTicket ticket;
    try {
        asio::post(IoThread::Context(), [state, reqId, ticket = std::move(ticket), frame = s.writer.ToBytes()]() mutable {
            if (state->closed) return;
            Awaiting(reqId, ticket);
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
    const bool here = IoThread::InThread();
    try {
        bool wasConnected = state->connected.exchange(false);
        if (here) {
            ReleaseSocket(*state, wasConnected);
        } else {
            asio::post(IoThread::Context(), [state, wasConnected] {
                ReleaseSocket(*state, wasConnected);
                ForgetAnswers();
            });
        }
    } catch (const std::exception& e) {
        LogErr("CloseSocket", e);
    }
    if (dispatchEvent && !s.tryConnecting) {
        NetworkManager::AddConnEvent(ConnEvent::Disconnected);
        engine::IoActivity::Wake();
    }
    // After the event, so the frame loop holds time until it can see it.
    if (here) ForgetAnswers();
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
    { const EndConnecting ended; }
    ForgetAnswers();  // the I/O thread has stopped
    s.current.store(nullptr);
}

}  // namespace rook
