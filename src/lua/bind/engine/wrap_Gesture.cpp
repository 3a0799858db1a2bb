// The gesture record for scripts: what the gesture service recognised, a value copied on
// every read (a script that changes a field changes its own copy). Screen figures are pixels
// with the origin at the bottom left; `type` is a GestureType and `swipe` a SwipeDirection.

#include <memory>

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "platform/engine/scene/Component.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/gesture/Gesture.h"

namespace {

using rook::gesture::Gesture;
using rook::gesture::GestureType;
using rook::gesture::SwipeDirection;

template <class E>
lua_Integer Kind(E value) {
    return static_cast<lua_Integer>(value);
}

}  // namespace

ROOK_SCRIPT_FACE(Gesture) {
    rook::lua::ExposeEnum(env, "GestureType",
                          {
                              {"TouchStart", Kind(GestureType::TouchStart)},
                              {"TouchDown", Kind(GestureType::TouchDown)},
                              {"TouchUp", Kind(GestureType::TouchUp)},
                              {"SimpleTap", Kind(GestureType::SimpleTap)},
                              {"DoubleTap", Kind(GestureType::DoubleTap)},
                              {"LongTapStart", Kind(GestureType::LongTapStart)},
                              {"LongTap", Kind(GestureType::LongTap)},
                              {"LongTapEnd", Kind(GestureType::LongTapEnd)},
                              {"DragStart", Kind(GestureType::DragStart)},
                              {"Drag", Kind(GestureType::Drag)},
                              {"DragEnd", Kind(GestureType::DragEnd)},
                              {"SwipeStart", Kind(GestureType::SwipeStart)},
                              {"Swipe", Kind(GestureType::Swipe)},
                              {"SwipeEnd", Kind(GestureType::SwipeEnd)},
                              {"PinchIn", Kind(GestureType::PinchIn)},
                              {"PinchOut", Kind(GestureType::PinchOut)},
                              {"PinchEnd", Kind(GestureType::PinchEnd)},
                              {"Twist", Kind(GestureType::Twist)},
                              {"TwistEnd", Kind(GestureType::TwistEnd)},
                              {"TouchStart2Fingers", Kind(GestureType::TouchStart2Fingers)},
                              {"DragStart2Fingers", Kind(GestureType::DragStart2Fingers)},
                              {"Drag2Fingers", Kind(GestureType::Drag2Fingers)},
                              {"DragEnd2Fingers", Kind(GestureType::DragEnd2Fingers)},
                              {"SwipeStart2Fingers", Kind(GestureType::SwipeStart2Fingers)},
                              {"Swipe2Fingers", Kind(GestureType::Swipe2Fingers)},
                              {"SwipeEnd2Fingers", Kind(GestureType::SwipeEnd2Fingers)},
                              {"Cancel", Kind(GestureType::Cancel)},
                              {"Cancel2Fingers", Kind(GestureType::Cancel2Fingers)},
                              {"OverUIElement", Kind(GestureType::OverUIElement)},
                              {"UIElementTouchUp", Kind(GestureType::UIElementTouchUp)},
                          });
    rook::lua::ExposeEnum(env, "SwipeDirection",
                          {{"None", Kind(SwipeDirection::None)},
                           {"Left", Kind(SwipeDirection::Left)},
                           {"Right", Kind(SwipeDirection::Right)},
                           {"Up", Kind(SwipeDirection::Up)},
                           {"Down", Kind(SwipeDirection::Down)}});
    rook::lua::ClassBuilder<Gesture>(env, "Gesture")
        .Property("type", [](const Gesture& g) { return Kind(g.type); })
        .Property("fingerIndex", [](const Gesture& g) { return g.fingerIndex; })
        .Property("touchCount", [](const Gesture& g) { return g.touchCount; })
        .Property("position", [](const Gesture& g) { return g.position; })
        .Property("startPosition", [](const Gesture& g) { return g.startPosition; })
        .Property("deltaPosition", [](const Gesture& g) { return g.deltaPosition; })
        .Property("deltaTime", [](const Gesture& g) { return g.deltaTime; })
        .Property("actionTime", [](const Gesture& g) { return g.actionTime; })
        .Property("deltaPinch", [](const Gesture& g) { return g.deltaPinch; })
        .Property("twistAngle", [](const Gesture& g) { return g.twistAngle; })
        .Property("swipeVector", [](const Gesture& g) { return g.swipeVector; })
        .Property("swipeLength", [](const Gesture& g) { return g.swipeLength; })
        .Property("swipeSpeed", [](const Gesture& g) { return g.swipeSpeed; })
        .Property("swipe", [](const Gesture& g) { return Kind(g.swipe); })
        .Property("pickedObject", [](const Gesture& g) { return g.pickedObject; })
        .Property("pickedCamera", [](const Gesture& g) { return g.pickedCamera; })
        .Property("isGuiCamera", [](const Gesture& g) { return g.isGuiCamera; })
        .Property("isOverUIElement", [](const Gesture& g) { return g.isOverUIElement; });
}
