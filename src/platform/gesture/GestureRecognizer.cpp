#include "platform/gesture/GestureRecognizer.h"

#include <algorithm>
#include <cmath>

namespace rook::gesture {
namespace {

// Frame times are sums of 1/30 s steps: a limit reached "exactly" must not miss by rounding.
constexpr double kTimeSlack = 1e-6;

bool Ending(const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; }

bool Moved(engine::Vector2 delta) { return delta.x != 0 || delta.y != 0; }

const Touch* FindTouch(const std::vector<Touch>& touches, int id) {
    for (const Touch& t : touches) {
        if (t.fingerId == id) return &t;
    }
    return nullptr;
}

SwipeDirection DirectionOf(engine::Vector2 v) {
    if (!Moved(v)) return SwipeDirection::None;
    if (std::abs(v.x) >= std::abs(v.y)) return v.x > 0 ? SwipeDirection::Right : SwipeDirection::Left;
    return v.y > 0 ? SwipeDirection::Up : SwipeDirection::Down;
}

void FillSwipe(Gesture& g, float elapsed) {
    g.swipeVector = g.position - g.startPosition;
    g.swipeLength = glm::length(g.swipeVector);
    g.swipeSpeed = elapsed > 0 ? g.swipeLength / elapsed : 0;
    g.swipe = DirectionOf(g.swipeVector);
}

// Degrees of the line from a to b, counter-clockwise from the screen's x axis.
float AngleOf(engine::Vector2 a, engine::Vector2 b) {
    return glm::degrees(std::atan2(b.y - a.y, b.x - a.x));
}

// The turn from one angle to the next, the short way round: (-180, 180].
float TurnBetween(float from, float to) {
    float d = std::fmod(to - from, 360.0f);
    if (d > 180) d -= 360;
    if (d <= -180) d += 360;
    return d;
}

Gesture With(Gesture g, GestureType type) {
    g.type = type;
    return g;
}

}  // namespace

void GestureRecognizer::Reset() {
    fingers_.clear();
    pair_ = Pair{};
    hasLastTap_ = false;
}

GestureRecognizer::Finger* GestureRecognizer::FindFinger(int id) {
    for (Finger& f : fingers_) {
        if (f.id == id) return &f;
    }
    return nullptr;
}

void GestureRecognizer::Update(const std::vector<Touch>& touches, double now, float dt, const GestureSettings& s,
                               const Emit& emit) {
    if (!s.enable) {
        Reset();
        return;
    }
    const int count = static_cast<int>(touches.size());

    // A finger the recognizer did not see go down (it touched while recognition was off) is
    // left alone until it leaves; a finger it knows that is no longer there was reset away.
    std::erase_if(fingers_, [&](const Finger& f) { return FindTouch(touches, f.id) == nullptr; });

    // Touch level: every finger, whatever gesture it is part of.
    for (const Touch& t : touches) {
        Finger* f = FindFinger(t.fingerId);
        Gesture g;
        g.fingerIndex = t.fingerId;
        g.touchCount = count;
        g.position = t.position;
        g.deltaPosition = t.deltaPosition;
        g.deltaTime = dt;
        if (t.phase == TouchPhase::Began) {
            if (f) continue;  // cannot happen: the source refuses a second Began
            Finger fresh;
            fresh.id = t.fingerId;
            fresh.start = t.position;
            fresh.startTime = now;
            fresh.overUI = overUI && overUI(t.position);
            if (pick) fresh.picked = pick(t.position);
            fingers_.push_back(fresh);
            f = &fingers_.back();
        }
        if (!f) continue;
        g.startPosition = f->start;
        g.actionTime = static_cast<float>(now - f->startTime);
        g.pickedObject = f->picked.object;
        g.pickedCamera = f->picked.camera;
        g.isGuiCamera = f->picked.isGuiCamera;
        g.isOverUIElement = f->overUI;
        switch (t.phase) {
            case TouchPhase::Began:
                emit(With(g, GestureType::TouchStart));
                if (f->overUI) emit(With(g, GestureType::OverUIElement));
                break;
            case TouchPhase::Moved:
            case TouchPhase::Stationary: emit(With(g, GestureType::TouchDown)); break;
            case TouchPhase::Ended:
                emit(With(g, GestureType::TouchUp));
                if (overUI && overUI(t.position)) emit(With(g, GestureType::UIElementTouchUp));
                break;
            case TouchPhase::Canceled: break;
        }
    }

    std::vector<int> pairEnded;
    UpdatePair(touches, now, dt, s, emit, pairEnded);

    for (const Touch& t : touches) {
        Finger* f = FindFinger(t.fingerId);
        if (!f || t.phase == TouchPhase::Began) continue;
        if (std::find(pairEnded.begin(), pairEnded.end(), t.fingerId) != pairEnded.end()) continue;
        if (pair_.active && (t.fingerId == pair_.a || t.fingerId == pair_.b)) continue;
        UpdateOneFinger(*f, t, now, dt, s, count, emit);
    }

    std::erase_if(fingers_, [&](const Finger& f) {
        const Touch* t = FindTouch(touches, f.id);
        return !t || Ending(*t);
    });
}

void GestureRecognizer::UpdatePair(const std::vector<Touch>& touches, double now, float dt, const GestureSettings& s,
                                   const Emit& emit, std::vector<int>& pairEnded) {
    const int count = static_cast<int>(touches.size());
    auto base = [&](engine::Vector2 mid) {
        Gesture g;
        g.touchCount = count;
        g.position = mid;
        g.startPosition = pair_.startMid;
        g.deltaTime = dt;
        g.actionTime = static_cast<float>(now - pair_.startTime);
        return g;
    };

    if (!pair_.active) {
        if (!s.enableTwoFingers) return;
        // The first two fingers down that stay on the screen and are not over a UI element.
        std::vector<const Touch*> two;
        for (const Touch& t : touches) {
            const Finger* f = FindFinger(t.fingerId);
            if (f && !f->overUI && !Ending(t)) two.push_back(&t);
            if (two.size() == 2) break;
        }
        if (two.size() < 2) return;
        pair_ = Pair{};
        pair_.active = true;
        pair_.a = two[0]->fingerId;
        pair_.b = two[1]->fingerId;
        pair_.startMid = pair_.prevMid = (two[0]->position + two[1]->position) * 0.5f;
        pair_.startDistance = pair_.prevDistance = glm::distance(two[0]->position, two[1]->position);
        pair_.prevAngle = AngleOf(two[0]->position, two[1]->position);
        pair_.startTime = now;
        // What either finger had begun alone is over; neither makes a one-finger gesture again.
        for (const Touch* t : two) {
            Finger* f = FindFinger(t->fingerId);
            Gesture g;
            g.fingerIndex = t->fingerId;
            g.touchCount = count;
            g.position = t->position;
            g.startPosition = f->start;
            g.deltaTime = dt;
            g.actionTime = static_cast<float>(now - f->startTime);
            CloseOneFinger(*f, g, emit);
            f->takenByPair = true;
        }
        emit(With(base(pair_.startMid), GestureType::TouchStart2Fingers));
        return;
    }

    const Touch* ta = FindTouch(touches, pair_.a);
    const Touch* tb = FindTouch(touches, pair_.b);
    if (!ta || !tb) {  // a finger vanished without an end (a reset): nothing to close
        pair_ = Pair{};
        return;
    }
    const engine::Vector2 mid = (ta->position + tb->position) * 0.5f;
    const bool canceled = ta->phase == TouchPhase::Canceled || tb->phase == TouchPhase::Canceled;
    if (Ending(*ta) || Ending(*tb) || !s.enableTwoFingers) {
        pairEnded = {pair_.a, pair_.b};
        Gesture g = base(mid);
        g.deltaPosition = mid - pair_.prevMid;
        EndPair(g, canceled, emit);
        return;
    }

    Gesture g = base(mid);
    g.deltaPosition = mid - pair_.prevMid;
    const float distance = glm::distance(ta->position, tb->position);
    const float angle = AngleOf(ta->position, tb->position);
    const float dDistance = distance - pair_.prevDistance;
    const float dAngle = TurnBetween(pair_.prevAngle, angle);
    pair_.prevMid = mid;
    pair_.prevDistance = distance;
    pair_.prevAngle = angle;

    if (pair_.pinching && !s.enablePinch) {
        pair_.pinching = false;
        emit(With(g, GestureType::PinchEnd));
    }
    if (s.enablePinch) {
        if (!pair_.pinching && dDistance != 0 && std::abs(distance - pair_.startDistance) > s.minPinchLength) {
            pair_.pinching = true;
        }
        if (pair_.pinching && dDistance != 0) {
            Gesture p = g;
            p.deltaPinch = dDistance;
            emit(With(p, dDistance > 0 ? GestureType::PinchOut : GestureType::PinchIn));
        }
    }

    if (pair_.twisting && !s.enableTwist) {
        pair_.twisting = false;
        emit(With(g, GestureType::TwistEnd));
    }
    pair_.turned += dAngle;
    if (s.enableTwist) {
        if (!pair_.twisting && dAngle != 0 && std::abs(pair_.turned) >= s.minTwistAngle) pair_.twisting = true;
        if (pair_.twisting && dAngle != 0) {
            Gesture t = g;
            t.twistAngle = dAngle;
            emit(With(t, GestureType::Twist));
        }
    }

    bool dragStarted = false;
    if (!pair_.dragging && glm::distance(mid, pair_.startMid) > s.tapMaxMove) {
        pair_.dragging = dragStarted = true;
        emit(With(g, GestureType::DragStart2Fingers));
    } else if (pair_.dragging && Moved(g.deltaPosition)) {
        emit(With(g, GestureType::Drag2Fingers));
    }
    if (pair_.swiping && !s.enableTwoFingerSwipe) {
        pair_.swiping = false;
        Gesture e = g;
        FillSwipe(e, e.actionTime);
        emit(With(e, GestureType::SwipeEnd2Fingers));
    }
    if (pair_.dragging && s.enableTwoFingerSwipe) {
        Gesture w = g;
        FillSwipe(w, w.actionTime);
        const float speed = dt > 0 ? glm::length(g.deltaPosition) / dt : 0;
        if (!pair_.swiping && speed >= s.swipeMinSpeed) {
            pair_.swiping = true;
            emit(With(w, GestureType::SwipeStart2Fingers));
        } else if (pair_.swiping && Moved(g.deltaPosition) && !dragStarted) {
            emit(With(w, GestureType::Swipe2Fingers));
        }
    }
}

void GestureRecognizer::EndPair(const Gesture& base, bool canceled, const Emit& emit) {
    const Pair ended = pair_;
    pair_ = Pair{};
    if (ended.pinching) emit(With(base, GestureType::PinchEnd));
    if (ended.twisting) emit(With(base, GestureType::TwistEnd));
    if (ended.swiping) {
        Gesture e = base;
        FillSwipe(e, e.actionTime);
        emit(With(e, GestureType::SwipeEnd2Fingers));
    }
    emit(With(base, canceled ? GestureType::Cancel2Fingers : GestureType::DragEnd2Fingers));
}

void GestureRecognizer::CloseOneFinger(Finger& f, Gesture g, const Emit& emit) {
    g.deltaPosition = {0, 0};  // closed, not released: no last motion to glide on
    g.pickedObject = f.picked.object;
    g.pickedCamera = f.picked.camera;
    g.isGuiCamera = f.picked.isGuiCamera;
    if (f.swiping) {
        Gesture e = g;
        FillSwipe(e, e.actionTime);
        emit(With(e, GestureType::SwipeEnd));
    }
    if (f.dragging) emit(With(g, GestureType::DragEnd));
    if (f.longTap) emit(With(g, GestureType::LongTapEnd));
    f.swiping = f.dragging = f.longTap = false;
    f.tapCandidate = false;
}

void GestureRecognizer::UpdateOneFinger(Finger& f, const Touch& t, double now, float dt, const GestureSettings& s,
                                        int count, const Emit& emit) {
    Gesture g;
    g.fingerIndex = t.fingerId;
    g.touchCount = count;
    g.position = t.position;
    g.startPosition = f.start;
    g.deltaPosition = t.deltaPosition;
    g.deltaTime = dt;
    g.actionTime = static_cast<float>(now - f.startTime);
    g.pickedObject = f.picked.object;
    g.pickedCamera = f.picked.camera;
    g.isGuiCamera = f.picked.isGuiCamera;
    g.isOverUIElement = f.overUI;

    if (t.phase == TouchPhase::Canceled) {
        CloseOneFinger(f, g, emit);
        emit(With(g, GestureType::Cancel));
        return;
    }
    // A finger on a UI element belongs to the UI, and one that was part of a two-finger touch
    // stays out of one-finger gestures until it leaves.
    if (f.overUI || f.takenByPair) return;

    f.maxDistance = std::max(f.maxDistance, glm::distance(t.position, f.start));
    if (f.maxDistance > s.tapMaxMove) f.tapCandidate = false;

    bool dragStarted = false;
    if (!f.dragging && f.maxDistance > s.tapMaxMove && (s.priority == GesturePriority::Drag || !f.longTap)) {
        if (f.longTap) {
            f.longTap = false;
            emit(With(g, GestureType::LongTapEnd));
        }
        f.dragging = dragStarted = true;
        emit(With(g, GestureType::DragStart));
    } else if (f.dragging && Moved(t.deltaPosition)) {
        emit(With(g, GestureType::Drag));
    }

    if (f.dragging) {
        Gesture w = g;
        FillSwipe(w, w.actionTime);
        const float speed = dt > 0 ? glm::length(t.deltaPosition) / dt : 0;
        if (!f.swiping && speed >= s.swipeMinSpeed) {
            f.swiping = true;
            emit(With(w, GestureType::SwipeStart));
        } else if (f.swiping && Moved(t.deltaPosition) && !dragStarted) {
            emit(With(w, GestureType::Swipe));
        }
    }

    const bool held = now - f.startTime + kTimeSlack >= s.longTapTime;
    if (!f.dragging && !f.longTap && f.tapCandidate && held) {
        f.longTap = true;
        emit(With(g, GestureType::LongTapStart));
    } else if (f.longTap && t.phase != TouchPhase::Ended) {
        emit(With(g, GestureType::LongTap));
    }

    if (t.phase != TouchPhase::Ended) return;
    if (f.swiping) {
        Gesture e = g;
        FillSwipe(e, e.actionTime);
        emit(With(e, GestureType::SwipeEnd));
    }
    if (f.dragging) emit(With(g, GestureType::DragEnd));
    if (f.longTap) {
        emit(With(g, GestureType::LongTapEnd));
        return;
    }
    if (f.dragging || !f.tapCandidate) return;
    if (hasLastTap_ && now - lastTapTime_ <= s.doubleTapInterval + kTimeSlack &&
        glm::distance(t.position, lastTapPosition_) <= s.doubleTapMaxDistance) {
        hasLastTap_ = false;
        emit(With(g, GestureType::DoubleTap));
        emit(With(g, GestureType::SimpleTap));
        return;
    }
    hasLastTap_ = true;
    lastTapTime_ = now;
    lastTapPosition_ = t.position;
    emit(With(g, GestureType::SimpleTap));
}

}  // namespace rook::gesture
