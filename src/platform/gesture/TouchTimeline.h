#pragma once
// Touch timelines: a small text format that plays fingers on the touch source at set times,
// so a headless run (or a test) can tap, drag and pinch. One touch a line:
//
//     # seconds  finger  phase    x     y
//     0.0        0       began    540   960
//     0.1        0       moved    560   960
//     0.2        0       ended    580   960
//
// Fields are separated by blanks; `#` starts a comment to the end of the line; blank lines
// are skipped. Seconds count from the start of playing and never go back; fingers are 0 to
// 31; phases are began, moved, ended and canceled; x and y are pixels from the bottom left.
// Each finger goes down (began) before it moves or leaves, and leaves before it goes down
// again. The text comes from outside: it is bounded (kMaxLineLength, kMaxEntries) and every
// fault is an error naming the line.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/math/Math.h"
#include "platform/gesture/TouchSource.h"

namespace rook::gesture {

struct TimedTouch {
    double time = 0;
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    engine::Vector2 position{0, 0};
    int line = 0;  // where it was written, from 1
};

class TouchTimelineError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TouchTimeline {
public:
    static constexpr std::size_t kMaxLineLength = 1024;
    static constexpr std::size_t kMaxEntries = 100000;
    static constexpr int kMaxFinger = 31;

    // Throws TouchTimelineError "<source>:<line>: <what is wrong>".
    static TouchTimeline Parse(std::string_view text, std::string_view source = "touches");
    // The file at `path`; an unreadable file is an error too.
    static TouchTimeline Load(const std::string& path);

    const std::vector<TimedTouch>& entries() const { return entries_; }

private:
    std::vector<TimedTouch> entries_;
};

// Plays a timeline on the engine clock (Time::realtimeSinceStartup): `Tick()`, called between
// frames, injects every entry whose time has come since `Start()`; the touch source applies
// them at the start of the next frame.
class TouchTimelinePlayer {
public:
    explicit TouchTimelinePlayer(TouchTimeline timeline) : timeline_(std::move(timeline)) {}

    void Start();
    // Injects what is due; does nothing before Start or once every entry is out.
    void Tick();
    bool finished() const { return next_ >= timeline_.entries().size(); }
    std::size_t played() const { return next_; }

private:
    TouchTimeline timeline_;
    double origin_ = 0;
    bool started_ = false;
    std::size_t next_ = 0;
};

}  // namespace rook::gesture
