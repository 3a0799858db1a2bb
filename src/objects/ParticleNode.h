#pragma once
// Plays a group of particle systems: those on its object and below it, collected when the
// component wakes, in hierarchy order; Play starts the first `_count` of them.

#include <memory>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/engine/scene/Behaviour.h"
#include "platform/engine/scene/ParticleSystem.h"

namespace rook {

class ParticleNode final : public engine::Behaviour {
    ROOK_COMPONENT(ParticleNode)

public:
    ParticleNode() = default;

    std::vector<std::shared_ptr<engine::ParticleSystem>> _particleList;
    int _count = 0;

    // A `_count` beyond the collected systems plays them all, with an error naming both.
    void Play();

    // Template field: "count".
    void Deserialize(const nlohmann::json& fields) override;

protected:
    void Awake() override;
    void CopyTo(engine::Component& clone) const override;
    bool TakesFixedUpdate() const override { return false; }
    bool TakesUpdate() const override { return false; }
    bool TakesLateUpdate() const override { return false; }
};

}  // namespace rook
