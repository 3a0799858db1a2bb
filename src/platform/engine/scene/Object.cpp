/*
 * Gives engine objects their identity, name and destruction. Destroy queues a live object in
 * DestroyQueue, while DestroyImmediate calls the virtual DestroyNow at once. The base version just
 * sets the flag that makes CheckAlive throw from then on.
 */
#include "platform/engine/scene/Object.h"

#include <atomic>
#include <utility>

#include "platform/engine/scene/DestroyQueue.h"

namespace rook::engine {
namespace {

int NextInstanceId() {
    static std::atomic<int> next{0};
    // The atomic increment gives objects created on different threads different ids; the first id
    // is 1.
    int id = ++next;
    // Zero means "no object" to callers; skip it should the counter ever wrap.
    return id != 0 ? id : ++next;
}

}  // namespace

Object::Object(std::string name) : name_(std::move(name)), instanceId_(NextInstanceId()) {}

Object::~Object() = default;

const std::string& Object::name() const {
    CheckAlive();
    return name_;
}

void Object::SetName(std::string name) {
    CheckAlive();
    name_ = std::move(name);
}

// Reads name_ directly, since name() would throw on a destroyed object.
std::string Object::Describe() const { return std::string(TypeName()) + " '" + name_ + "'"; }

void Object::CheckAlive() const {
    if (destroyed_) {
        throw MissingReferenceError("The object of type '" + std::string(TypeName()) + "' named '" + name_ +
                                    "' has been destroyed but you are still trying to access it.");
    }
}

void Object::DestroyNow() { MarkDestroyed(); }

void Object::Destroy(const std::shared_ptr<Object>& object, double delaySeconds) {
    if (!IsAlive(object)) return;
    DestroyQueue::Add(object, delaySeconds);
}

void Object::DestroyImmediate(const std::shared_ptr<Object>& object) {
    if (!IsAlive(object)) return;
    object->DestroyNow();
}

}  // namespace rook::engine
