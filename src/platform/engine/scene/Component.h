#pragma once
// A component: behaviour attached to a game object, with the lifecycle moments of such
// engines (see docs/engine.md for when each runs), named methods for timed calls and messages,
// and the routines it hosts.
//
// A component class declares its type name once, with ROOK_COMPONENT(Name) at the top of its
// body, and needs a public default constructor to be added by name or cloned:
//
//     class Spinner : public Behaviour {
//         ROOK_COMPONENT(Spinner)
//     protected:
//         void Update() override;
//     };

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include <nlohmann/json_fwd.hpp>

#include "platform/engine/assets/AssetLookup.h"
#include "platform/engine/time/Coroutine.h"
#include "platform/engine/scene/Object.h"
#include "platform/engine/time/Routine.h"
#include "platform/engine/time/Wait.h"

#define ROOK_COMPONENT(Type)                              \
public:                                                   \
    static constexpr std::string_view kTypeName = #Type; \
    std::string_view TypeName() const override { return kTypeName; }

namespace rook::engine {

class GameObject;
class Transform;

class Component : public Object {
public:
    ~Component() override;

    std::string_view TypeName() const override { return "Component"; }
    std::string Describe() const override;
    // A component carries its object's name; renaming it renames the object.
    void SetName(std::string name) override;

    std::shared_ptr<GameObject> gameObject() const;
    std::shared_ptr<Transform> transform() const;

    // Methods by name, reached by Invoke (no argument) and SendMessage (one string).
    void RegisterMethod(const std::string& name, std::function<void()> method);
    void RegisterMethod(const std::string& name, std::function<void(const std::string&)> method);

    // Calls the method `seconds` of game time from now; 0 means the next frame.
    void Invoke(const std::string& method, double seconds);
    void CancelInvoke();
    void CancelInvoke(const std::string& method);
    bool IsInvoking() const;
    bool IsInvoking(const std::string& method) const;

    // Runs the routine at once up to its first wait. The object must be active; routines end
    // when it is deactivated or this component destroyed.
    Coroutine StartCoroutine(Routine routine);
    void StopCoroutine(const Coroutine& routine);
    void StopAllCoroutines();

    // Reads the type's own fields from a scene object template (the "fields" object of its
    // entry, docs/formats.md) on a component that has not woken yet. The default reads none.
    virtual void Deserialize(const nlohmann::json& /*fields*/) {}
    // Then, for a template read from a bundle: the assets its fields name (textures, tiles,
    // data assets), looked up as the bundle looks up references.
    virtual void LinkAssets(const nlohmann::json& /*fields*/, const AssetLookup& /*lookup*/) {}

protected:
    Component();

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnApplicationFocus(bool /*hasFocus*/) {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // Asked once, right after Start: whether the component takes part in each per-frame step.
    // A type that leaves a step empty can answer false, so the frame loop passes it by.
    virtual bool TakesFixedUpdate() const { return true; }
    virtual bool TakesUpdate() const { return true; }
    virtual bool TakesLateUpdate() const { return true; }

    // Instantiate gives a clone a freshly constructed component of the same type, then lets
    // the original copy its own fields into it here. The clone is not attached yet.
    virtual void CopyTo(Component& clone) const;

    void DestroyNow() override;

private:
    friend class Behaviour;
    friend class GameObject;
    friend class InvokeScheduler;
    friend class Lifecycle;
    friend class Transform;

    struct NamedMethod {
        std::function<void()> plain;
        std::function<void(const std::string&)> withText;
    };
    const NamedMethod* FindMethod(const std::string& name) const;

    std::weak_ptr<GameObject> gameObject_;
    std::unordered_map<std::string, NamedMethod> methods_;
    bool hasLifecycle_ = true;  // false for the Transform, which has no callbacks
    bool enabled_ = true;
    bool awoken_ = false;
    bool enableNotified_ = false;  // OnEnable delivered and not yet undone by OnDisable
    bool started_ = false;
    bool tornDown_ = false;  // destruction callbacks delivered
    std::uint64_t wakeOrder_ = 0;  // position in the order of waking; broadcasts follow it
};

}  // namespace rook::engine
