#include "platform/engine/assets/AudioClip.h"

#include <utility>

#include "platform/engine/assets/AudioHeader.h"
#include "platform/engine/device/Console.h"

namespace rook::engine {

AudioClip::AudioClip(Key, std::string name, std::int64_t samples, int channels, int frequency)
    : Object(std::move(name)), samples_(samples), channels_(channels), frequency_(frequency) {}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, std::int64_t samples, int channels, int frequency) {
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
    return Create(std::move(name), header->samples, header->channels, header->frequency);
}

float AudioClip::length() const {
    CheckAlive();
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

}  // namespace rook::engine
