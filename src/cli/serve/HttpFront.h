#pragma once
// The socket side of one HTTP server of `rook serve`: one loop thread accepts connections and
// reads every request whole under the limits (HttpLimits), holding no thread while a client is
// slow; a small pool of workers answers the complete requests through cpp-httplib's routing.
// Refusals are one log line each ("<name>: 413 POST /x from host:port: <reason>") and count as
// "refused" in the server's counts.

#include <atomic>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "cli/serve/AcceptLoop.h"
#include "cli/serve/HttpLimits.h"
#include "cli/serve/HttpRouter.h"
#include "cli/serve/ServeLog.h"
#include "net/Asio.h"

namespace rook::serve {

class HttpConnection;

class HttpFront {
public:
    // `name` starts the log lines: "gate", "content".
    HttpFront(std::string name, const HttpLimits& limits, ServeLog& log, Counts& counts);
    HttpFront(const HttpFront&) = delete;
    HttpFront& operator=(const HttpFront&) = delete;
    ~HttpFront() { Stop(); }

    HttpRouter& router() { return router_; }
    // Connections open right now (any thread).
    size_t open() const { return openCount_; }

    // Binds and starts the loop; throws std::runtime_error naming the address and the reason.
    int Start(const std::string& host, int port);
    // Closes the listener and every connection once its answer under way is written (or
    // abandoned: sends stop at once), and waits for the threads.
    void Stop();

    // For the connections, on the loop thread unless said otherwise.
    asio::io_context& loop() { return loop_; }
    asio::thread_pool& workers() { return workers_; }
    const HttpLimits& limits() const { return limits_; }
    const std::atomic<bool>& stopping() const { return stopping_; }  // any thread
    void Refused(const std::string& what);
    void Closed(const std::shared_ptr<HttpConnection>& connection);

private:
    void Admit(asio::ip::tcp::socket socket);
    // Makes room for a new connection; false when every open one is being answered.
    bool MakeRoom();
    void EndWhenEmpty();

    std::string name_;
    HttpLimits limits_;
    ServeLog& log_;
    Counts& counts_;
    HttpRouter router_;
    asio::io_context loop_;
    asio::executor_work_guard<asio::io_context::executor_type> guard_;
    AcceptLoop accept_;
    asio::thread_pool workers_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    std::set<std::shared_ptr<HttpConnection>> open_;  // loop thread only
    std::atomic<size_t> openCount_{0};
};

}  // namespace rook::serve
