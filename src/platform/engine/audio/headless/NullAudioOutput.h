#pragma once
// The headless default: the stream is rendered (voices advance and end on time) and dropped.

#include "platform/engine/audio/AudioOutput.h"

namespace rook::engine {

class NullAudioOutput final : public AudioOutput {
public:
    void Write(std::span<const float>) override {}
    bool Close(std::string&) override { return true; }
};

}  // namespace rook::engine
