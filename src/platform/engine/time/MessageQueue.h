#pragma once
// Named one-string messages to scene objects from any thread (Engine::PostMessage). They are
// delivered on the main thread at the start of the next frame, in the order they were posted.
//
// The senders are outside the shell (the Java layer, plugins), so the queue is bounded: names
// longer than kMaxNameLength, arguments longer than kMaxArgLength and messages beyond
// kMaxQueued waiting ones are refused with a warning (one per frame for a flood).

#include <cstddef>
#include <string>
#include <vector>

namespace rook::engine {

struct PostedMessage {
    std::string objectName;
    std::string method;
    std::string arg;
};

class MessageQueue {
public:
    static constexpr std::size_t kMaxQueued = 10000;
    static constexpr std::size_t kMaxNameLength = 256;
    static constexpr std::size_t kMaxArgLength = 4 * 1024 * 1024;

    // Any thread. False when the message was refused.
    static bool Push(PostedMessage message);
    static std::vector<PostedMessage> Drain();
    static void Clear();
};

}  // namespace rook::engine
