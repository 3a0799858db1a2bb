#include "platform/rig/VirtualCamera.h"

#include <algorithm>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/engine/device/Console.h"
#include "platform/engine/scene/ComponentRegistry.h"
#include "platform/engine/scene/GameObject.h"

namespace rook::rig {

using engine::Console;

// Scene templates add virtual cameras by name.
ROOK_REGISTER_COMPONENT(VirtualCamera);

namespace {

struct Books {
    // Live cameras in activation order. A camera leaves in OnDisable, which also runs when it
    // is destroyed, so the pointers never dangle.
    std::vector<VirtualCamera*> live;
    std::uint64_t nextActivation = 1;
};

Books& B() {
    static Books books;
    return books;
}

}  // namespace

FollowBody& VirtualCamera::body() {
    CheckAlive();
    return body_;
}
const FollowBody& VirtualCamera::body() const {
    CheckAlive();
    return body_;
}

std::shared_ptr<engine::Transform> VirtualCamera::follow() const {
    CheckAlive();
    return follow_;
}
void VirtualCamera::SetFollow(std::shared_ptr<engine::Transform> target) {
    CheckAlive();
    follow_ = std::move(target);
}

bool VirtualCamera::isLive() const { return isActiveAndEnabled(); }

std::uint64_t VirtualCamera::activationOrder() const {
    CheckAlive();
    return activationOrder_;
}

void VirtualCamera::UpdateCameraState() {
    CheckAlive();
    if (engine::IsAlive(follow_)) transform()->SetPosition(follow_->position() + body_.m_FollowOffset);
}

engine::Vector3 VirtualCamera::position() const {
    CheckAlive();
    return transform()->position();
}
engine::Quaternion VirtualCamera::rotation() const {
    CheckAlive();
    return engine::Normalized(transform()->rotation());
}

std::vector<std::shared_ptr<VirtualCamera>> VirtualCamera::LiveCameras() {
    std::vector<std::shared_ptr<VirtualCamera>> out;
    for (VirtualCamera* v : B().live) out.push_back(v->SelfAs<VirtualCamera>());
    return out;
}

std::shared_ptr<VirtualCamera> VirtualCamera::MostRecentlyActivated() {
    const auto& live = B().live;
    return live.empty() ? nullptr : live.back()->SelfAs<VirtualCamera>();
}

void VirtualCamera::OnEnable() {
    auto& b = B();
    b.live.erase(std::remove(b.live.begin(), b.live.end(), this), b.live.end());
    b.live.push_back(this);
    activationOrder_ = b.nextActivation++;
}

void VirtualCamera::OnDisable() {
    auto& live = B().live;
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

void VirtualCamera::CopyTo(engine::Component& clone) const {
    auto& c = static_cast<VirtualCamera&>(clone);
    c.m_Lens = m_Lens;
    c.body_ = body_;
    c.follow_ = follow_;
}

void VirtualCamera::Deserialize(const nlohmann::json& fields) {
    auto number = [&fields](const char* key, float& out) {
        auto it = fields.find(key);
        if (it == fields.end()) return;
        if (!it->is_number()) {
            Console::Warning(std::string("VirtualCamera: the template field ") + key + " is not a number");
            return;
        }
        out = it->get<float>();
    };
    number("orthographicSize", m_Lens.OrthographicSize);
    number("fieldOfView", m_Lens.FieldOfView);
    number("nearClipPlane", m_Lens.NearClipPlane);
    number("farClipPlane", m_Lens.FarClipPlane);
    auto it = fields.find("followOffset");
    if (it == fields.end()) return;
    bool ok = it->is_array() && it->size() == 3 &&
              std::all_of(it->begin(), it->end(), [](const nlohmann::json& v) { return v.is_number(); });
    if (!ok) {
        Console::Warning("VirtualCamera: the template field followOffset is not [x, y, z]");
        return;
    }
    body_.m_FollowOffset = {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
}

}  // namespace rook::rig
