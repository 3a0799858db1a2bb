#pragma once
// The one TCP connection to the game server. The main thread resolves and starts connects,
// frames and starts sends and closes; completions (connect, read, send) run on the I/O thread
// (IoThread), which cuts the stream into frames and hands connection events and messages to
// the network manager's two queues. All connection state is class-wide: there is one
// connection per process, whichever SocketClient object is used.
//
// Every completion catches its errors, logs them as "<Step> Err: {0}, StackTrace: {1}" at
// warning level and turns them into a closed connection.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "net/ByteBuffer.h"

namespace rook {

class StateObject;

class SocketClient {
public:
    // Starts a connect attempt; ignored while one is pending. Resolves `host` on the caller's
    // thread (blocking) and drops the events still queued for the previous connection.
    void ConnectServer(const std::string& host, int32_t port);
    // Ignored while connecting; closes a live connection without an event, then connects
    // again to the last target.
    void Reconnect();
    static bool IsConnected();
    // Frames and sends one message; frames reach the socket whole and in call order.
    void WriteMessage(std::string_view message, std::string_view msgName, int32_t reqId);
    void Close(bool dispatchEvent) { CloseSocket(dispatchEvent); }
    // Any thread. Closes the current connection once; with `dispatchEvent`, and no connect
    // pending, queues Disconnected.
    static void CloseSocket(bool dispatchEvent);
    void OnRegister() {}
    void OnRemove() { Close(true); }

    // The live connection state; null before the first connect.
    static std::shared_ptr<StateObject> current();
    static bool tryConnecting();
    // The send buffer shared by all sends (main thread).
    static ByteBuffer& writer();

    // The largest incoming frame (and inflated gzip body) accepted, in bytes; larger ones
    // fail the connection as malformed input. Applies to the next connect.
    static int32_t maxFrameLength();
    static void SetMaxFrameLength(int32_t bytes);

    // Closes the connection without an event and stops the I/O thread once its work is done
    // (the process's end, or a test's).
    static void Shutdown();

    std::string serverHost;
    int32_t serverPort = 0;
};

}  // namespace rook
