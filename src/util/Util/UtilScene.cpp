// Scene objects and engine assets for scripts: relative lookups, clearing children, material
// copies, sprites and the particle play length.

#include <memory>
#include <string_view>

#include "platform/engine/assets/Material.h"
#include "platform/engine/assets/Sprite.h"
#include "platform/engine/assets/Texture2D.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/scene/Transform.h"
#include "util/Util/Util.h"

namespace rook {

using engine::GameObject;
using engine::Transform;

std::shared_ptr<GameObject> Util::Child(const std::shared_ptr<GameObject>& go, std::string_view subnode) {
    if (!engine::IsAlive(go)) return nullptr;
    const auto found = go->transform()->Find(subnode);
    return found ? found->gameObject() : nullptr;
}

std::shared_ptr<GameObject> Util::Peer(const std::shared_ptr<GameObject>& go, std::string_view subnode) {
    if (!engine::IsAlive(go)) return nullptr;
    const auto parent = go->transform()->parent();
    if (!parent) return nullptr;
    const auto found = parent->Find(subnode);
    return found ? found->gameObject() : nullptr;
}

std::shared_ptr<engine::Component> Util::Get(const std::shared_ptr<GameObject>& go, std::string_view subnode,
                                             std::string_view typeName) {
    const auto target = Child(go, subnode);
    return target ? target->GetComponent(typeName) : nullptr;
}

std::shared_ptr<engine::Component> Util::Add(const std::shared_ptr<GameObject>& go, std::string_view typeName) {
    if (!engine::IsAlive(go)) return nullptr;
    if (typeName == Transform::kTypeName) {
        throw UtilError("Util.Add: " + go->Describe() + " has its one Transform, which cannot be replaced");
    }
    while (const auto old = go->GetComponent(typeName)) {
        engine::Object::DestroyImmediate(old);
        // An object being destroyed keeps its components; leave it be rather than loop.
        if (go->GetComponent(typeName) == old) break;
    }
    return go->AddComponent(typeName);
}

void Util::ClearChild(const std::shared_ptr<GameObject>& go) {
    if (!engine::IsAlive(go)) return;
    const auto transform = go->transform();
    // Last to first, as the engine does it; destruction waits for the end of the frame.
    for (int i = transform->childCount() - 1; i >= 0; --i) engine::Object::Destroy(transform->GetChild(i)->gameObject());
}

std::shared_ptr<engine::Material> Util::GetNewMat(const std::shared_ptr<engine::Material>& mat) {
    if (!engine::IsAlive(mat)) return nullptr;
    return std::make_shared<engine::Material>(*mat);
}

std::shared_ptr<engine::Sprite> Util::SpriteCreate(const std::shared_ptr<engine::Texture2D>& texture,
                                                   const engine::Rect& rect, const engine::Vector2& pivot) {
    return engine::Sprite::Create(texture, rect, pivot);
}

float Util::ParticleSystemLength(const std::shared_ptr<Transform>&) {
    // The engine has no particle systems yet, so every object has none below it: the play
    // length of an effect without systems is 0.
    return 0.0f;
}

}  // namespace rook
