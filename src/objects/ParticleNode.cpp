/*
 * Collects the particle systems below its object once, on waking, and later starts as many from
 * the front of that list as its count allows.
 */
#include "objects/ParticleNode.h"

#include <algorithm>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/engine/assets/AssetJson.h"
#include "platform/engine/device/Console.h"
#include "platform/engine/scene/ComponentRegistry.h"
#include "platform/engine/scene/GameObject.h"

namespace rook {

ROOK_REGISTER_COMPONENT(ParticleNode);

// The true takes in systems on inactive objects too.
void ParticleNode::Awake() { _particleList = gameObject()->GetComponentsInChildren<engine::ParticleSystem>(true); }

void ParticleNode::Play() {
    CheckAlive();
    const int collected = static_cast<int>(_particleList.size());
    if (_count > collected) {
        engine::Console::Error(Describe() + ": _count " + std::to_string(_count) + " is more than the " +
                               std::to_string(collected) + " particle systems found");
    }
    // With 4 collected, a _count of 9 gives 4 and -1 gives 0.
    const int n = std::clamp(_count, 0, collected);
    for (int i = 0; i < n; ++i) {
        if (engine::IsAlive(_particleList[i])) _particleList[i]->Play();
    }
}

void ParticleNode::Deserialize(const nlohmann::json& fields) {
    _count = engine::AssetJson::Integer(fields, "count", _count, "ParticleNode on '" + storedName() + "'");
}

void ParticleNode::CopyTo(engine::Component& clone) const {
    // The list stays behind because the clone's own Awake collects the clone's systems.
    static_cast<ParticleNode&>(clone)._count = _count;
}

}  // namespace rook
