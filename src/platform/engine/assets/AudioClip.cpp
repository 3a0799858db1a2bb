/*
 * Holds a sound's format and, on demand, its decoded samples. A clip starts either from given
 * numbers, as silence, or from the bytes of a wav or ogg file, where only the headers are read at
 * first. LoadAudioData later fills pcm_ and moves state_ forward, and UnloadAudioData drops the
 * samples while keeping what is needed to load again. The public accessors call CheckAlive before
 * touching any member.
 */
#include "platform/engine/assets/AudioClip.h"

#include <utility>

#include "platform/engine/assets/AudioHeader.h"
#include "platform/engine/audio/AudioDecoder.h"
#include "platform/engine/device/Console.h"

namespace rook::engine {

AudioClip::AudioClip(Key, std::string name, std::int64_t samples, int channels, int frequency)
    : Object(std::move(name)), samples_(samples), channels_(channels), frequency_(frequency) {}

// Keeps the encoded bytes and their extension for later decoding. A non-empty extension_ is what
// marks a clip as file-backed in LoadAudioData.
AudioClip::AudioClip(Key, std::string name, std::int64_t samples, int channels, int frequency, std::string file,
                     std::string extension)
    : Object(std::move(name)),
      samples_(samples),
      channels_(channels),
      frequency_(frequency),
      file_(std::move(file)),
      extension_(std::move(extension)) {}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, std::int64_t samples, int channels, int frequency) {
    // Zero samples is allowed and gives an empty clip. Frequency must be above zero because
    // length() divides by it.
    if (samples < 0 || channels <= 0 || frequency <= 0) {
        Console::Error("AudioClip.Create of '" + name + "': samples " + std::to_string(samples) + ", channels " +
                       std::to_string(channels) + ", frequency " + std::to_string(frequency) +
                       " refused; channels and frequency must be above 0");
        return nullptr;
    }
    return std::make_shared<AudioClip>(Key{}, std::move(name), samples, channels, frequency);
}

std::shared_ptr<AudioClip> AudioClip::FromFile(std::string_view bytes, std::string_view extension, std::string name) {
    std::string error;
    std::optional<AudioHeader> header;
    if (extension == "wav") {
        header = AudioHeader::ReadWav(bytes, error);
    } else if (extension == "ogg") {
        header = AudioHeader::ReadOgg(bytes, error);
    } else {
        error = "\"." + std::string(extension) + "\" is not an audio format the engine reads (wav, ogg)";
    }
    if (!header) {
        Console::Error("AudioClip '" + name + "': " + error);
        return nullptr;
    }
    // Applies the same limits as Create to numbers that come from the file, so both ways of making
    // a clip keep the same invariant.
    if (header->channels <= 0 || header->frequency <= 0 || header->samples < 0) {
        Console::Error("AudioClip '" + name + "': the headers give no usable format");
        return nullptr;
    }
    // The bytes are copied, so the caller's buffer can go away before the audio is decoded.
    return std::make_shared<AudioClip>(Key{}, std::move(name), header->samples, header->channels, header->frequency,
                                       std::string(bytes), std::string(extension));
}

float AudioClip::length() const {
    CheckAlive();
    // Samples are counted per channel, so the channel count plays no part: 66150 samples at 44100
    // give 1.5 seconds, mono or stereo. Dividing as doubles keeps the fraction and the precision
    // of large counts.
    return static_cast<float>(static_cast<double>(samples_) / frequency_);
}

std::int64_t AudioClip::samples() const {
    CheckAlive();
    return samples_;
}

int AudioClip::channels() const {
    CheckAlive();
    return channels_;
}

int AudioClip::frequency() const {
    CheckAlive();
    return frequency_;
}

bool AudioClip::LoadAudioData() {
    CheckAlive();
    if (state_ == AudioDataLoadState::Loaded) return true;
    // A failure is final for this clip: later calls return false at once, without decoding or
    // logging again.
    if (state_ == AudioDataLoadState::Failed) return false;
    state_ = AudioDataLoadState::Loading;
    if (extension_.empty()) {
        // A clip made by Create: silence of its length, within the same cap as a file.
        if (static_cast<double>(samples_) > kMaxAudioSeconds * frequency_ || channels_ > kMaxAudioChannels) {
            Console::Error("AudioClip '" + name() + "': " + std::to_string(samples_) + " samples of " +
                           std::to_string(channels_) + " channels are past the audio caps");
            state_ = AudioDataLoadState::Failed;
            return false;
        }
        auto silence = std::make_shared<PcmData>();
        silence->channels = channels_;
        silence->frequency = frequency_;
        // The buffer holds one float per sample per channel, so 100 samples in 2 channels take 200
        // zeros.
        silence->samples.assign(static_cast<std::size_t>(samples_) * static_cast<std::size_t>(channels_), 0.0f);
        pcm_ = std::move(silence);
    } else {
        std::string error;
        pcm_ = DecodeAudio(file_, extension_, name(), &error);
        if (!pcm_) {
            Console::Error("AudioClip.LoadAudioData: " + error);
            state_ = AudioDataLoadState::Failed;
            return false;
        }
    }
    state_ = AudioDataLoadState::Loaded;
    return true;
}

bool AudioClip::UnloadAudioData() {
    CheckAlive();
    // Releases only this clip's reference; anyone still holding the pointer from pcm() keeps the
    // samples alive.
    pcm_.reset();
    // Failed is left as it is, so unloading does not make a failed clip try again; a loaded one
    // can be loaded anew.
    if (state_ == AudioDataLoadState::Loaded) state_ = AudioDataLoadState::Unloaded;
    return true;
}

AudioDataLoadState AudioClip::loadState() const {
    CheckAlive();
    return state_;
}

// Null until LoadAudioData succeeds and again after UnloadAudioData; this getter never starts a
// load itself.
std::shared_ptr<const PcmData> AudioClip::pcm() const {
    CheckAlive();
    return pcm_;
}

}  // namespace rook::engine
