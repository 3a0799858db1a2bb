#pragma once
// A data asset of camera tuning values: tween times, zoom limits and the curves that map a
// zoom to a rotation and a position. The shell only defines it; scripts and assets read it.
// Its stored form is JSON (CameraSettingJson.h).

#include "platform/engine/math/AnimationCurve.h"
#include "platform/engine/math/Math.h"

namespace rook {

class CameraSetting {
public:
    float TweenTime = 0.5f;
    float TouchTweenTime = 0.5f;
    float MoveSpeed = 2.0f;
    float Threshold = 10.0f;
    engine::AnimationCurve TweenCurve;
    float ZoomFactor = 100.0f;
    float ZoomSpeed = 2.0f;
    engine::Vector3 MaxRotation{0.0f};
    engine::Vector3 MinRotation{0.0f};
    engine::AnimationCurve ZoomRotationCurve;
    engine::Vector3 MaxPosition{0.0f};
    engine::Vector3 MinPosition{0.0f};
    engine::AnimationCurve ZoomPositionCurve;
    float MaxZoomSize = 10.0f;
    float MinZoomSize = 3.0f;
    float FocusHeight = 1.0f;
};

}  // namespace rook
