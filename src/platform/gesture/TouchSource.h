#pragma once
// The touch screen as the frame loop sees it. Whatever stands in for the device (a script, a
// bot, a touch timeline, a test) injects finger events from any thread; at the start of the
// next frame they become that frame's touches, and every component asking during the frame
// gets the same answer. Positions are screen pixels with the origin at the bottom left.
//
// One frame shows each finger at most once, and never loses a phase: a finger that goes down
// and up between two frames is down in one frame and up in the next; moves that arrive
// between two frames are merged into one move (their motion adds up), and a lift right after
// them lifts in that same frame.

#include <cstddef>
#include <vector>

#include "platform/engine/math/Math.h"

namespace rook::gesture {

enum class TouchPhase {
    Began,       // the finger touched the screen this frame
    Moved,       // it moved this frame
    Stationary,  // it is down and did not move this frame
    Ended,       // it left the screen this frame
    Canceled,    // the device took the touch away (a call came in, too many fingers)
};

struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    engine::Vector2 position{0, 0};       // pixels, origin bottom left
    engine::Vector2 deltaPosition{0, 0};  // motion since the previous frame
    float deltaTime = 0;                  // clock seconds since the previous frame of this touch
};

class TouchSource {
public:
    // Any thread: a finger event for the next frame. `phase` is Began, Moved, Ended or
    // Canceled (Stationary is what a held finger without events is; injecting it changes
    // nothing). An event that does not fit the finger's state (Moved for a finger that is not
    // down, Began for one that is) is dropped with a warning when it would be applied.
    static void Inject(int fingerId, TouchPhase phase, engine::Vector2 position);

    // Main thread, during a frame: this frame's touches, in the order the fingers went down.
    static int touchCount();
    // The i-th touch of this frame; a default Touch (finger 0, Canceled) out of range.
    static Touch GetTouch(int index);
    static const std::vector<Touch>& touches();

private:
    friend void BeginTouchFrame();
    friend void ResetTouches();
    static void BeginFrame();
    static void Reset();
};

// Called by the frame loop only: the touches injected since the last frame become this
// frame's (fingers that ended or were cancelled in the last frame are gone).
void BeginTouchFrame();
// A fresh world: no finger down, nothing waiting.
void ResetTouches();

}  // namespace rook::gesture
