#pragma once
// The state of one game-server connection; every connect attempt makes a new one. After the
// connect starts, its socket, read buffer, reassembly buffers and send queue are touched only
// on the I/O thread; `closed` and `connected` are read from any thread.

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "net/Asio.h"
#include "net/ByteBuffer.h"
#include "net/FrameReader.h"

namespace rook {

class StateObject {
public:
    static constexpr int32_t MAX_READ = 8192;

    StateObject(asio::ip::tcp::socket socket, FrameReader reader)
        : workSocket(std::move(socket)), reader(std::move(reader)) {}

    // Set once; whoever sets it owns the close (test and set are one step).
    bool MarkClosed() { return !closed.exchange(true); }

    std::array<char, MAX_READ> byteBuffer{};  // target of every read
    ByteBuffer receiveBuffer;                  // bytes not yet cut into frames
    ByteBuffer ms;                             // the frame being unpacked
    std::atomic<bool> closed{false};
    std::atomic<bool> connected{false};
    std::optional<asio::ip::tcp::socket> workSocket;  // released on close
    FrameReader reader;
    std::deque<std::string> sendQueue;  // frames not yet fully written, oldest first
};

}  // namespace rook
