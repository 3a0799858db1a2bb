#include "platform/engine/camera/Camera.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp>

#include "platform/engine/device/Console.h"
#include "platform/engine/device/Screen.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/scene/ComponentRegistry.h"
#include "platform/engine/scene/Transform.h"

namespace rook::engine {

// Scene templates and scripts add cameras by name.
ROOK_REGISTER_COMPONENT(Camera);
namespace {

// Enabled cameras on active objects, in the order they became so. A camera leaves in
// OnDisable, which also runs when it is destroyed, so the pointers never dangle.
std::vector<Camera*>& Enabled() {
    static std::vector<Camera*> cameras;
    return cameras;
}

bool Refused(const char* what, float value, bool ok) {
    if (!ok) Console::Error(std::string("Camera.") + what + " refused: " + std::to_string(value));
    return !ok;
}

// The far plane a projection can use: strictly beyond the near plane.
float UsableFar(float near, float far) { return far > near ? far : near + std::max(near, 1.0f) * 1e-5f; }

}  // namespace

std::shared_ptr<Camera> Camera::main() {
    const auto& cams = Enabled();
    for (Camera* c : cams) {
        if (c->mainTagged_) return c->SelfAs<Camera>();
    }
    return cams.empty() ? nullptr : cams.front()->SelfAs<Camera>();
}

std::vector<std::shared_ptr<Camera>> Camera::allCameras() {
    std::vector<std::shared_ptr<Camera>> out;
    for (Camera* c : Enabled()) out.push_back(c->SelfAs<Camera>());
    return out;
}

int Camera::allCamerasCount() { return static_cast<int>(Enabled().size()); }

void Camera::OnEnable() {
    auto& cams = Enabled();
    if (std::find(cams.begin(), cams.end(), this) == cams.end()) cams.push_back(this);
}

void Camera::OnDisable() {
    auto& cams = Enabled();
    cams.erase(std::remove(cams.begin(), cams.end(), this), cams.end());
}

bool Camera::mainTagged() const {
    CheckAlive();
    return mainTagged_;
}
void Camera::SetMainTagged(bool tagged) {
    CheckAlive();
    mainTagged_ = tagged;
}

bool Camera::orthographic() const {
    CheckAlive();
    return orthographic_;
}
void Camera::SetOrthographic(bool orthographic) {
    CheckAlive();
    orthographic_ = orthographic;
}

float Camera::orthographicSize() const {
    CheckAlive();
    return orthographicSize_;
}
void Camera::SetOrthographicSize(float size) {
    CheckAlive();
    if (Refused("orthographicSize", size, std::isfinite(size) && size > 0.0f)) return;
    orthographicSize_ = size;
}

float Camera::fieldOfView() const {
    CheckAlive();
    return fieldOfView_;
}
void Camera::SetFieldOfView(float degrees) {
    CheckAlive();
    if (Refused("fieldOfView", degrees, std::isfinite(degrees) && degrees > 0.0f && degrees < 180.0f)) return;
    fieldOfView_ = degrees;
}

float Camera::aspect() const {
    CheckAlive();
    if (aspect_ > 0.0f) return aspect_;
    return static_cast<float>(Screen::width()) / static_cast<float>(Screen::height());
}
void Camera::SetAspect(float aspect) {
    CheckAlive();
    if (Refused("aspect", aspect, std::isfinite(aspect) && aspect > 0.0f)) return;
    aspect_ = aspect;
}
void Camera::ResetAspect() {
    CheckAlive();
    aspect_ = 0.0f;
}

float Camera::nearClipPlane() const {
    CheckAlive();
    return near_;
}
void Camera::SetNearClipPlane(float distance) {
    CheckAlive();
    if (Refused("nearClipPlane", distance, std::isfinite(distance) && distance > 0.0f)) return;
    near_ = distance;
}

float Camera::farClipPlane() const {
    CheckAlive();
    return far_;
}
void Camera::SetFarClipPlane(float distance) {
    CheckAlive();
    if (Refused("farClipPlane", distance, std::isfinite(distance))) return;
    far_ = distance;
}

float Camera::depth() const {
    CheckAlive();
    return depth_;
}
void Camera::SetDepth(float depth) {
    CheckAlive();
    if (Refused("depth", depth, std::isfinite(depth))) return;
    depth_ = depth;
}

int Camera::pixelWidth() const {
    CheckAlive();
    return Screen::width();
}
int Camera::pixelHeight() const {
    CheckAlive();
    return Screen::height();
}

Vector3 Camera::position() const {
    CheckAlive();
    return transform()->position();
}
Quaternion Camera::rotation() const {
    CheckAlive();
    return Normalized(transform()->rotation());
}

Matrix4x4 Camera::cameraToWorldMatrix() const {
    return glm::translate(Matrix4x4(1.0f), position()) * glm::mat4_cast(rotation());
}

Matrix4x4 Camera::worldToCameraMatrix() const {
    // The inverse of a rotation is its transpose; no general inverse needed.
    return glm::transpose(glm::mat4_cast(rotation())) * glm::translate(Matrix4x4(1.0f), -position());
}

Matrix4x4 Camera::projectionMatrix() const {
    CheckAlive();
    float far = UsableFar(near_, far_);
    float a = aspect();
    if (orthographic_) {
        float h = orthographicSize_;
        return glm::orthoLH_NO(-h * a, h * a, -h, h, near_, far);
    }
    return glm::perspectiveLH_NO(glm::radians(fieldOfView_), a, near_, far);
}

float Camera::HalfHeightAt(float depth) const {
    return orthographic_ ? orthographicSize_ : std::tan(glm::radians(fieldOfView_) * 0.5f) * depth;
}

Vector3 Camera::ViewportToCameraSpace(const Vector3& viewport, float depth) const {
    float h = HalfHeightAt(depth);
    return {(viewport.x * 2.0f - 1.0f) * h * aspect(), (viewport.y * 2.0f - 1.0f) * h, depth};
}

Ray Camera::ViewportPointToRay(const Vector3& viewportPoint) const {
    CheckAlive();
    Vector3 onNear = ViewportToCameraSpace(viewportPoint, near_);
    Vector3 direction = orthographic_ ? kVectorForward : glm::normalize(onNear);
    Quaternion r = rotation();
    return Ray{position() + r * onNear, glm::normalize(r * direction)};
}

Ray Camera::ScreenPointToRay(const Vector3& screenPoint) const {
    return ViewportPointToRay(ScreenToViewportPoint(screenPoint));
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& viewportPoint) const {
    CheckAlive();
    return position() + rotation() * ViewportToCameraSpace(viewportPoint, viewportPoint.z);
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screenPoint) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screenPoint));
}

Vector3 Camera::WorldToViewportPoint(const Vector3& worldPoint) const {
    CheckAlive();
    Vector3 c = glm::inverse(rotation()) * (worldPoint - position());
    float h = HalfHeightAt(c.z);
    return {(c.x / (h * aspect()) + 1.0f) * 0.5f, (c.y / h + 1.0f) * 0.5f, c.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& worldPoint) const {
    return ViewportToScreenPoint(WorldToViewportPoint(worldPoint));
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& screenPoint) const {
    CheckAlive();
    return {screenPoint.x / static_cast<float>(Screen::width()), screenPoint.y / static_cast<float>(Screen::height()),
            screenPoint.z};
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& viewportPoint) const {
    CheckAlive();
    return {viewportPoint.x * static_cast<float>(Screen::width()),
            viewportPoint.y * static_cast<float>(Screen::height()), viewportPoint.z};
}

void Camera::CopyTo(Component& clone) const {
    auto& c = static_cast<Camera&>(clone);
    c.orthographic_ = orthographic_;
    c.orthographicSize_ = orthographicSize_;
    c.fieldOfView_ = fieldOfView_;
    c.aspect_ = aspect_;
    c.near_ = near_;
    c.far_ = far_;
    c.depth_ = depth_;
    c.mainTagged_ = mainTagged_;
}

void Camera::Deserialize(const nlohmann::json& fields) {
    auto number = [&fields](const char* key, void (Camera::*set)(float), Camera& self) {
        auto it = fields.find(key);
        if (it == fields.end()) return;
        if (!it->is_number()) {
            Console::Warning(std::string("Camera: the template field ") + key + " is not a number");
            return;
        }
        (self.*set)(it->get<float>());
    };
    auto flag = [&fields](const char* key, bool& out) {
        auto it = fields.find(key);
        if (it == fields.end()) return;
        if (!it->is_boolean()) {
            Console::Warning(std::string("Camera: the template field ") + key + " is not true or false");
            return;
        }
        out = it->get<bool>();
    };
    flag("orthographic", orthographic_);
    flag("mainTagged", mainTagged_);
    number("orthographicSize", &Camera::SetOrthographicSize, *this);
    number("fieldOfView", &Camera::SetFieldOfView, *this);
    number("aspect", &Camera::SetAspect, *this);
    number("nearClipPlane", &Camera::SetNearClipPlane, *this);
    number("farClipPlane", &Camera::SetFarClipPlane, *this);
    number("depth", &Camera::SetDepth, *this);
}

}  // namespace rook::engine
