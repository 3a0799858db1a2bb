/*
 * Builds animation clips from JSON and keeps their events ordered by time. FromJson is lenient:
 * only unparsable input yields no clip, while bad values are replaced and unusable events dropped,
 * each with a warning. Both loaded and later added events go through AddEvent, which maintains the
 * order. Accessors call CheckAlive before touching the clip's data.
 */
#include "platform/engine/assets/AnimationClip.h"

#include <algorithm>
#include <utility>

#include "platform/engine/assets/AssetJson.h"
#include "platform/engine/device/Console.h"

namespace rook::engine {

AnimationClip::AnimationClip(std::string name, float length, float frameRate, bool loop)
    : Object(std::move(name)), length_(length), frameRate_(frameRate), loop_(loop) {}

std::shared_ptr<AnimationClip> AnimationClip::FromJson(std::string_view bytes, std::string name) {
    // Built before the name is moved into the clip, as the warnings below still need it.
    const std::string what = "AnimationClip '" + name + "'";
    auto json = AssetJson::Parse(bytes, what);
    if (!json) return nullptr;
    float length = AssetJson::Number(*json, "length", 0.0f, what);
    if (length < 0) {
        AssetJson::Warn(what, "length", "0 or more");
        length = 0;
    }
    float frameRate = AssetJson::Number(*json, "frameRate", 30.0f, what);
    if (frameRate <= 0) {
        AssetJson::Warn(what, "frameRate", "above 0");
        frameRate = 30.0f;
    }
    auto clip = std::make_shared<AnimationClip>(std::move(name), length, frameRate,
                                                AssetJson::Flag(*json, "loop", false, what));
    const auto& list = AssetJson::List(*json, "events", what);
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto& item = list[i];
        // Numbers the event by its place in the JSON list, which can differ from its place in the
        // clip after sorting and skipping.
        const std::string itemWhat = what + " event " + std::to_string(i);
        AnimationEvent event{AssetJson::Number(item, "time", 0.0f, itemWhat),
                             AssetJson::Text(item, "functionName", "", itemWhat),
                             AssetJson::Text(item, "stringParameter", "", itemWhat),
                             AssetJson::Number(item, "floatParameter", 0.0f, itemWhat),
                             AssetJson::Integer(item, "intParameter", 0, itemWhat)};
        if (event.functionName.empty()) {
            Console::Warning(itemWhat + ": an event needs a \"functionName\"; left out");
            continue;
        }
        clip->AddEvent(std::move(event));
    }
    return clip;
}

float AnimationClip::length() const {
    CheckAlive();
    return length_;
}

float AnimationClip::frameRate() const {
    CheckAlive();
    return frameRate_;
}

bool AnimationClip::isLooping() const {
    CheckAlive();
    return loop_;
}

// Refers to the clip's own list, so a later AddEvent may invalidate references and iterators into
// it.
const std::vector<AnimationEvent>& AnimationClip::events() const {
    CheckAlive();
    return events_;
}

void AnimationClip::AddEvent(AnimationEvent event) {
    CheckAlive();
    // Finds the first event strictly later than the new one, so events with equal times keep the
    // order in which they were added: with times 1, 2, 2, a new 2 goes to index 3 and a 1.5 to
    // index 1.
    auto at = std::upper_bound(events_.begin(), events_.end(), event.time,
                               [](float t, const AnimationEvent& e) { return t < e.time; });
    events_.insert(at, std::move(event));
}

}  // namespace rook::engine
