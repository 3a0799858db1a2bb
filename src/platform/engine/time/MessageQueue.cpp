/*
 * Collects messages from any thread in one locked list until Drain hands the whole batch to the
 * caller. Push checks the sizes first, without the lock, then appends or refuses under it. Console
 * warnings are written with the lock released.
 */
#include "platform/engine/time/MessageQueue.h"

#include <mutex>
#include <utility>

#include "platform/engine/device/Console.h"
#include "platform/engine/device/ConsoleText.h"

namespace rook::engine {
namespace {

// The lock guards both the list and the flag.
struct State {
    std::mutex lock;
    std::vector<PostedMessage> messages;
    bool floodReported = false;  // since the last drain
};

// Never destroyed: a thread may still post while the process exits.
State& S() {
    static State* s = new State;
    return *s;
}

// Clips the names, so that a refused oversized name doesn't fill the log.
std::string Describe(const PostedMessage& m) {
    return ClipForConsole(m.objectName, 64) + "." + ClipForConsole(m.method, 64);
}

}  // namespace

bool MessageQueue::Push(PostedMessage message) {
    if (message.objectName.size() > kMaxNameLength || message.method.size() > kMaxNameLength) {
        Console::Warning("SendMessage: message " + Describe(message) + " refused: a name is longer than " +
                         std::to_string(kMaxNameLength) + " bytes");
        return false;
    }
    if (message.arg.size() > kMaxArgLength) {
        Console::Warning("SendMessage: message " + Describe(message) + " refused: its argument of " +
                         std::to_string(message.arg.size()) + " bytes is longer than " +
                         std::to_string(kMaxArgLength));
        return false;
    }
    State& s = S();
    bool report = false;
    {
        std::lock_guard<std::mutex> g(s.lock);
        if (s.messages.size() < kMaxQueued) {
            s.messages.push_back(std::move(message));
            return true;
        }
        // Decided under the lock, so of several threads hitting the full queue only one reports
        // it.
        report = !s.floodReported;
        s.floodReported = true;
    }
    // Outside the lock: the console hook may take its own.
    if (report) {
        Console::Warning("SendMessage: " + std::to_string(kMaxQueued) + " messages are waiting for the next frame; " +
                         Describe(message) + " and further ones dropped");
    }
    return false;
}

// The swap leaves an empty list behind, so messages posted while the caller works through this
// batch go into the next one. Resetting the flag allows one new flood warning.
std::vector<PostedMessage> MessageQueue::Drain() {
    State& s = S();
    std::vector<PostedMessage> out;
    std::lock_guard<std::mutex> g(s.lock);
    out.swap(s.messages);
    s.floodReported = false;
    return out;
}

void MessageQueue::Clear() { Drain(); }

}  // namespace rook::engine
