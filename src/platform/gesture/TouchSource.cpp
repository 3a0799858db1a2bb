#include "platform/gesture/TouchSource.h"

#include <algorithm>
#include <mutex>
#include <set>
#include <string>

#include "platform/engine/device/Console.h"
#include "platform/engine/time/Time.h"

namespace rook::gesture {
namespace {

// A runaway injector (a script in a loop) must not grow the queue without bound: beyond this
// many events waiting for one frame, further ones are dropped.
constexpr std::size_t kMaxPending = 4096;

struct Pending {
    int fingerId;
    TouchPhase phase;
    engine::Vector2 position;
};

struct State {
    std::mutex lock;               // guards `pending` and `overflowed`: events come from any thread
    std::vector<Pending> pending;  // waiting for the next frame, in arrival order
    bool overflowed = false;
    std::vector<Touch> touches;    // this frame's; main thread only
};

State& S() {
    static State s;
    return s;
}

const char* PhaseName(TouchPhase phase) {
    switch (phase) {
        case TouchPhase::Began: return "Began";
        case TouchPhase::Moved: return "Moved";
        case TouchPhase::Stationary: return "Stationary";
        case TouchPhase::Ended: return "Ended";
        case TouchPhase::Canceled: return "Canceled";
    }
    return "?";
}

void Refuse(const Pending& e, const char* why) {
    engine::Console::Warning(std::string("Touch ") + PhaseName(e.phase) + " for finger " + std::to_string(e.fingerId) +
                             " dropped: " + why);
}

}  // namespace

void TouchSource::Inject(int fingerId, TouchPhase phase, engine::Vector2 position) {
    if (phase == TouchPhase::Stationary) return;
    std::lock_guard<std::mutex> guard(S().lock);
    if (S().pending.size() >= kMaxPending) {
        S().overflowed = true;
        return;
    }
    S().pending.push_back({fingerId, phase, position});
}

int TouchSource::touchCount() { return static_cast<int>(S().touches.size()); }

Touch TouchSource::GetTouch(int index) {
    if (index < 0 || index >= touchCount()) return Touch{0, TouchPhase::Canceled, {0, 0}, {0, 0}, 0};
    return S().touches[static_cast<std::size_t>(index)];
}

const std::vector<Touch>& TouchSource::touches() { return S().touches; }

void TouchSource::BeginFrame() {
    std::vector<Pending> events;
    bool overflowed = false;
    {
        std::lock_guard<std::mutex> guard(S().lock);
        events.swap(S().pending);
        overflowed = S().overflowed;
        S().overflowed = false;
    }
    if (overflowed) engine::Console::Warning("Touch events beyond " + std::to_string(kMaxPending) + " in one frame dropped");

    auto& touches = S().touches;
    std::erase_if(touches, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
    const float dt = engine::Time::unscaledDeltaTime();
    for (Touch& t : touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {0, 0};
        t.deltaTime = dt;
    }

    // A finger that went down, up or was cancelled this frame takes no further event in it:
    // the rest of its events wait for the next frame, in order.
    std::set<int> settled;
    std::vector<Pending> later;
    for (const Pending& e : events) {
        if (settled.contains(e.fingerId)) {
            later.push_back(e);
            continue;
        }
        auto it = std::find_if(touches.begin(), touches.end(), [&](const Touch& t) { return t.fingerId == e.fingerId; });
        if (e.phase == TouchPhase::Began) {
            if (it != touches.end()) {
                Refuse(e, "the finger is already down");
                continue;
            }
            touches.push_back(Touch{e.fingerId, TouchPhase::Began, e.position, {0, 0}, 0});
            settled.insert(e.fingerId);
            continue;
        }
        if (it == touches.end()) {
            Refuse(e, "the finger is not down");
            continue;
        }
        it->deltaPosition += e.position - it->position;
        it->position = e.position;
        it->phase = e.phase;
        if (e.phase != TouchPhase::Moved) settled.insert(e.fingerId);
    }
    if (!later.empty()) {
        std::lock_guard<std::mutex> guard(S().lock);
        later.insert(later.end(), S().pending.begin(), S().pending.end());
        S().pending.swap(later);
    }
}

void TouchSource::Reset() {
    std::lock_guard<std::mutex> guard(S().lock);
    S().pending.clear();
    S().overflowed = false;
    S().touches.clear();
}

void BeginTouchFrame() { TouchSource::BeginFrame(); }
void ResetTouches() { TouchSource::Reset(); }

}  // namespace rook::gesture
