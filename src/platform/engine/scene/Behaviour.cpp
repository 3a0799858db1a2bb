#include "platform/engine/scene/Behaviour.h"

#include "platform/engine/scene/GameObject.h"
#include "platform/engine/scene/Lifecycle.h"

namespace rook::engine {

bool Behaviour::enabled() const {
    CheckAlive();
    return enabled_;
}

void Behaviour::SetEnabled(bool enabled) {
    CheckAlive();
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    Lifecycle::Refresh(*this);
}

bool Behaviour::isActiveAndEnabled() const {
    CheckAlive();
    auto owner = gameObject_.lock();
    return enabled_ && owner && owner->activeInHierarchy();
}

}  // namespace rook::engine
