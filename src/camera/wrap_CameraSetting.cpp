// CameraSetting for scripts: CameraSetting() makes one with the defaults, every value reads
// and writes as a field. Curves read as tables of keys, each {time, value, inTangent,
// outTangent}, made on each read (changing one changes the script's copy); assigning such a
// table replaces the curve's keys.

#include <vector>

#include "camera/CameraSetting.h"
#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"

namespace {

using rook::CameraSetting;
using rook::engine::AnimationCurve;
using Keys = std::vector<std::vector<float>>;

Keys ToKeys(const AnimationCurve& curve) {
    Keys keys;
    for (const auto& k : curve.keys()) keys.push_back({k.time, k.value, k.inTangent, k.outTangent});
    return keys;
}

// Keys of one or two numbers take zero tangents; keys with fewer, or a repeated time, are
// left out (AnimationCurve keeps the first of a time).
AnimationCurve FromKeys(const Keys& keys) {
    std::vector<rook::engine::Keyframe> frames;
    for (const auto& k : keys) {
        if (k.size() < 2) continue;
        frames.emplace_back(k[0], k[1], k.size() > 2 ? k[2] : 0.0f, k.size() > 3 ? k[3] : 0.0f);
    }
    return AnimationCurve(frames);
}

template <AnimationCurve CameraSetting::*Member>
Keys Get(const CameraSetting& s) {
    return ToKeys(s.*Member);
}
template <AnimationCurve CameraSetting::*Member>
void Set(CameraSetting& s, const Keys& keys) {
    s.*Member = FromKeys(keys);
}

}  // namespace

ROOK_SCRIPT_FACE(CameraSetting) {
    rook::lua::ClassBuilder<CameraSetting>(env, "CameraSetting")
        .Constructor<>()
        .Field("TweenTime", &CameraSetting::TweenTime)
        .Field("TouchTweenTime", &CameraSetting::TouchTweenTime)
        .Field("MoveSpeed", &CameraSetting::MoveSpeed)
        .Field("Threshold", &CameraSetting::Threshold)
        .Property("TweenCurve", &Get<&CameraSetting::TweenCurve>, &Set<&CameraSetting::TweenCurve>)
        .Field("ZoomFactor", &CameraSetting::ZoomFactor)
        .Field("ZoomSpeed", &CameraSetting::ZoomSpeed)
        .Field("MaxRotation", &CameraSetting::MaxRotation)
        .Field("MinRotation", &CameraSetting::MinRotation)
        .Property("ZoomRotationCurve", &Get<&CameraSetting::ZoomRotationCurve>, &Set<&CameraSetting::ZoomRotationCurve>)
        .Field("MaxPosition", &CameraSetting::MaxPosition)
        .Field("MinPosition", &CameraSetting::MinPosition)
        .Property("ZoomPositionCurve", &Get<&CameraSetting::ZoomPositionCurve>, &Set<&CameraSetting::ZoomPositionCurve>)
        .Field("MaxZoomSize", &CameraSetting::MaxZoomSize)
        .Field("MinZoomSize", &CameraSetting::MinZoomSize)
        .Field("FocusHeight", &CameraSetting::FocusHeight);
}
