#pragma once
// An animator controller: named states, each playing a clip at a speed, and the state an
// animator enters first.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/assets/AssetLookup.h"
#include "platform/engine/scene/Object.h"

namespace rook::engine {

class AnimationClip;

struct AnimatorState {
    std::string name;
    std::string clipName;                 // as described, even when the clip was not found
    std::shared_ptr<AnimationClip> clip;  // null when not found
    float speed = 1.0f;
};

class RuntimeAnimatorController final : public Object {
    struct Key {
        explicit Key() = default;
    };

public:
    static constexpr std::string_view kTypeName = "RuntimeAnimatorController";

    RuntimeAnimatorController(Key, std::string name, std::vector<AnimatorState> states, std::string defaultState);

    // The ".controller" description (docs/formats.md); clips are looked up through `lookup`.
    // A clip found nowhere is warned about and its name kept; a default state that names no
    // state is warned about and the first state taken. Null for a description that is not a
    // JSON object.
    static std::shared_ptr<RuntimeAnimatorController> FromJson(std::string_view bytes, std::string name,
                                                               const AssetLookup& lookup);

    std::string_view TypeName() const override { return kTypeName; }

    const std::vector<AnimatorState>& states() const;
    // Null when there is no such state.
    const AnimatorState* GetState(std::string_view stateName) const;
    // "" for a controller without states.
    const std::string& defaultState() const;
    // The clips found, each once, in the order of the states.
    std::vector<std::shared_ptr<AnimationClip>> animationClips() const;

private:
    std::vector<AnimatorState> states_;
    std::string defaultState_;
};

}  // namespace rook::engine
