#pragma once
// cpp-httplib's routing and answering, without its socket handling: HttpService reads each
// request whole under its own limits and hands it over as a stream. The library's own loop
// holds a thread per connection for as long as a client takes to send its head, and reads a
// head line or a chunked body into memory without bound.

#include <httplib.h>

namespace rook::serve {

class HttpRouter : public httplib::Server {
public:
    HttpRouter() {
        // The library takes the server for shut down while it has no listening socket of its
        // own, and then ends a content provider's answer at once. Any value but "none" (-1) will do:
        // it is never used as a socket here.
        svr_sock_ = -2;
    }

    // Answers the one request `stream` holds. False when the answer could not be written;
    // `closed` when the request asked for the connection to end with it.
    bool Answer(httplib::Stream& stream, bool closeAfter, bool& closed) {
        return process_request(stream, closeAfter, closed, nullptr);
    }
};

}  // namespace rook::serve
