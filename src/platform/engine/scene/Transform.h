#pragma once
// Position, rotation and scale of a game object, and its place in the hierarchy. Local values
// are stored; world values are derived through the parents. Every object has exactly one.

#include <memory>
#include <string_view>

#include "platform/engine/scene/Component.h"
#include "platform/engine/math/Math.h"

namespace rook::engine {

class Transform final : public Component {
    ROOK_COMPONENT(Transform)

private:
    struct Key {
        explicit Key() = default;
    };
    friend class GameObject;

public:
    explicit Transform(Key);

    Vector3 localPosition() const;
    void SetLocalPosition(const Vector3& position);
    Quaternion localRotation() const;
    void SetLocalRotation(const Quaternion& rotation);
    Vector3 localEulerAngles() const;
    void SetLocalEulerAngles(const Vector3& degrees);
    Vector3 localScale() const;
    void SetLocalScale(const Vector3& scale);

    Vector3 position() const;
    void SetPosition(const Vector3& position);
    Quaternion rotation() const;
    void SetRotation(const Quaternion& rotation);
    Vector3 eulerAngles() const;
    void SetEulerAngles(const Vector3& degrees);
    // The world scale, exact without skew (a rotated child of a non-uniformly scaled parent).
    Vector3 lossyScale() const;

    Vector3 forward() const;
    Vector3 right() const;
    Vector3 up() const;

    Matrix4x4 localToWorldMatrix() const;
    Matrix4x4 worldToLocalMatrix() const;
    Vector3 TransformPoint(const Vector3& point) const;
    Vector3 InverseTransformPoint(const Vector3& point) const;
    // Directions turn with the rotation only; vectors are scaled too.
    Vector3 TransformDirection(const Vector3& direction) const;
    Vector3 InverseTransformDirection(const Vector3& direction) const;
    Vector3 TransformVector(const Vector3& vector) const;
    Vector3 InverseTransformVector(const Vector3& vector) const;

    void Rotate(const Vector3& eulerDegrees, Space relativeTo = Space::Self);
    void Translate(const Vector3& translation, Space relativeTo = Space::Self);

    std::shared_ptr<Transform> parent() const;
    // Null detaches the object to the top level. With worldPositionStays the world position,
    // rotation and scale are kept; otherwise the local values are. A parent inside the
    // object's own subtree is refused with an error on the console.
    void SetParent(const std::shared_ptr<Transform>& parent, bool worldPositionStays = true);
    std::shared_ptr<Transform> root() const;
    bool IsChildOf(const std::shared_ptr<Transform>& ancestor) const;
    int childCount() const;
    // Throws std::out_of_range for an index outside [0, childCount).
    std::shared_ptr<Transform> GetChild(int index) const;
    // The descendant at a relative path of child names ("a/b"), inactive ones included.
    std::shared_ptr<Transform> Find(std::string_view path) const;
    void DetachChildren();
    int GetSiblingIndex() const;
    // Clamped to the valid range.
    void SetSiblingIndex(int index);
    void SetAsFirstSibling();
    void SetAsLastSibling();

protected:
    void DestroyNow() override;

private:
    std::shared_ptr<GameObject> Owner() const;
    std::shared_ptr<Transform> ParentTransform() const;
    Matrix4x4 LocalMatrix() const;

    Vector3 localPosition_{0.0f};
    Quaternion localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    Vector3 localScale_{1.0f};
};

}  // namespace rook::engine
