#pragma once
// Named one-string messages to scene objects from any thread (Engine::PostMessage). They are
// delivered on the main thread at the start of the next frame, in the order they were posted.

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
    static void Push(PostedMessage message);  // any thread
    static std::vector<PostedMessage> Drain();
    static void Clear();
};

}  // namespace rook::engine
