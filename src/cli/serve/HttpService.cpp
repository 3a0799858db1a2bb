#include "cli/serve/HttpService.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <stdexcept>

namespace rook::serve {

HttpService::HttpService() : server_(std::make_unique<httplib::Server>()) {
    // Idle keep-alive connections hold a worker until they time out, and Stop waits for the
    // workers: keep the wait short.
    server_->set_keep_alive_timeout(1);
}

HttpService::~HttpService() { Stop(); }

int HttpService::Start(const std::string& host, int port) {
    const int bound = port == 0 ? server_->bind_to_any_port(host) : (server_->bind_to_port(host, port) ? port : -1);
    if (bound <= 0) throw std::runtime_error("cannot listen on " + Url(host, port));
    auto ended = std::make_shared<std::atomic<bool>>(false);
    thread_ = std::thread([this, ended] {
        server_->listen_after_bind();
        *ended = true;
    });
    // Stop is lost on a server that has not begun to listen yet.
    while (!server_->is_running() && !*ended) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return bound;
}

void HttpService::Stop() {
    if (!thread_.joinable()) return;
    server_->stop();
    thread_.join();
}

std::string HttpService::Url(const std::string& host, int port) {
    const bool v6 = host.find(':') != std::string::npos;
    return "http://" + (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

}  // namespace rook::serve
