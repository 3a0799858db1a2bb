// StateObject for scripts, as SocketClient.current hands it out: the state of one connection.
// Once its connect has started, its buffers belong to the I/O thread; a script reads copies
// taken there between two completions, so it never sees a buffer in the middle of a change.
// The socket and the writer of the frame stream are not offered: a script writing to them
// would write behind the framing while the I/O thread works them.

#include <exception>
#include <future>
#include <memory>
#include <string>
#include <utility>

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "net/Asio.h"
#include "net/ByteBuffer.h"
#include "net/IoThread.h"
#include "net/StateObject.h"

namespace {

using rook::StateObject;

// Runs `read` on the I/O thread and answers its result.
template <class F>
auto OnIoThread(F read) -> decltype(read()) {
    if (rook::IoThread::InThread()) return read();
    using Result = decltype(read());
    auto promise = std::make_shared<std::promise<Result>>();
    std::future<Result> result = promise->get_future();
    asio::post(rook::IoThread::Context(), [promise, read = std::move(read)]() mutable {
        try {
            promise->set_value(read());
        } catch (...) {
            promise->set_exception(std::current_exception());
        }
    });
    return result.get();
}

}  // namespace

ROOK_SCRIPT_FACE(StateObject) {
    rook::lua::ClassBuilder<StateObject>(env, "StateObject")
        .StaticField("MAX_READ", &StateObject::MAX_READ)
        .Property("closed", [](const StateObject& s) { return s.closed.load(); })
        .Property("byteBuffer",
                  [](const StateObject& s) {
                      return OnIoThread([&s] { return std::string(s.byteBuffer.data(), s.byteBuffer.size()); });
                  })
        .Property("receiveBuffer",
                  [](const StateObject& s) { return OnIoThread([&s] { return rook::ByteBuffer(s.receiveBuffer); }); })
        .Property("ms", [](const StateObject& s) { return OnIoThread([&s] { return rook::ByteBuffer(s.ms); }); });
}
