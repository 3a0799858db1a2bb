/*
 * Builds video clips from JSON or from given values and answers which colour a moment of the clip
 * shows. FromJson reads the fields and hands them to Create, which alone decides whether length
 * and size are acceptable, so both routes keep the same limits. Frames are indexed by whole
 * second, and an empty entry means no colour; the list may be shorter than the clip but never
 * longer. ColorAt relies on the positive, bounded length that Create ensures.
 */
#include "platform/engine/assets/VideoClip.h"

#include <cctype>
#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/engine/assets/AssetJson.h"
#include "platform/engine/device/Console.h"

namespace rook::engine {
namespace {

// "#rrggbb" or "#rrggbbaa".
std::optional<Color> HexColor(std::string_view text) {
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return std::nullopt;
    // Alpha starts at 1 for the six-digit form, which never writes the fourth channel.
    float channels[4] = {0, 0, 0, 1};
    // k is 0, 2, 4 and, for nine characters, 6; the digit pair starts at k + 1, past the '#'.
    for (std::size_t k = 0; k + 1 < text.size(); k += 2) {
        int value = 0;
        for (char c : text.substr(k + 1, 2)) {
            // The cctype functions are undefined for negative values, which a plain char can hold.
            const auto u = static_cast<unsigned char>(c);
            if (!std::isxdigit(u)) return std::nullopt;
            // For "80" this gives 8 * 16 + 0 = 128, stored below as 128 / 255.
            value = value * 16 + (std::isdigit(u) ? u - '0' : std::tolower(u) - 'a' + 10);
        }
        channels[k / 2] = static_cast<float>(value) / 255.0f;
    }
    return Color{channels[0], channels[1], channels[2], channels[3]};
}

}  // namespace

VideoClip::VideoClip(Key, std::string name, double length, int width, int height,
                     std::vector<std::optional<Color>> frames)
    : Object(std::move(name)), length_(length), width_(width), height_(height), frames_(std::move(frames)) {}

std::shared_ptr<VideoClip> VideoClip::Create(std::string name, double length, int width, int height,
                                             std::vector<std::optional<Color>> frames) {
    const std::string what = "VideoClip '" + name + "'";
    // NaN would pass both comparisons, so finiteness is tested separately.
    if (!std::isfinite(length) || length <= 0 || length > kMaxLength) {
        Console::Error(what + ": a length of " + std::to_string(length) + " seconds is outside (0, " +
                       std::to_string(static_cast<int>(kMaxLength)) + "]");
        return nullptr;
    }
    if (width < 1 || width > kMaxSize || height < 1 || height > kMaxSize) {
        Console::Error(what + ": a frame of " + std::to_string(width) + "x" + std::to_string(height) +
                       " is outside 1.." + std::to_string(kMaxSize) + " a side");
        return nullptr;
    }
    // A second past the end is never shown.
    const auto seconds = static_cast<std::size_t>(std::ceil(length));
    // A length of 2.5 has three seconds, the last one partial, so a fourth frame is dropped.
    if (frames.size() > seconds) frames.resize(seconds);
    // make_shared needs a public constructor; the private Key type keeps outside code from naming
    // the argument, so clips go through Create.
    return std::make_shared<VideoClip>(Key{}, std::move(name), length, width, height, std::move(frames));
}

std::shared_ptr<VideoClip> VideoClip::FromJson(std::string_view bytes, const std::string& name) {
    const std::string what = "VideoClip '" + name + "'";
    if (bytes.size() > kMaxBytes) {
        Console::Error(what + ": " + std::to_string(bytes.size()) + " bytes are more than " +
                       std::to_string(kMaxBytes));
        return nullptr;
    }
    auto json = AssetJson::Parse(bytes, what);
    if (!json) return nullptr;
    const auto length = json->find("length");
    if (length == json->end() || !length->is_number()) {
        Console::Error(what + ": \"length\" (seconds) is missing or not a number");
        return nullptr;
    }
    // The fallback of 0 lies outside Create's range, so a missing size is refused there.
    const int width = AssetJson::Integer(*json, "width", 0, what);
    const int height = AssetJson::Integer(*json, "height", 0, what);
    std::vector<std::optional<Color>> frames;
    const double seconds = length->get<double>();
    // Converting an out-of-range double to an integer is undefined, so a bad length counts as 0
    // here and Create reports it.
    const std::size_t shown = std::isfinite(seconds) && seconds > 0 && seconds <= kMaxLength
                                  ? static_cast<std::size_t>(std::ceil(seconds))
                                  : 0;
    for (const auto& entry : AssetJson::List(*json, "frames", what)) {
        if (frames.size() >= shown) break;
        std::optional<Color> color = entry.is_string() ? HexColor(entry.get<std::string>()) : std::nullopt;
        if (!color && !entry.is_null()) {
            AssetJson::Warn(what, "frames[" + std::to_string(frames.size()) + "]",
                            "a colour \"#rrggbb\" or \"#rrggbbaa\"");
        }
        // A bad entry still takes its place, so later colours keep their seconds.
        frames.push_back(color);
    }
    return Create(name, seconds, width, height, std::move(frames));
}

double VideoClip::length() const {
    CheckAlive();
    return length_;
}

int VideoClip::width() const {
    CheckAlive();
    return width_;
}

int VideoClip::height() const {
    CheckAlive();
    return height_;
}

std::optional<Color> VideoClip::ColorAt(double time) const {
    CheckAlive();
    // Written as a negation so that NaN also becomes 0.
    if (!(time >= 0)) time = 0;
    // The end itself shows the last second.
    const auto last = static_cast<std::size_t>(std::ceil(length_)) - 1;
    // Capping time at the length first keeps the cast in range. For a clip of length 3, time 3
    // gives second 3, which `last` brings back to 2.
    const auto second = std::min(static_cast<std::size_t>(std::min(time, length_)), last);
    if (second >= frames_.size()) return std::nullopt;
    return frames_[second];
}

}  // namespace rook::engine
