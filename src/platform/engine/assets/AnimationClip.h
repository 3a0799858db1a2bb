#pragma once
// An animation clip: its length, frame rate, whether it loops, and the events it fires by
// time. Headless, no curves are kept; animators time their states by the clip.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/scene/Object.h"

namespace rook::engine {

struct AnimationEvent {
    float time = 0.0f;  // seconds from the clip's start
    std::string functionName;
    std::string stringParameter;
    float floatParameter = 0.0f;
    int intParameter = 0;
};

class AnimationClip final : public Object {
public:
    static constexpr std::string_view kTypeName = "AnimationClip";

    explicit AnimationClip(std::string name = "", float length = 0.0f, float frameRate = 30.0f, bool loop = false);

    // The ".anim" description (docs/formats.md). Null for a description that is not a JSON
    // object; an event without a function is left out with a warning.
    static std::shared_ptr<AnimationClip> FromJson(std::string_view bytes, std::string name);

    std::string_view TypeName() const override { return kTypeName; }

    // Seconds.
    float length() const;
    float frameRate() const;
    bool isLooping() const;
    // By time; events of equal time keep the order they were added in.
    const std::vector<AnimationEvent>& events() const;
    void AddEvent(AnimationEvent event);

private:
    float length_;
    float frameRate_;
    bool loop_;
    std::vector<AnimationEvent> events_;
};

}  // namespace rook::engine
