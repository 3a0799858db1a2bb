#pragma once
// A keyed curve: values at key times joined by cubic Hermite segments, as tuning tables of
// game code describe braking factors and zoom ramps. Outside the keys the curve holds the
// value of the nearest key. A curve without keys reads 1 everywhere, so an unset curve
// used as a factor changes nothing.

#include <initializer_list>
#include <vector>

namespace rook::engine {

struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    // Slopes (value per unit of time) arriving at and leaving the key. An infinite tangent
    // makes the segment a step: it holds the left key's value up to the right key.
    float inTangent = 0.0f;
    float outTangent = 0.0f;

    Keyframe() = default;
    Keyframe(float t, float v, float in = 0.0f, float out = 0.0f) : time(t), value(v), inTangent(in), outTangent(out) {}
    friend bool operator==(const Keyframe&, const Keyframe&) = default;
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    // Keys in any order; they are sorted by time. Of keys sharing a time the first is kept.
    AnimationCurve(std::initializer_list<Keyframe> keys);
    explicit AnimationCurve(const std::vector<Keyframe>& keys);

    float Evaluate(float time) const;

    // Inserts the key in time order and answers its index, or -1 (nothing changes) when a
    // key at that time exists already or the key is not finite in time or value.
    int AddKey(const Keyframe& key);
    int AddKey(float time, float value) { return AddKey(Keyframe(time, value)); }
    // Removes the key at `index`; an index outside the keys is ignored.
    void RemoveKey(int index);

    const std::vector<Keyframe>& keys() const { return keys_; }
    void SetKeys(const std::vector<Keyframe>& keys);
    int length() const { return static_cast<int>(keys_.size()); }

private:
    std::vector<Keyframe> keys_;  // strictly increasing times
};

}  // namespace rook::engine
