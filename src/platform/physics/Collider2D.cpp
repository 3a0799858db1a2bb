#include "platform/physics/Collider2D.h"

#include <algorithm>
#include <vector>

#include "platform/engine/device/Console.h"
#include "platform/engine/scene/ComponentRegistry.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/scene/Transform.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/RayInput.h"

namespace rook::physics {

// Templates name collider types; see Collider.cpp.
ROOK_REGISTER_COMPONENT(BoxCollider2D);

namespace {

std::vector<Collider2D*>& Registry() {
    static std::vector<Collider2D*> colliders;
    return colliders;
}

}  // namespace

std::shared_ptr<engine::Transform> RaycastHit2D::transform() const {
    return engine::IsAlive(collider) ? collider->transform() : nullptr;
}

std::shared_ptr<engine::GameObject> RaycastHit2D::gameObject() const {
    return engine::IsAlive(collider) ? collider->gameObject() : nullptr;
}

Collider2D::Collider2D() { Registry().push_back(this); }

Collider2D::~Collider2D() { std::erase(Registry(), this); }

void Collider2D::ForEach(const std::function<void(Collider2D&)>& visit) {
    // By index into the live list: a visitor that makes or drops colliders can at worst
    // skip one, never reach a freed one.
    auto& colliders = Registry();
    for (std::size_t i = 0; i < colliders.size(); ++i) visit(*colliders[i]);
}

bool Collider2D::takesPartInCasts() const { return !destroyed() && isActiveAndEnabled(); }

engine::Vector2 Collider2D::offset() const {
    CheckAlive();
    return offset_;
}

void Collider2D::SetOffset(const engine::Vector2& offset) {
    CheckAlive();
    if (!detail::Finite(offset)) {
        engine::Console::Error(std::string(TypeName()) + ".offset of " + Describe() + " must be finite; kept the old value");
        return;
    }
    offset_ = offset;
}

int Collider2D::Raycast(const engine::Vector2& direction, std::span<RaycastHit2D> results, float distance,
                        int layerMask) const {
    CheckAlive();
    const Bounds b = bounds();
    return Physics2D::Fill(Physics2D::Cast({b.center.x, b.center.y}, direction, distance, layerMask, this), results);
}

void Collider2D::CopyTo(engine::Component& clone) const { static_cast<Collider2D&>(clone).offset_ = offset_; }

}  // namespace rook::physics
