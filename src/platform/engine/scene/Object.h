#pragma once
// The base of every engine object: a name, an instance id (never 0, unique for the process)
// and a destroyed flag. Handles are std::shared_ptr: a destroyed object stays in memory while
// referenced, reports `destroyed()`, and its operations throw MissingReferenceError.

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/engine/scene/MissingReferenceError.h"

namespace rook::engine {

class Object : public std::enable_shared_from_this<Object> {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    // Readable after destruction too: pools key their records by it.
    int GetInstanceID() const noexcept { return instanceId_; }
    bool destroyed() const noexcept { return destroyed_; }

    const std::string& name() const;
    virtual void SetName(std::string name);
    // The engine type name shown in messages and matched by GetComponent("TypeName").
    virtual std::string_view TypeName() const { return "Object"; }
    // "Type 'name'", for messages; works on destroyed objects too.
    virtual std::string Describe() const;

    // Destroys the object at the end of the frame in which `delaySeconds` of game time have
    // passed (0: the current frame). A null or destroyed object is ignored.
    static void Destroy(const std::shared_ptr<Object>& object, double delaySeconds = 0.0);
    // Destroys the object now, running its destruction callbacks before returning.
    static void DestroyImmediate(const std::shared_ptr<Object>& object);

protected:
    explicit Object(std::string name);

    // Throws MissingReferenceError naming the object once it has been destroyed.
    void CheckAlive() const;
    // The destruction itself; the default only marks the object destroyed.
    virtual void DestroyNow();
    void MarkDestroyed() noexcept { destroyed_ = true; }
    // The stored name, without the liveness check (for messages about destroyed objects).
    const std::string& storedName() const noexcept { return name_; }
    void StoreName(std::string name) { name_ = std::move(name); }

    template <class T>
    std::shared_ptr<T> SelfAs() {
        return std::static_pointer_cast<T>(shared_from_this());
    }
    template <class T>
    std::shared_ptr<const T> SelfAs() const {
        return std::static_pointer_cast<const T>(shared_from_this());
    }

private:
    std::string name_;
    int instanceId_;
    bool destroyed_ = false;
};

// The engine's implicit null test: a handle is alive when it is set and not destroyed.
template <class T>
bool IsAlive(const std::shared_ptr<T>& object) noexcept {
    return object && !object->destroyed();
}

}  // namespace rook::engine
