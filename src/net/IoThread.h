#pragma once
// The one background thread that runs the socket's completions (an asio io_context). It starts
// on first use and runs until Stop, which waits for outstanding work to end; a later use
// starts it again.

#include "net/Asio.h"

namespace rook {

class IoThread {
public:
    // Main thread: the context, with its thread running.
    static asio::io_context& Context();
    static bool InThread();
    // Lets the thread finish the work it has (the sockets must be closed) and joins it.
    static void Stop();
};

}  // namespace rook
