#pragma once
// The recognition rules, on their own: one frame's touches in, the frame's gesture records out,
// in the order they happen. It knows nothing of components or notifications; the gesture
// service feeds it every frame and hands on what it reports. docs/gestures.md lists the rules
// and their numbers.

#include <functional>
#include <memory>
#include <vector>

#include "platform/gesture/Gesture.h"
#include "platform/gesture/TouchSource.h"

namespace rook::gesture {

// Which of two readings of a finger that moves wins while it could still be either.
enum class GesturePriority {
    Tap,   // a long tap that has begun stays a long tap when the finger then moves away
    Drag,  // moving out of the tap radius always starts a drag, ending a long tap begun before
};

struct GestureSettings {
    bool enable = true;                 // all recognition
    float longTapTime = 1.0f;           // seconds held in place before a long tap; also a tap's limit
    float tapMaxMove = 10;              // pixels a tap may stray from where it began; drag threshold
    float doubleTapInterval = 0.3f;     // seconds from one tap's release to the next one's
    float doubleTapMaxDistance = 40;    // pixels between the two taps of a double tap
    float swipeMinSpeed = 1000;         // pixels per second of a frame's motion that make a drag a swipe
    bool enableTwoFingers = true;       // two-finger gestures (pinch, twist, two-finger drag and swipe)
    bool enablePinch = true;
    float minPinchLength = 0;           // pixels the finger distance must change before a pinch begins
    bool enableTwist = true;
    float minTwistAngle = 5;            // degrees the fingers must turn before a twist begins
    bool enableTwoFingerSwipe = true;
    GesturePriority priority = GesturePriority::Tap;
};

// What picking found under a finger.
struct Picked {
    std::shared_ptr<engine::GameObject> object;
    std::shared_ptr<engine::Component> camera;
    bool isGuiCamera = false;
};

class GestureRecognizer {
public:
    using Emit = std::function<void(const Gesture&)>;

    // Asked once when a finger goes down (when set).
    std::function<Picked(engine::Vector2 position)> pick;
    // Asked when a finger goes down and when it leaves (when set).
    std::function<bool(engine::Vector2 position)> overUI;

    // One frame: `touches` as the touch source gives them, `now` the frame's clock time in
    // seconds, `dt` the seconds since the previous frame. Settings are read as the frame goes,
    // so a handler that changes one affects the rest of the frame.
    void Update(const std::vector<Touch>& touches, double now, float dt, const GestureSettings& settings, const Emit& emit);

    // Forgets every finger and tap (recognition switched off, a fresh world).
    void Reset();

private:
    struct Finger {
        int id = 0;
        engine::Vector2 start{0, 0};
        double startTime = 0;
        float maxDistance = 0;      // farthest it has been from `start`
        bool tapCandidate = true;   // still within the tap radius and not taken by two fingers
        bool dragging = false;
        bool swiping = false;
        bool longTap = false;
        bool takenByPair = false;   // was part of a two-finger touch: no more one-finger gestures
        bool overUI = false;
        Picked picked;
    };
    struct Pair {
        bool active = false;
        int a = 0, b = 0;  // finger ids, in the order they went down
        engine::Vector2 startMid{0, 0}, prevMid{0, 0};
        float startDistance = 0, prevDistance = 0;
        float prevAngle = 0, turned = 0;
        double startTime = 0;
        bool pinching = false, twisting = false, dragging = false, swiping = false;
    };

    Finger* FindFinger(int id);
    void UpdatePair(const std::vector<Touch>& touches, double now, float dt, const GestureSettings& s, const Emit& emit,
                    std::vector<int>& pairEnded);
    void EndPair(const Gesture& base, bool canceled, const Emit& emit);
    void CloseOneFinger(Finger& f, Gesture g, const Emit& emit);
    void UpdateOneFinger(Finger& f, const Touch& t, double now, float dt, const GestureSettings& s, int count,
                         const Emit& emit);

    std::vector<Finger> fingers_;
    Pair pair_;
    bool hasLastTap_ = false;
    double lastTapTime_ = 0;
    engine::Vector2 lastTapPosition_{0, 0};
};

}  // namespace rook::gesture
