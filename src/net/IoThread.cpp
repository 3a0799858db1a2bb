/*
 * Keeps one lazily started thread inside an io_context's run(), with a work guard that holds run()
 * open while no handler is pending.
 */
#include "net/IoThread.h"

#include <optional>
#include <thread>

namespace rook {
namespace {

struct State {
    // At exit nothing may keep the process waiting.
    ~State() {
        work.reset();
        io.stop();
        if (thread.joinable()) thread.join();
    }
    void Stop() {
        work.reset();
        if (thread.joinable()) thread.join();
    }

    asio::io_context io{1};
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work;
    std::thread thread;
};

State& S() {
    static State s;
    return s;
}

}  // namespace

asio::io_context& IoThread::Context() {
    State& s = S();
    if (!s.thread.joinable()) {
        // After Stop, run() returned for lack of work and left the context stopped; without
        // restart() the new thread's run() would return at once.
        s.io.restart();
        s.work.emplace(s.io.get_executor());
        s.thread = std::thread([&io = s.io] { io.run(); });
    }
    return s.io;
}

bool IoThread::InThread() { return S().io.get_executor().running_in_this_thread(); }

void IoThread::Stop() { S().Stop(); }

}  // namespace rook
