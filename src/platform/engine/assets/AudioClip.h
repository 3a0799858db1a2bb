#pragma once
// An audio clip: its length, channels and sample rate, read from the file's headers. Headless,
// nothing is decoded or played; audio sources time their playback by `length`.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/scene/Object.h"

namespace rook::engine {

class AudioClip final : public Object {
    struct Key {
        explicit Key() = default;
    };

public:
    static constexpr std::string_view kTypeName = "AudioClip";

    AudioClip(Key, std::string name, std::int64_t samples, int channels, int frequency);

    // Null, with an error, for a size that is not positive (samples may be 0).
    static std::shared_ptr<AudioClip> Create(std::string name, std::int64_t samples, int channels, int frequency);
    // A ".wav" or ".ogg" file by its extension ("wav", "ogg"); null, with an error naming the
    // clip, when the headers cannot be read.
    static std::shared_ptr<AudioClip> FromFile(std::string_view bytes, std::string_view extension, std::string name);

    std::string_view TypeName() const override { return kTypeName; }

    // Seconds.
    float length() const;
    std::int64_t samples() const;
    int channels() const;
    int frequency() const;

private:
    std::int64_t samples_;
    int channels_;
    int frequency_;
};

}  // namespace rook::engine
