#include "platform/gesture/TouchTimeline.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>

#include "platform/engine/time/Time.h"

namespace rook::gesture {
namespace {

// Sums of frame steps drift by a hair: an entry due "exactly" at a frame's time is due.
constexpr double kTimeSlack = 1e-9;
// Farther than any screen: a coordinate beyond it is a typo, not a position.
constexpr double kMaxCoordinate = 1e6;

[[noreturn]] void Fail(std::string_view source, int line, const std::string& what) {
    throw TouchTimelineError(std::string(source) + ":" + std::to_string(line) + ": " + what);
}

std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        std::size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
        if (j > i) out.push_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

bool Number(std::string_view text, double& value) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

bool Integer(std::string_view text, int& value) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

bool PhaseOf(std::string_view text, TouchPhase& phase) {
    if (text == "began") phase = TouchPhase::Began;
    else if (text == "moved") phase = TouchPhase::Moved;
    else if (text == "ended") phase = TouchPhase::Ended;
    else if (text == "canceled") phase = TouchPhase::Canceled;
    else return false;
    return true;
}

std::string Quoted(std::string_view s) { return "\"" + std::string(s.substr(0, 40)) + (s.size() > 40 ? "...\"" : "\""); }

}  // namespace

TouchTimeline TouchTimeline::Parse(std::string_view text, std::string_view source) {
    TouchTimeline timeline;
    std::set<int> down;
    double last = 0;
    int lineNo = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        if (line.size() > kMaxLineLength) {
            Fail(source, lineNo, "line longer than " + std::to_string(kMaxLineLength) + " characters");
        }
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        const auto f = Fields(line);
        if (f.empty()) continue;
        if (f.size() != 5) {
            Fail(source, lineNo, "expected 5 fields (seconds finger phase x y), found " + std::to_string(f.size()));
        }
        if (timeline.entries_.size() >= kMaxEntries) {
            Fail(source, lineNo, "more than " + std::to_string(kMaxEntries) + " touches");
        }
        TimedTouch t;
        t.line = lineNo;
        if (!Number(f[0], t.time) || t.time < 0) Fail(source, lineNo, "bad time " + Quoted(f[0]) + ": seconds, 0 or more");
        if (t.time < last) Fail(source, lineNo, "time " + Quoted(f[0]) + " goes back (the line before says " + std::to_string(last) + ")");
        if (!Integer(f[1], t.fingerId) || t.fingerId < 0 || t.fingerId > kMaxFinger) {
            Fail(source, lineNo, "bad finger " + Quoted(f[1]) + ": 0 to " + std::to_string(kMaxFinger));
        }
        if (!PhaseOf(f[2], t.phase)) Fail(source, lineNo, "bad phase " + Quoted(f[2]) + ": began, moved, ended or canceled");
        double x = 0, y = 0;
        if (!Number(f[3], x) || std::abs(x) > kMaxCoordinate) Fail(source, lineNo, "bad x " + Quoted(f[3]) + ": pixels");
        if (!Number(f[4], y) || std::abs(y) > kMaxCoordinate) Fail(source, lineNo, "bad y " + Quoted(f[4]) + ": pixels");
        t.position = {static_cast<float>(x), static_cast<float>(y)};
        const bool isDown = down.contains(t.fingerId);
        if (t.phase == TouchPhase::Began) {
            if (isDown) Fail(source, lineNo, "finger " + std::to_string(t.fingerId) + " began while already down");
            down.insert(t.fingerId);
        } else {
            if (!isDown) Fail(source, lineNo, "finger " + std::to_string(t.fingerId) + " " + std::string(f[2]) + " without being down");
            if (t.phase != TouchPhase::Moved) down.erase(t.fingerId);
        }
        last = t.time;
        timeline.entries_.push_back(t);
    }
    return timeline;
}

TouchTimeline TouchTimeline::Load(const std::string& path) {
    // A timeline is small: a file far larger than the caps allow is refused before it is read.
    constexpr std::uintmax_t kMaxBytes = kMaxEntries * 64;
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    std::ifstream in(path, std::ios::binary);
    if (ec || !in) throw TouchTimelineError("cannot read touch timeline " + path);
    if (size > kMaxBytes) throw TouchTimelineError(path + ": larger than " + std::to_string(kMaxBytes) + " bytes");
    std::string text(static_cast<std::size_t>(size), '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    return Parse(text, path);
}

void TouchTimelinePlayer::Start() {
    origin_ = engine::Time::realtimeSinceStartupAsDouble();
    started_ = true;
    next_ = 0;
}

void TouchTimelinePlayer::Tick() {
    if (!started_) return;
    const double elapsed = engine::Time::realtimeSinceStartupAsDouble() - origin_;
    const auto& all = timeline_.entries();
    while (next_ < all.size() && all[next_].time <= elapsed + kTimeSlack) {
        const TimedTouch& t = all[next_++];
        TouchSource::Inject(t.fingerId, t.phase, t.position);
    }
}

}  // namespace rook::gesture
