#include "platform/engine/scene/DestroyQueue.h"

#include <cmath>
#include <vector>

#include "platform/engine/scene/Object.h"
#include "platform/engine/time/Time.h"

namespace rook::engine {
namespace {

constexpr double kEpsilon = 1e-9;

struct Entry {
    std::shared_ptr<Object> object;
    double due;
};

std::vector<Entry>& Queue() {
    static auto* queue = new std::vector<Entry>;
    return *queue;
}

}  // namespace

void DestroyQueue::Add(const std::shared_ptr<Object>& object, double delaySeconds) {
    if (!std::isfinite(delaySeconds) || delaySeconds < 0) delaySeconds = 0;
    Queue().push_back({object, Time::timeAsDouble() + delaySeconds});
}

void DestroyQueue::RunDue() {
    double now = Time::timeAsDouble();
    // OnDestroy may queue more; bounded in case callbacks keep queueing each other.
    for (int round = 0; round < 64; ++round) {
        std::vector<std::shared_ptr<Object>> due;
        std::erase_if(Queue(), [&](Entry& e) {
            if (e.object->destroyed()) return true;
            if (now + kEpsilon < e.due) return false;
            due.push_back(std::move(e.object));
            return true;
        });
        if (due.empty()) return;
        for (const auto& object : due) Object::DestroyImmediate(object);
    }
}

void DestroyQueue::Clear() { Queue().clear(); }

}  // namespace rook::engine
