/*
 * Keeps a map of voices and renders them into interleaved stereo float blocks as Advance adds time
 * to a clock. Advance turns that clock into a count of frames due, Render zeroes a block and has
 * MixVoice add the running voices to it, and the block goes to the output if one is set. MixVoice
 * only flags a voice as ended; Advance erases it and runs its callback once the step's mixing is
 * done. StopVoice erases at once but parks the callback in pendingEnds_ for that same moment.
 * Nothing here locks, so calls must not overlap between threads.
 */
#include "platform/engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

#include "platform/engine/device/Console.h"

namespace rook::engine {
namespace {

// Rendering goes in blocks of this many frames, so a long real-time stall costs no more memory.
constexpr std::int64_t kBlockFrames = 4800;

// std::clamp would let NaN through, and one NaN gain would spoil the whole sum. Infinity gives 0
// too, not 1.
float Clamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

}  // namespace

AudioMixer& AudioMixer::Instance() {
    static AudioMixer mixer;
    return mixer;
}

AudioMixer::VoiceId AudioMixer::StartVoice(std::shared_ptr<const PcmData> pcm, VoiceSettings settings,
                                           std::function<void()> onEnd) {
    Voice voice;
    voice.volume = Clamp01(settings.volume);
    voice.loop = settings.loop;
    voice.muted = settings.muted;
    const double delay = std::isfinite(settings.delaySeconds) ? std::max(0.0, settings.delaySeconds) : 0.0;
    voice.delayFrames = std::llround(delay * kMixRate);
    // A voice without playable data is born ended, so MixVoice can use pcm and its length
    // unchecked. This test has to come before the move below empties the pointer.
    voice.ended = !pcm || pcm->frames() <= 0 || pcm->frequency <= 0;
    voice.pcm = std::move(pcm);
    voice.onEnd = std::move(onEnd);
    // Ids only count up, so the id of an erased voice finds nothing instead of a newer voice.
    const VoiceId id = nextId_++;
    voices_.emplace(id, std::move(voice));
    return id;
}

void AudioMixer::StopVoice(VoiceId id) {
    auto it = voices_.find(id);
    if (it == voices_.end()) return;
    if (it->second.onEnd) pendingEnds_.push_back(std::move(it->second.onEnd));
    voices_.erase(it);
}

void AudioMixer::FadeOutVoice(VoiceId id, double seconds) {
    auto it = voices_.find(id);
    if (it == voices_.end()) return;
    const std::int64_t frames = std::isfinite(seconds) ? std::llround(seconds * kMixRate) : 0;
    if (frames <= 0) {
        StopVoice(id);
        return;
    }
    Voice& v = it->second;
    // A fade that is already running goes on from where its level is now.
    const double level = v.fadeTotal > 0 ? static_cast<double>(v.fadeLeft) / static_cast<double>(v.fadeTotal) : 1.0;
    // The total is stretched so that the line passes through the present level. Half-way through a
    // fade, a new one of 12000 frames gets a total of 24000 with 12000 left: it starts at 0.5 and
    // still ends after 12000 frames.
    v.fadeTotal = std::max<std::int64_t>(1, std::llround(static_cast<double>(frames) / std::max(level, 1e-9)));
    v.fadeLeft = std::min(frames, v.fadeTotal);
}

void AudioMixer::SetVoiceVolume(VoiceId id, float volume) {
    if (auto it = voices_.find(id); it != voices_.end()) it->second.volume = Clamp01(volume);
}

void AudioMixer::SetVoiceMuted(VoiceId id, bool muted) {
    if (auto it = voices_.find(id); it != voices_.end()) it->second.muted = muted;
}

void AudioMixer::SetVoicePaused(VoiceId id, bool paused) {
    if (auto it = voices_.find(id); it != voices_.end()) it->second.paused = paused;
}

bool AudioMixer::IsVoiceActive(VoiceId id) const {
    auto it = voices_.find(id);
    return it != voices_.end() && !it->second.ended;
}

bool AudioMixer::IsVoicePaused(VoiceId id) const {
    auto it = voices_.find(id);
    return it != voices_.end() && it->second.paused;
}

double AudioMixer::VoicePosition(VoiceId id) const {
    auto it = voices_.find(id);
    if (it == voices_.end() || !it->second.pcm || it->second.pcm->frequency <= 0) return 0.0;
    return it->second.position / it->second.pcm->frequency;
}

int AudioMixer::activeVoiceCount() const {
    return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [](const auto& v) { return !v.second.ended; }));
}

void AudioMixer::Reset() {
    voices_.clear();
    pendingEnds_.clear();
}

std::unique_ptr<AudioOutput> AudioMixer::SetOutput(std::unique_ptr<AudioOutput> output) {
    std::swap(output, output_);
    // A new stream starts at its own zero, so its frame blocks do not depend on what ran before.
    clockSeconds_ = 0.0;
    rendered_ = 0;
    return output;
}

void AudioMixer::Advance(double seconds) {
    if (std::isfinite(seconds) && seconds > 0) {
        clockSeconds_ += seconds;
        // The stream follows the clock's sum, so rounding never drifts from it.
        std::int64_t due = std::llround(clockSeconds_ * kMixRate) - rendered_;
        // A stall of 0.25 s makes 12000 frames due, rendered as 4800, 4800 and 2400.
        while (due > 0) {
            const std::int64_t n = std::min(due, kBlockFrames);
            Render(n);
            due -= n;
        }
    }
    // The callbacks run from a local list after the voices are erased, so a callback may start or
    // stop voices without disturbing either loop. A stop made there waits in pendingEnds_ for the
    // next step.
    std::vector<std::function<void()>> ends = std::move(pendingEnds_);
    pendingEnds_.clear();
    for (auto it = voices_.begin(); it != voices_.end();) {
        if (!it->second.ended) {
            ++it;
            continue;
        }
        if (it->second.onEnd) ends.push_back(std::move(it->second.onEnd));
        it = voices_.erase(it);
    }
    for (auto& end : ends) {
        try {
            end();
        } catch (const std::exception& e) {
            Console::Error(std::string("Audio voice end callback failed: ") + e.what());
        }
    }
}

void AudioMixer::Render(std::int64_t frames) {
    block_.assign(static_cast<std::size_t>(frames) * 2, 0.0f);
    for (auto& [id, voice] : voices_) {
        if (!voice.ended && !voice.paused) MixVoice(voice, block_.data(), frames);
    }
    rendered_ += frames;
    if (output_) output_->Write(block_);
}

void AudioMixer::MixVoice(Voice& v, float* out, std::int64_t frames) {
    const PcmData& pcm = *v.pcm;
    const std::int64_t length = pcm.frames();
    const int channels = pcm.channels;
    const double step = static_cast<double>(pcm.frequency) / kMixRate;
    const float* s = pcm.samples.data();
    for (std::int64_t i = 0; i < frames; ++i) {
        if (v.delayFrames > 0) {
            --v.delayFrames;
            continue;
        }
        const auto at = static_cast<std::int64_t>(v.position);
        const auto frac = static_cast<float>(v.position - static_cast<double>(at));
        // The last frame blends into frame 0 when looping, and otherwise into itself, so the read
        // stays inside the clip.
        const std::int64_t next = at + 1 < length ? at + 1 : (v.loop ? 0 : at);
        const float* a = s + at * channels;
        const float* b = s + next * channels;
        const float left = a[0] + (b[0] - a[0]) * frac;
        const float right = channels > 1 ? a[1] + (b[1] - a[1]) * frac : left;
        // A muted voice is still mixed, at gain 0, so its position and its fade keep moving.
        // During a delay or a pause neither moves.
        float gain = v.muted ? 0.0f : v.volume;
        if (v.fadeTotal > 0) {
            // Gain is read before the count drops: a fade of 4 frames gives 1, 0.75, 0.5 and 0.25,
            // then ends the voice.
            gain *= static_cast<float>(v.fadeLeft) / static_cast<float>(v.fadeTotal);
            if (--v.fadeLeft <= 0) v.ended = true;
        }
        out[2 * i] += left * gain;
        out[2 * i + 1] += right * gain;
        v.position += step;
        if (v.position >= static_cast<double>(length)) {
            if (v.loop) {
                // The overshoot is kept, so the loop stays in time: with 5 frames and a step of 2,
                // position 4 goes to 6 and wraps to 1. fmod also covers a step longer than the
                // clip.
                v.position = std::fmod(v.position, static_cast<double>(length));
            } else {
                v.ended = true;
            }
        }
        if (v.ended) return;
    }
}

}  // namespace rook::engine
