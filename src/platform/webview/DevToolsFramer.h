#pragma once
// Splits the browser's DevTools stream into messages: each one is JSON text ended by a NUL
// byte. A message past the size cap is dropped whole (up to its NUL), so one runaway answer
// cannot take the process's memory and the stream stays in step.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace rook::webview {

class DevToolsFramer {
public:
    explicit DevToolsFramer(size_t maxMessageBytes) : max_(maxMessageBytes) {}

    // Appends bytes read from the pipe; returns the messages they completed, in order.
    std::vector<std::string> Feed(std::string_view bytes);
    // Messages dropped for their size so far.
    size_t dropped() const { return dropped_; }

private:
    size_t max_;
    std::string partial_;
    bool skipping_ = false;  // inside an oversized message, discarding up to its NUL
    size_t dropped_ = 0;
};

}  // namespace rook::webview
