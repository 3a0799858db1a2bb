// The bounds of the named messages that outside senders post to scene objects.

#include "platform/engine/time/MessageQueue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/scene/Behaviour.h"
#include "platform/engine/scene/GameObject.h"
#include "testing/EngineTest.h"

namespace rook::engine {
namespace {

class Mailbox : public Behaviour {
    ROOK_COMPONENT(Mailbox)

public:
    // Stores each argument as received, so tests can count deliveries and check their sizes.
    Mailbox() {
        RegisterMethod("post", [this](const std::string& arg) { received.push_back(arg); });
    }
    std::vector<std::string> received;
};

class MessageBounds : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        box = GameObject::Create("Box")->AddComponent<Mailbox>();
    }
    std::shared_ptr<Mailbox> box;
};

// Three posts exceed a bound by one byte: two names of 257 bytes and an argument of 4194305. The
// fourth has an argument of exactly 4194304 bytes and must pass, which shows that the bounds are
// inclusive.
TEST_F(MessageBounds, OversizedNamesAndArgumentsAreRefusedWithAShortWarning) {
    const std::string longName(MessageQueue::kMaxNameLength + 1, 'n');
    Engine::PostMessage(longName, "post", "a");
    Engine::PostMessage("Box", longName, "b");
    Engine::PostMessage("Box", "post", std::string(MessageQueue::kMaxArgLength + 1, 'x'));
    Engine::PostMessage("Box", "post", std::string(MessageQueue::kMaxArgLength, 'y'));
    RunFrames(1);
    // Has to stop the test on failure, because the next line reads the first element.
    ASSERT_EQ(box->received.size(), 1u) << "only the message within the bounds";
    EXPECT_EQ(box->received[0].size(), MessageQueue::kMaxArgLength);
    EXPECT_EQ(CountLogged(LogType::Warning, "a name is longer than 256 bytes"), 2);
    EXPECT_EQ(CountLogged(LogType::Warning, "its argument of 4194305 bytes is longer than 4194304"), 1);
    for (const std::string& line : Logged(LogType::Warning)) EXPECT_LT(line.size(), 400u) << line;
}

// Posts 10050 messages: the first 10000 are kept and the last 50 refused, with a single warning
// between them.
TEST_F(MessageBounds, AFloodIsCutAtTheBoundWithOneWarningAndTheNextFrameTakesMessagesAgain) {
    for (std::size_t i = 0; i < MessageQueue::kMaxQueued + 50; ++i) Engine::PostMessage("Box", "post", "m");
    // Checked before a frame runs, since the warning comes from posting and not from delivery.
    EXPECT_EQ(CountLogged(LogType::Warning, "messages are waiting for the next frame"), 1);
    RunFrames(1);
    EXPECT_EQ(box->received.size(), MessageQueue::kMaxQueued);
    // Accepted again because the frame before it emptied the queue.
    Engine::PostMessage("Box", "post", "after");
    RunFrames(1);
    EXPECT_EQ(box->received.back(), "after");
}

}  // namespace
}  // namespace rook::engine
