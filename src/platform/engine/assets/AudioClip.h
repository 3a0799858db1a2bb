#pragma once
// An audio clip: its length, channels and sample rate, read from the file's headers when it is
// loaded; the samples are decoded when its audio data is loaded (LoadAudioData, or the first
// play on an audio source), and kept while the clip lives.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/audio/PcmData.h"
#include "platform/engine/scene/Object.h"

namespace rook::engine {

enum class AudioDataLoadState { Unloaded = 0, Loading = 1, Loaded = 2, Failed = 3 };

class AudioClip final : public Object {
    struct Key {
        explicit Key() = default;
    };

public:
    static constexpr std::string_view kTypeName = "AudioClip";

    AudioClip(Key, std::string name, std::int64_t samples, int channels, int frequency);
    AudioClip(Key, std::string name, std::int64_t samples, int channels, int frequency, std::string file,
              std::string extension);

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

    // Decodes the file (a clip made by Create holds silence). True when the data is ready; a
    // file that does not decode is reported on the error channel once and answers false from
    // then on.
    bool LoadAudioData();
    // Drops the decoded samples; the next LoadAudioData decodes again.
    bool UnloadAudioData();
    AudioDataLoadState loadState() const;
    // The decoded samples; null until loaded, or when the file did not decode.
    std::shared_ptr<const PcmData> pcm() const;

private:
    std::int64_t samples_;
    int channels_;
    int frequency_;
    std::string file_;
    std::string extension_;
    AudioDataLoadState state_ = AudioDataLoadState::Unloaded;
    std::shared_ptr<const PcmData> pcm_;
};

}  // namespace rook::engine
