// Scene objects for scripts: Object (name, instance id, destruction), GameObject and
// Component. Scripts hand these to the shell; a destroyed one answers with the engine's
// MissingReferenceError, and IsNull(obj) tells it apart.

#include <memory>
#include <optional>
#include <string>

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "platform/engine/scene/Component.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/scene/Object.h"
#include "platform/engine/scene/Transform.h"

ROOK_SCRIPT_FACE(GameObject) {
    using rook::engine::Component;
    using rook::engine::GameObject;
    using rook::engine::Object;
    using rook::engine::Transform;
    using rook::lua::ClassBuilder;

    ClassBuilder<Object>(env, "Object")
        .Property("name", &Object::name, &Object::SetName)
        .Method("GetInstanceID", &Object::GetInstanceID)
        .Function("Destroy", [](const std::shared_ptr<Object>& o, std::optional<double> delay) {
            Object::Destroy(o, delay.value_or(0.0));
        })
        .Function("DestroyImmediate", &Object::DestroyImmediate);

    ClassBuilder<GameObject>(env, "GameObject")
        .Base<Object>()
        .Constructor([](std::optional<std::string> name) { return GameObject::Create(name.value_or("New Game Object")); })
        .Function("Find", &GameObject::Find)
        .Function("Instantiate", [](const std::shared_ptr<GameObject>& original, const std::shared_ptr<Transform>& parent) {
            return GameObject::Instantiate(original, parent);
        })
        .Property("transform", &GameObject::transform)
        .Property("activeSelf", &GameObject::activeSelf)
        .Property("activeInHierarchy", &GameObject::activeInHierarchy)
        .Property("layer", &GameObject::layer, &GameObject::SetLayer)
        .Method("SetActive", &GameObject::SetActive)
        .Method("DontDestroyOnLoad", &GameObject::DontDestroyOnLoad)
        .Method("AddComponent", [](GameObject& go, std::string_view type) { return go.AddComponent(type); })
        .Method("GetComponent", [](const GameObject& go, std::string_view type) { return go.GetComponent(type); })
        .Method("SendMessage", [](GameObject& go, const std::string& method, std::optional<std::string> arg) {
            return go.SendMessage(method, arg.value_or(""));
        });

    ClassBuilder<Component>(env, "Component")
        .Base<Object>()
        .Property("gameObject", &Component::gameObject)
        .Property("transform", &Component::transform)
        .Method("GetComponent", [](const Component& c, std::string_view type) {
            auto go = c.gameObject();
            return go ? go->GetComponent(type) : nullptr;
        });
}
