#include "platform/engine/time/MessageQueue.h"

#include <mutex>
#include <utility>

namespace rook::engine {
namespace {

struct State {
    std::mutex lock;
    std::vector<PostedMessage> messages;
};

// Never destroyed: a thread may still post while the process exits.
State& S() {
    static State* s = new State;
    return *s;
}

}  // namespace

void MessageQueue::Push(PostedMessage message) {
    State& s = S();
    std::lock_guard<std::mutex> g(s.lock);
    s.messages.push_back(std::move(message));
}

std::vector<PostedMessage> MessageQueue::Drain() {
    State& s = S();
    std::vector<PostedMessage> out;
    std::lock_guard<std::mutex> g(s.lock);
    out.swap(s.messages);
    return out;
}

void MessageQueue::Clear() { Drain(); }

}  // namespace rook::engine
