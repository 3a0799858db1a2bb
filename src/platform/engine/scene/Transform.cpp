#include "platform/engine/scene/Transform.h"

#include <algorithm>
#include <limits>
#include <glm/gtc/matrix_transform.hpp>
#include <stdexcept>
#include <string>

#include "platform/engine/device/Console.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/scene/Lifecycle.h"
#include "platform/engine/scene/SceneManager.h"

namespace rook::engine {
namespace {

// Dividing by a zero scale gives 0 rather than infinity: a flattened axis maps back to 0.
Vector3 SafeDivide(const Vector3& v, const Vector3& by) {
    return {by.x != 0.0f ? v.x / by.x : 0.0f, by.y != 0.0f ? v.y / by.y : 0.0f, by.z != 0.0f ? v.z / by.z : 0.0f};
}

}  // namespace

Transform::Transform(Key) { hasLifecycle_ = false; }

std::shared_ptr<GameObject> Transform::Owner() const { return gameObject(); }

std::shared_ptr<Transform> Transform::ParentTransform() const {
    auto p = Owner()->parent_.lock();
    return p ? p->transform_ : nullptr;
}

Vector3 Transform::localPosition() const {
    CheckAlive();
    return localPosition_;
}
void Transform::SetLocalPosition(const Vector3& position) {
    CheckAlive();
    localPosition_ = position;
}
Quaternion Transform::localRotation() const {
    CheckAlive();
    return localRotation_;
}
void Transform::SetLocalRotation(const Quaternion& rotation) {
    CheckAlive();
    localRotation_ = Normalized(rotation);
}
Vector3 Transform::localEulerAngles() const { return EulerAngles(localRotation()); }
void Transform::SetLocalEulerAngles(const Vector3& degrees) { SetLocalRotation(Euler(degrees)); }
Vector3 Transform::localScale() const {
    CheckAlive();
    return localScale_;
}
void Transform::SetLocalScale(const Vector3& scale) {
    CheckAlive();
    localScale_ = scale;
}

Vector3 Transform::position() const {
    CheckAlive();
    auto p = ParentTransform();
    return p ? p->TransformPoint(localPosition_) : localPosition_;
}
void Transform::SetPosition(const Vector3& position) {
    CheckAlive();
    auto p = ParentTransform();
    localPosition_ = p ? p->InverseTransformPoint(position) : position;
}
Quaternion Transform::rotation() const {
    CheckAlive();
    auto p = ParentTransform();
    return p ? Normalized(p->rotation() * localRotation_) : localRotation_;
}
void Transform::SetRotation(const Quaternion& rotation) {
    CheckAlive();
    auto p = ParentTransform();
    localRotation_ = Normalized(p ? glm::inverse(p->rotation()) * rotation : rotation);
}
Vector3 Transform::eulerAngles() const { return EulerAngles(rotation()); }
void Transform::SetEulerAngles(const Vector3& degrees) { SetRotation(Euler(degrees)); }

Vector3 Transform::lossyScale() const {
    // Undo the world rotation of the world matrix; what is left on the diagonal is the scale.
    glm::mat3 scaled = glm::mat3_cast(glm::inverse(rotation())) * glm::mat3(localToWorldMatrix());
    return {scaled[0][0], scaled[1][1], scaled[2][2]};
}

Vector3 Transform::forward() const { return rotation() * kVectorForward; }
Vector3 Transform::right() const { return rotation() * kVectorRight; }
Vector3 Transform::up() const { return rotation() * kVectorUp; }

Matrix4x4 Transform::LocalMatrix() const {
    return glm::translate(Matrix4x4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
           glm::scale(Matrix4x4(1.0f), localScale_);
}

Matrix4x4 Transform::localToWorldMatrix() const {
    CheckAlive();
    auto p = ParentTransform();
    return p ? p->localToWorldMatrix() * LocalMatrix() : LocalMatrix();
}
Matrix4x4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

Vector3 Transform::TransformPoint(const Vector3& point) const {
    CheckAlive();
    Vector3 inParent = localPosition_ + localRotation_ * (localScale_ * point);
    auto p = ParentTransform();
    return p ? p->TransformPoint(inParent) : inParent;
}

Vector3 Transform::InverseTransformPoint(const Vector3& point) const {
    CheckAlive();
    auto p = ParentTransform();
    Vector3 inParent = p ? p->InverseTransformPoint(point) : point;
    return SafeDivide(glm::inverse(localRotation_) * (inParent - localPosition_), localScale_);
}

Vector3 Transform::TransformDirection(const Vector3& direction) const { return rotation() * direction; }
Vector3 Transform::InverseTransformDirection(const Vector3& direction) const {
    return glm::inverse(rotation()) * direction;
}

Vector3 Transform::TransformVector(const Vector3& vector) const {
    CheckAlive();
    Vector3 inParent = localRotation_ * (localScale_ * vector);
    auto p = ParentTransform();
    return p ? p->TransformVector(inParent) : inParent;
}

Vector3 Transform::InverseTransformVector(const Vector3& vector) const {
    CheckAlive();
    auto p = ParentTransform();
    Vector3 inParent = p ? p->InverseTransformVector(vector) : vector;
    return SafeDivide(glm::inverse(localRotation_) * inParent, localScale_);
}

void Transform::Rotate(const Vector3& eulerDegrees, Space relativeTo) {
    if (relativeTo == Space::Self) {
        SetLocalRotation(localRotation() * Euler(eulerDegrees));
    } else {
        SetRotation(Euler(eulerDegrees) * rotation());
    }
}

void Transform::Translate(const Vector3& translation, Space relativeTo) {
    SetPosition(position() + (relativeTo == Space::Self ? TransformDirection(translation) : translation));
}

std::shared_ptr<Transform> Transform::parent() const {
    CheckAlive();
    return ParentTransform();
}

void Transform::SetParent(const std::shared_ptr<Transform>& parent, bool worldPositionStays) {
    CheckAlive();
    if (parent) parent->CheckAlive();
    std::shared_ptr<GameObject> self = Owner();
    std::shared_ptr<GameObject> newParent = parent ? parent->Owner() : nullptr;
    std::shared_ptr<GameObject> oldParent = self->parent_.lock();
    if (newParent == oldParent) return;
    if (self->destroying_ || (newParent && newParent->destroying_)) {
        Console::Error("Cannot change the parent of " + self->Describe() + " while it or its parent is being destroyed");
        return;
    }
    for (auto g = newParent; g; g = g->parent_.lock()) {
        if (g == self) {
            Console::Error("Cannot make " + newParent->Describe() + " the parent of " + self->Describe() +
                           ": it is inside its subtree");
            return;
        }
    }
    Vector3 worldPosition = position();
    Quaternion worldRotation = rotation();
    Vector3 worldScale = lossyScale();
    bool wasActive = self->activeInHierarchy();
    // A detached object stays on its side: a scene object becomes a scene root, a template's
    // child a template root.
    bool inScene = self->Root().inScene_;
    self->Unlink();
    if (newParent) {
        self->parent_ = newParent;
        newParent->children_.push_back(self);
    } else {
        self->inScene_ = inScene;
        if (inScene) SceneManager::AddRoot(self);
    }
    if (worldPositionStays) {
        SetPosition(worldPosition);
        SetRotation(worldRotation);
        auto p = ParentTransform();
        localScale_ = p ? SafeDivide(worldScale, p->lossyScale()) : worldScale;
    }
    if (self->activeInHierarchy() != wasActive) Lifecycle::RefreshTree(*self);
}

std::shared_ptr<Transform> Transform::root() const {
    CheckAlive();
    return Owner()->Root().transform_;
}

bool Transform::IsChildOf(const std::shared_ptr<Transform>& ancestor) const {
    CheckAlive();
    if (!ancestor) return false;
    for (auto g = Owner(); g; g = g->parent_.lock()) {
        if (g->transform_ == ancestor) return true;
    }
    return false;
}

int Transform::childCount() const {
    CheckAlive();
    return static_cast<int>(Owner()->children_.size());
}

std::shared_ptr<Transform> Transform::GetChild(int index) const {
    CheckAlive();
    const auto& children = Owner()->children_;
    if (index < 0 || index >= static_cast<int>(children.size())) {
        throw std::out_of_range("Transform child out of bounds: index " + std::to_string(index) + " of " +
                                std::to_string(children.size()) + " children of " + Owner()->Describe());
    }
    return children[static_cast<std::size_t>(index)]->transform_;
}

std::shared_ptr<Transform> Transform::Find(std::string_view path) const {
    CheckAlive();
    std::shared_ptr<GameObject> at = Owner();
    while (!path.empty()) {
        std::size_t slash = path.find('/');
        std::string_view step = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        std::shared_ptr<GameObject> next;
        for (const auto& child : at->children_) {
            if (child->storedName() == step) {
                next = child;
                break;
            }
        }
        if (!next) return nullptr;
        at = std::move(next);
    }
    return at->transform_;
}

void Transform::DetachChildren() {
    CheckAlive();
    for (const auto& child : std::vector(Owner()->children_)) child->transform_->SetParent(nullptr, true);
}

int Transform::GetSiblingIndex() const {
    CheckAlive();
    auto self = Owner();
    auto p = self->parent_.lock();
    if (!p) return self->inScene_ ? SceneManager::RootIndex(*self) : 0;
    auto& siblings = p->children_;
    return static_cast<int>(std::find(siblings.begin(), siblings.end(), self) - siblings.begin());
}

void Transform::SetSiblingIndex(int index) {
    CheckAlive();
    auto self = Owner();
    auto p = self->parent_.lock();
    if (!p) {
        if (self->inScene_) SceneManager::MoveRoot(*self, index);
        return;
    }
    auto& siblings = p->children_;
    std::erase(siblings, self);
    index = std::clamp(index, 0, static_cast<int>(siblings.size()));
    siblings.insert(siblings.begin() + index, self);
}

void Transform::SetAsFirstSibling() { SetSiblingIndex(0); }
void Transform::SetAsLastSibling() { SetSiblingIndex(std::numeric_limits<int>::max()); }

void Transform::DestroyNow() {
    Console::Error("Can't destroy the Transform of " + storedName() +
                   ". To destroy the game object, destroy the game object itself.");
}

}  // namespace rook::engine
