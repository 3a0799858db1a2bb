#pragma once
// A video clip: its length and frame size, and what each second of it shows. The content is a
// small JSON description (".video", docs/formats.md "Video clips"), not an encoded stream: a
// headless player has nobody to show a decoded picture to, and a colour a second is enough to
// see in a screenshot which clip plays and where.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/math/Color.h"
#include "platform/engine/scene/Object.h"

namespace rook::engine {

class VideoClip final : public Object {
    struct Key {
        explicit Key() = default;
    };

public:
    static constexpr std::string_view kTypeName = "VideoClip";
    static constexpr std::size_t kMaxBytes = 4u << 20;
    static constexpr double kMaxLength = 86400;  // seconds
    static constexpr int kMaxSize = 16384;

    VideoClip(Key, std::string name, double length, int width, int height, std::vector<std::optional<Color>> frames);

    // Null, with an error, for a length that is not positive and finite (at most kMaxLength) or
    // a size outside 1..kMaxSize.
    static std::shared_ptr<VideoClip> Create(std::string name, double length, int width, int height,
                                             std::vector<std::optional<Color>> frames = {});
    // From a ".video" description: {"length": s, "width": w, "height": h, "frames": [...]}.
    // Null, with an error naming the clip, for text past kMaxBytes, no JSON object, or a
    // length or size Create refuses; a frame entry that is no colour is warned about and shows
    // the test pattern.
    static std::shared_ptr<VideoClip> FromJson(std::string_view bytes, const std::string& name);

    std::string_view TypeName() const override { return kTypeName; }

    double length() const;
    int width() const;
    int height() const;
    // The colour of the second that `time` falls in; nothing where the clip gives none (the
    // player draws its test pattern there).
    std::optional<Color> ColorAt(double time) const;

private:
    double length_;
    int width_, height_;
    std::vector<std::optional<Color>> frames_;
};

}  // namespace rook::engine
