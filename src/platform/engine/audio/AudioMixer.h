#pragma once
// Mixes every playing voice into one stereo stream at kMixRate, advanced once per frame by the
// frame's unscaled step on the engine's clock (virtual or real), and hands each rendered block
// to the output backend (headless: nothing, or the WAV writer of `rook run --audio-out`). A
// voice started during a frame is heard from that frame's clock reading, so a run in virtual
// time renders the same stream every time.
//
// Clips are resampled linearly to the mix rate; a mono clip goes to both sides, a clip with
// more than two channels gives its first two. Voices are mixed in the order they started and
// the sum is clipped to [-1, 1] only at the output.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/engine/audio/AudioOutput.h"
#include "platform/engine/audio/PcmData.h"

namespace rook::engine {

class AudioMixer {
public:
    static constexpr int kMixRate = 48000;

    static AudioMixer& Instance();

    using VoiceId = std::uint64_t;  // never 0
    struct VoiceSettings {
        float volume = 1.0f;  // 0..1, clamped
        bool loop = false;
        double delaySeconds = 0.0;  // start after this much engine time
        bool muted = false;
    };

    // Starts a voice; onEnd (may be empty) runs on the main thread, at the frame step, once, when
    // the voice ends by itself (not looping, last frame mixed) or is stopped (StopVoice, or a fade
    // that ends). A null or empty clip gives a voice that ends at the next step.
    VoiceId StartVoice(std::shared_ptr<const PcmData> pcm, VoiceSettings settings, std::function<void()> onEnd);
    void StopVoice(VoiceId id);                     // no-op for an unknown/ended id
    void FadeOutVoice(VoiceId id, double seconds);  // linear fade to 0, then stops; seconds <= 0 stops now
    void SetVoiceVolume(VoiceId id, float volume);
    void SetVoiceMuted(VoiceId id, bool muted);
    // A paused voice keeps its place (and what is left of its delay).
    void SetVoicePaused(VoiceId id, bool paused);
    bool IsVoiceActive(VoiceId id) const;  // started (delay pending counts) and not ended
    bool IsVoicePaused(VoiceId id) const;
    double VoicePosition(VoiceId id) const;  // seconds played into the clip
    int activeVoiceCount() const;
    // Stops everything without callbacks (tests, restart). The output and the stream's position stay.
    void Reset();

    // The frame loop's step: renders `seconds` more of the stream, hands it to the output, then
    // runs the end callbacks of the voices that ended.
    void Advance(double seconds);
    // Frames rendered since the output was last set.
    std::int64_t renderedFrames() const { return rendered_; }

    // The backend; null means nothing (the stream is still rendered). Starts a new stream at
    // position 0. Returns the previous one, not closed.
    std::unique_ptr<AudioOutput> SetOutput(std::unique_ptr<AudioOutput> output);
    AudioOutput* output() const { return output_.get(); }

private:
    AudioMixer() = default;

    struct Voice {
        std::shared_ptr<const PcmData> pcm;
        float volume = 1.0f;
        bool loop = false;
        bool muted = false;
        bool paused = false;
        std::int64_t delayFrames = 0;  // at the mix rate
        double position = 0.0;         // in the clip's frames
        std::int64_t fadeTotal = 0;    // a fade's length at the mix rate; 0: none
        std::int64_t fadeLeft = 0;
        bool ended = false;
        std::function<void()> onEnd;
    };

    void Render(std::int64_t frames);
    void MixVoice(Voice& voice, float* out, std::int64_t frames);

    std::map<VoiceId, Voice> voices_;
    VoiceId nextId_ = 1;
    std::vector<std::function<void()>> pendingEnds_;  // of stopped voices, run at the next step
    std::unique_ptr<AudioOutput> output_;
    double clockSeconds_ = 0.0;
    std::int64_t rendered_ = 0;
    std::vector<float> block_;
};

}  // namespace rook::engine
