#pragma once
// Deferred destruction (Object::Destroy): objects wait here until the end of the frame in
// which their delay has passed in game time.

#include <memory>

namespace rook::engine {

class Object;

class DestroyQueue {
public:
    static void Add(const std::shared_ptr<Object>& object, double delaySeconds);
    // Destroys what is due, including objects that the destruction itself queued.
    static void RunDue();
    static void Clear();
};

}  // namespace rook::engine
