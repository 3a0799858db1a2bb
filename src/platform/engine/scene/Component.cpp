#include "platform/engine/scene/Component.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "platform/engine/device/Console.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/time/InvokeScheduler.h"
#include "platform/engine/scene/Lifecycle.h"
#include "platform/engine/time/RoutineScheduler.h"

namespace rook::engine {

Component::Component() : Object("") {}

// Freed without being destroyed (a dropped template, a never attached component): its
// pending calls must not be mistaken for those of a later object at the same address.
Component::~Component() { InvokeScheduler::Cancel(*this); }

std::string Component::Describe() const { return std::string(TypeName()) + " on '" + storedName() + "'"; }

void Component::SetName(std::string name) { gameObject()->SetName(std::move(name)); }

std::shared_ptr<GameObject> Component::gameObject() const {
    CheckAlive();
    auto owner = gameObject_.lock();
    if (!owner) throw std::logic_error(Describe() + " is not attached to a game object");
    return owner;
}

std::shared_ptr<Transform> Component::transform() const { return gameObject()->transform(); }

void Component::RegisterMethod(const std::string& name, std::function<void()> method) {
    CheckAlive();
    methods_[name].plain = std::move(method);
}

void Component::RegisterMethod(const std::string& name, std::function<void(const std::string&)> method) {
    CheckAlive();
    methods_[name].withText = std::move(method);
}

const Component::NamedMethod* Component::FindMethod(const std::string& name) const {
    auto it = methods_.find(name);
    return it == methods_.end() ? nullptr : &it->second;
}

void Component::Invoke(const std::string& method, double seconds) {
    CheckAlive();
    if (tornDown_) return;
    const NamedMethod* m = FindMethod(method);
    if (!m || !m->plain) {
        Console::Warning("Trying to Invoke method: " + std::string(TypeName()) + "." + method + " couldn't be called.");
        return;
    }
    InvokeScheduler::Add(SelfAs<Component>(), method, seconds);
}

void Component::CancelInvoke() {
    CheckAlive();
    InvokeScheduler::Cancel(*this);
}

void Component::CancelInvoke(const std::string& method) {
    CheckAlive();
    InvokeScheduler::Cancel(*this, method);
}

bool Component::IsInvoking() const {
    CheckAlive();
    return InvokeScheduler::IsPending(*this);
}

bool Component::IsInvoking(const std::string& method) const {
    CheckAlive();
    return InvokeScheduler::IsPending(*this, method);
}

Coroutine Component::StartCoroutine(Routine routine) {
    CheckAlive();
    if (tornDown_) return {};
    auto owner = gameObject();
    if (!owner->activeInHierarchy()) {
        Console::Error("Coroutine couldn't be started because the game object '" + owner->name() + "' is inactive!");
        return {};
    }
    return RoutineScheduler::Start(SelfAs<Component>(), std::move(routine));
}

void Component::StopCoroutine(const Coroutine& routine) {
    CheckAlive();
    RoutineScheduler::Stop(*this, routine);
}

void Component::StopAllCoroutines() {
    CheckAlive();
    RoutineScheduler::StopAll(*this);
}

void Component::CopyTo(Component& /*clone*/) const {}

void Component::DestroyNow() {
    if (destroyed()) return;
    auto self = SelfAs<Component>();
    Lifecycle::Teardown(*this);
    MarkDestroyed();
    if (auto owner = gameObject_.lock()) std::erase(owner->components_, self);
}

}  // namespace rook::engine
