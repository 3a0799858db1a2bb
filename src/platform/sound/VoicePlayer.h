#pragma once
// Where the middleware's sounds reach the engine's mixer: the one place that calls it, so the
// rest of the middleware knows events, emitters and buses, and this knows voices.

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/engine/audio/PcmData.h"

namespace rook::sound {

class VoicePlayer {
public:
    using VoiceId = std::uint64_t;  // never 0

    // `onEnd` runs once, on the main thread at the frame step, when the voice has ended by
    // itself or been stopped.
    static VoiceId Start(std::shared_ptr<const engine::PcmData> pcm, float volume, bool loop, std::function<void()> onEnd);
    static void Stop(VoiceId id);
    // A linear fade to silence over `seconds`, then the voice stops; 0 or less stops it now.
    static void FadeOut(VoiceId id, double seconds);
    static void SetVolume(VoiceId id, float volume);
    static bool IsActive(VoiceId id);
    static double Position(VoiceId id);
};

}  // namespace rook::sound
