/*
 * Builds an animator controller from JSON and answers queries about its states. FromJson filters
 * the described states, resolves their clips through the lookup and settles the default state
 * before it constructs the object, so state names are unique and not empty, and the default names
 * a kept state or is "" when there are none. The accessors rely on this and only read, after
 * checking that the object is still alive.
 */
#include "platform/engine/assets/RuntimeAnimatorController.h"

#include <algorithm>
#include <utility>

#include "platform/engine/assets/AnimationClip.h"
#include "platform/engine/assets/AssetJson.h"
#include "platform/engine/device/Console.h"

namespace rook::engine {

// Key is private to the class, so outside code cannot name it to build a controller, while
// make_shared can still reach this public constructor. Nothing is checked here; FromJson has done
// that.
RuntimeAnimatorController::RuntimeAnimatorController(Key, std::string name, std::vector<AnimatorState> states,
                                                     std::string defaultState)
    : Object(std::move(name)), states_(std::move(states)), defaultState_(std::move(defaultState)) {}

std::shared_ptr<RuntimeAnimatorController> RuntimeAnimatorController::FromJson(std::string_view bytes, std::string name,
                                                                               const AssetLookup& lookup) {
    const std::string what = "RuntimeAnimatorController '" + name + "'";
    auto json = AssetJson::Parse(bytes, what);
    if (!json) return nullptr;
    std::vector<AnimatorState> states;
    const auto& list = AssetJson::List(*json, "states", what);
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto& item = list[i];
        // The index counts described states, including those left out, so a warning points at the
        // place in the JSON.
        const std::string itemWhat = what + " state " + std::to_string(i);
        AnimatorState state{AssetJson::Text(item, "name", "", itemWhat), AssetJson::Text(item, "clip", "", itemWhat),
                            nullptr, AssetJson::Number(item, "speed", 1.0f, itemWhat)};
        if (state.name.empty()) {
            Console::Warning(itemWhat + ": a state needs a \"name\"; left out");
            continue;
        }
        // Only kept states are compared, and the first of a name wins.
        if (std::any_of(states.begin(), states.end(), [&](const AnimatorState& s) { return s.name == state.name; })) {
            Console::Warning(what + ": a second state named '" + state.name + "' is left out");
            continue;
        }
        // A state without a clip name is valid and gives no warning. One whose clip is not found
        // is kept too, with a null clip.
        if (!state.clipName.empty()) {
            state.clip = LookUp<AnimationClip>(lookup, state.clipName);
            if (!state.clip) {
                Console::Warning(what + ": the clip '" + state.clipName + "' of the state '" + state.name +
                                 "' is in none of the loaded bundles");
            }
        }
        states.push_back(std::move(state));
    }
    std::string defaultState = AssetJson::Text(*json, "defaultState", "", what);
    // This runs after the filtering, so the default can only match a state that was kept.
    const bool known =
        std::any_of(states.begin(), states.end(), [&](const AnimatorState& s) { return s.name == defaultState; });
    // An absent default also lands here, since no kept state has an empty name, and takes the
    // first state silently. With the single state "wait", the default "nope" gives a warning and
    // becomes "wait".
    if (!known) {
        if (!defaultState.empty()) {
            Console::Warning(
                what + ": the default state '" + defaultState + "' is not one of its states; " +
                (states.empty() ? "it has none" : "the first state '" + states.front().name + "' is taken"));
        }
        defaultState = states.empty() ? "" : states.front().name;
    }
    return std::make_shared<RuntimeAnimatorController>(Key{}, std::move(name), std::move(states),
                                                       std::move(defaultState));
}

const std::vector<AnimatorState>& RuntimeAnimatorController::states() const {
    CheckAlive();
    return states_;
}

// The result points into states_, so it must not be used after the controller object is gone.
const AnimatorState* RuntimeAnimatorController::GetState(std::string_view stateName) const {
    CheckAlive();
    for (const auto& s : states_) {
        if (s.name == stateName) return &s;
    }
    return nullptr;
}

const std::string& RuntimeAnimatorController::defaultState() const {
    CheckAlive();
    return defaultState_;
}

std::vector<std::shared_ptr<AnimationClip>> RuntimeAnimatorController::animationClips() const {
    CheckAlive();
    std::vector<std::shared_ptr<AnimationClip>> clips;
    for (const auto& s : states_) {
        // Clips are compared by object, not by name. States playing idle, run, run and a missing
        // clip give two entries, idle and run.
        if (s.clip && std::find(clips.begin(), clips.end(), s.clip) == clips.end()) clips.push_back(s.clip);
    }
    return clips;
}

}  // namespace rook::engine
