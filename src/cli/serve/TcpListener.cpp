#include "cli/serve/TcpListener.h"

#include <stdexcept>

namespace rook::serve {

asio::ip::tcp::acceptor TcpListener::Open(asio::io_context& io, const std::string& what, const std::string& host,
                                          int port) {
    using asio::ip::tcp;
    const std::string fail = what + ": cannot listen on " + Address(host, port) + ": ";
    asio::error_code ec;
    tcp::resolver resolver(io);
    const auto found = resolver.resolve(host, std::to_string(port), tcp::resolver::passive | tcp::resolver::numeric_service, ec);
    if (ec) throw std::runtime_error(fail + ec.message());
    std::string problem = "no address";
    for (const auto& entry : found) {
        tcp::acceptor acceptor(io);
        if (acceptor.open(entry.endpoint().protocol(), ec) ||
            acceptor.set_option(tcp::acceptor::reuse_address(true), ec) || acceptor.bind(entry.endpoint(), ec) ||
            acceptor.listen(asio::socket_base::max_listen_connections, ec)) {
            problem = ec.message();
            continue;
        }
        return acceptor;
    }
    throw std::runtime_error(fail + problem);
}

int TcpListener::Port(const asio::ip::tcp::acceptor& acceptor) {
    asio::error_code ec;
    return acceptor.local_endpoint(ec).port();
}

std::string TcpListener::Address(const std::string& host, int port) {
    const bool v6 = host.find(':') != std::string::npos;
    return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

std::string TcpListener::Peer(const asio::ip::tcp::socket& socket) {
    asio::error_code ec;
    const auto peer = socket.remote_endpoint(ec);
    if (ec) return "?";
    return Address(peer.address().to_string(), peer.port());
}

}  // namespace rook::serve
