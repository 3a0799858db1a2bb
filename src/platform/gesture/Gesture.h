#pragma once
// The gesture record: what the gesture service recognised, one record per notification. Screen
// figures are pixels with the origin at the bottom left, times are clock seconds.

#include <memory>
#include <string_view>

#include "platform/engine/math/Math.h"

namespace rook::engine {
class Component;
class GameObject;
}  // namespace rook::engine

namespace rook::gesture {

// Every kind of record the service raises; each has its own notification.
enum class GestureType {
    TouchStart,          // a finger went down
    TouchDown,           // a finger is held (every frame after the one it went down in)
    TouchUp,             // a finger left the screen
    SimpleTap,           // a short touch that stayed in place
    DoubleTap,           // the second of two taps close in time and place
    LongTapStart,        // a touch held in place for the long-tap time
    LongTap,             // a long tap held on (every frame after its start)
    LongTapEnd,          // a long tap's finger left the screen
    DragStart,           // a finger moved out of its tap radius
    Drag,                // a dragging finger moved
    DragEnd,             // a dragging finger left the screen
    SwipeStart,          // a drag moved faster than the swipe speed
    Swipe,               // a swiping finger moved
    SwipeEnd,            // a swiping finger left the screen
    PinchIn,             // two fingers closed in
    PinchOut,            // two fingers spread out
    PinchEnd,            // a pinch's fingers parted from the screen
    Twist,               // two fingers turned about their midpoint
    TwistEnd,            // a twist's fingers parted from the screen
    TouchStart2Fingers,  // a second finger went down
    DragStart2Fingers,   // two fingers moved together out of the tap radius
    Drag2Fingers,        // a two-finger drag moved
    DragEnd2Fingers,     // a two-finger touch ended (one of its fingers left)
    SwipeStart2Fingers,  // a two-finger drag moved faster than the swipe speed
    Swipe2Fingers,       // a two-finger swipe moved
    SwipeEnd2Fingers,    // a two-finger swipe ended
    Cancel,              // the device cancelled a touch
    Cancel2Fingers,      // the device cancelled one finger of a two-finger touch
    OverUIElement,       // a finger went down over a UI element
    UIElementTouchUp,    // a finger left the screen over a UI element
};
inline constexpr int kGestureTypeCount = static_cast<int>(GestureType::UIElementTouchUp) + 1;

// "SimpleTap", "PinchIn", ...: the enumerator's name.
std::string_view GestureTypeName(GestureType type);

enum class SwipeDirection { None, Left, Right, Up, Down };

struct Gesture {
    GestureType type = GestureType::TouchStart;
    // The finger of a one-finger record; -1 for a record of two fingers.
    int fingerIndex = -1;
    // Fingers on the screen in the frame of the record, counting those that leave in it.
    int touchCount = 0;
    // The finger's position; for two fingers their midpoint.
    engine::Vector2 position{0, 0};
    // Where the finger (the midpoint) was when the touch began.
    engine::Vector2 startPosition{0, 0};
    // Motion since the previous frame.
    engine::Vector2 deltaPosition{0, 0};
    // The frame's clock time (seconds since the previous frame).
    float deltaTime = 0;
    // Seconds since the touch began.
    float actionTime = 0;
    // Pinch: change of the distance between the two fingers this frame, in pixels; positive
    // when they spread (pinch out), negative when they close in (pinch in).
    float deltaPinch = 0;
    // Twist: change of the angle of the line between the two fingers this frame, in degrees,
    // positive counter-clockwise on the screen.
    float twistAngle = 0;
    // Swipe: from the start position to here, its length, its mean speed in pixels per
    // second, and its main direction.
    engine::Vector2 swipeVector{0, 0};
    float swipeLength = 0;
    float swipeSpeed = 0;
    SwipeDirection swipe = SwipeDirection::None;
    // What picking found under the finger when the touch began (empty without picking).
    std::shared_ptr<engine::GameObject> pickedObject;
    std::shared_ptr<engine::Component> pickedCamera;
    bool isGuiCamera = false;
    // Whether the finger went down over a UI element.
    bool isOverUIElement = false;
};

}  // namespace rook::gesture
