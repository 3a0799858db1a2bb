/*
 * Passes each call on to the HttpFront it owns, which keeps the serving code out of the header.
 */
#include "cli/serve/HttpService.h"

#include "cli/serve/HttpFront.h"
#include "cli/serve/TcpListener.h"

namespace rook::serve {

HttpService::HttpService(const std::string& name, const HttpLimits& limits, ServeLog& log, Counts& counts)
    : front_(std::make_unique<HttpFront>(name, limits, log, counts)) {}

// Defined here, where HttpFront is complete: the header only declares it, and unique_ptr needs the
// full type to delete it.
HttpService::~HttpService() = default;

httplib::Server& HttpService::server() { return front_->router(); }

int HttpService::Start(const std::string& host, int port) { return front_->Start(host, port); }

void HttpService::Stop() { front_->Stop(); }

size_t HttpService::open() const { return front_->open(); }

std::string HttpService::Url(const std::string& host, int port) { return "http://" + TcpListener::Address(host, port); }

}  // namespace rook::serve
