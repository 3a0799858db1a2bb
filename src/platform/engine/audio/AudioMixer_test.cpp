/*
 * Drives the shared mixer with fixed time steps and measures the captured stream, by tone level,
 * by RMS or sample by sample. Tones of different frequencies let one mixed stream show which
 * voices were heard in which time window. Time passes only through Advance, so each expected level
 * and frame count can be worked out from the number of steps taken.
 */
#include "platform/engine/audio/AudioMixer.h"

#include <gtest/gtest.h>

#include "testing/AudioTest.h"

namespace rook::engine {
namespace {

using testing::Rms;
using testing::ToneLevel;
using testing::TonePcm;

std::shared_ptr<const PcmData> Tone(int channels, int rate, double hz, double seconds, float amplitude = 0.5f) {
    return std::make_shared<const PcmData>(TonePcm(channels, rate, hz, seconds, amplitude));
}

class AudioMixerTest : public ::testing::Test {
protected:
    AudioMixer& mixer = AudioMixer::Instance();
    testing::MixerCapture capture;

    // Whole frames of 1/30 s, as the engine's default frame rate steps.
    void Frames(int n) {
        // One step is 48000 / 30 = 1600 frames, so 3 steps make 0.1 s and 30 make 1 s.
        for (int i = 0; i < n; ++i) mixer.Advance(1.0 / 30);
    }
    double Level(int channel, double from, double to, double hz) const {
        return ToneLevel(*capture.stream, channel, from, to, hz);
    }
};

TEST_F(AudioMixerTest, ResamplesEveryRateToTheMixAndSpreadsMono) {
    struct Case {
        const char* label;
        int channels;
        int rate;
    };
    // The rates give read steps of about 0.459, 0.919, 1 and 0.167 clip frames per output frame,
    // so both fractional and whole steps are covered.
    for (const Case& c : {Case{"mono 22050", 1, 22050}, Case{"stereo 44100", 2, 44100}, Case{"mono 48000", 1, 48000},
                          Case{"stereo 8000", 2, 8000}}) {
        SCOPED_TRACE(c.label);
        testing::MixerCapture local;
        mixer.StartVoice(Tone(c.channels, c.rate, 500, 1.0), {}, {});
        // 36 steps are 1.2 s, which leaves 0.2 s after the 1 s clip for the silence check.
        Frames(36);
        ASSERT_EQ(local.stream->frames(), 36 * 1600);
        for (int channel : {0, 1}) {
            EXPECT_NEAR(ToneLevel(*local.stream, channel, 0.1, 0.9, 500), 0.5, 0.02);
            // A wrong resampling step would move the tone's pitch, so 500 Hz must be strong and
            // 700 Hz nearly absent.
            EXPECT_LT(ToneLevel(*local.stream, channel, 0.1, 0.9, 700), 0.02);
            EXPECT_LT(Rms(*local.stream, channel, 1.01, 1.2), 1e-6);
        }
    }
}

TEST_F(AudioMixerTest, VolumeMuteDelayAndPauseShapeTheStream) {
    // A at 300 Hz from 0 at half volume, B at 800 Hz muted, C at 1200 Hz after 0.5 s.
    const auto a = mixer.StartVoice(Tone(1, 48000, 300, 2.0), {.volume = 0.5f}, {});
    const auto b = mixer.StartVoice(Tone(1, 48000, 800, 2.0), {.muted = true}, {});
    const auto c = mixer.StartVoice(Tone(1, 48000, 1200, 0.5), {.delaySeconds = 0.5}, {});
    Frames(30);  // 0 .. 1 s
    mixer.SetVoiceMuted(b, false);
    // A is held for 0.5 s of the 2 s run, which is why its position at the end is 1.5 s.
    mixer.SetVoicePaused(a, true);
    Frames(15);  // 1 .. 1.5 s
    mixer.SetVoicePaused(a, false);
    mixer.SetVoiceVolume(a, 7.0f);  // clamps to 1
    Frames(15);  // 1.5 .. 2 s
    // The tone's amplitude of 0.5 times the volume of 0.5 gives 0.25.
    EXPECT_NEAR(Level(0, 0.0, 1.0, 300), 0.25, 0.01);
    EXPECT_LT(Level(0, 0.0, 1.0, 800), 0.005);
    EXPECT_LT(Level(0, 0.0, 0.5, 1200), 0.005);
    EXPECT_NEAR(Level(0, 0.5, 1.0, 1200), 0.5, 0.01);
    EXPECT_LT(Level(0, 1.0, 1.5, 300), 0.005);
    // B ran on while muted, so at 1 s it is heard from the middle of its 2 s clip.
    EXPECT_NEAR(Level(0, 1.0, 1.5, 800), 0.5, 0.01);
    EXPECT_NEAR(Level(0, 1.5, 2.0, 300), 0.5, 0.01);
    // The pause kept A's place: one second of its clip has played.
    EXPECT_NEAR(mixer.VoicePosition(a), 1.5, 1e-6);
    // C waited 0.5 s and then played its 0.5 s clip, so it was over at 1 s.
    EXPECT_FALSE(mixer.IsVoiceActive(c));
}

TEST_F(AudioMixerTest, EndCallbacksRunOnceAtTheStepAfterTheEnd) {
    std::vector<std::string> ended;
    const auto natural = mixer.StartVoice(Tone(1, 48000, 440, 0.1), {}, [&] { ended.push_back("natural"); });
    const auto stopped = mixer.StartVoice(Tone(1, 48000, 440, 5.0), {}, [&] { ended.push_back("stopped"); });
    const auto faded = mixer.StartVoice(Tone(1, 48000, 440, 5.0), {}, [&] { ended.push_back("faded"); });
    const auto looped = mixer.StartVoice(Tone(1, 48000, 440, 0.1), {.loop = true}, [&] { ended.push_back("loop"); });
    const auto delayed = mixer.StartVoice(Tone(1, 48000, 440, 0.1), {.delaySeconds = 3}, [&] { ended.push_back("delayed"); });
    const auto empty = mixer.StartVoice(nullptr, {}, [&] { ended.push_back("empty"); });
    EXPECT_NE(natural, 0u);
    EXPECT_TRUE(mixer.IsVoiceActive(delayed));
    EXPECT_FALSE(mixer.IsVoiceActive(empty));

    mixer.StopVoice(stopped);
    EXPECT_FALSE(mixer.IsVoiceActive(stopped));
    EXPECT_TRUE(ended.empty());  // not before the step
    mixer.FadeOutVoice(faded, 0.2);
    Frames(1);
    // Callbacks of stopped voices come first, then those of voices found ended, in id order.
    EXPECT_EQ(ended, (std::vector<std::string>{"stopped", "empty"}));
    Frames(3);  // 0.133 s: the 0.1 s clip is over
    EXPECT_EQ(ended, (std::vector<std::string>{"stopped", "empty", "natural"}));
    // Seven steps are now done, or 11200 frames. The 0.2 s fade needed 9600, so it ended during
    // the sixth.
    Frames(3);
    EXPECT_EQ(ended.back(), "faded");
    EXPECT_TRUE(mixer.IsVoiceActive(looped));
    mixer.StopVoice(looped);
    mixer.StopVoice(looped);  // a second stop of an ended voice does nothing
    mixer.StopVoice(12345678);
    Frames(1);
    EXPECT_EQ(std::count(ended.begin(), ended.end(), "loop"), 1);
    // A reset drops what is left without calling back.
    mixer.Reset();
    // Four seconds would be enough for the delayed voice to start at 3 s and finish, had the reset
    // not dropped it.
    Frames(120);
    EXPECT_EQ(std::count(ended.begin(), ended.end(), "delayed"), 0);
    EXPECT_EQ(mixer.activeVoiceCount(), 0);
}

TEST_F(AudioMixerTest, AFadeFallsLinearlyAndACallbackMayStartTheNextVoice) {
    AudioMixer::VoiceId next = 0;
    const auto first = mixer.StartVoice(Tone(1, 48000, 0, 5.0), {}, [&] {
        // This voice starts while Advance is running callbacks, so it is first mixed in the
        // following step. The sample checks below need the 0 Hz tones to add nothing to the held
        // signal.
        next = mixer.StartVoice(Tone(1, 48000, 0, 5.0), {}, {});
    });
    (void)first;
    // A constant signal shows the fade's shape directly.
    auto dc = std::make_shared<PcmData>(TonePcm(1, 48000, 0, 5.0));
    for (float& s : dc->samples) s = 0.8f;
    const auto held = mixer.StartVoice(dc, {}, {});
    Frames(3);  // 0.1 s at full level
    mixer.FadeOutVoice(held, 1.0);
    mixer.FadeOutVoice(first, 0);
    Frames(15);  // half-way through the fade
    // The fade has 24000 of 48000 frames left, a level of 0.5. The new one takes that to 0 in
    // 12000 frames.
    mixer.FadeOutVoice(held, 0.25);  // from the level reached, faster
    Frames(15);
    const PcmData& s = *capture.stream;
    // Frame n has its left sample at index 2 * n. The first fade starts at frame 4800 and the
    // second at 28800.
    EXPECT_NEAR(s.samples[2 * 4800], 0.8, 1e-3);
    // 12000 frames into the fade, 36000 of 48000 are left: 0.8 * 0.75 = 0.6.
    EXPECT_NEAR(s.samples[2 * (4800 + 12000)], 0.6, 1e-3);
    EXPECT_NEAR(s.samples[2 * (4800 + 24000 - 1)], 0.4, 1e-3);
    // 6000 of the stretched total of 24000 are left: 0.8 * 0.25 = 0.2.
    EXPECT_NEAR(s.samples[2 * (28800 + 6000)], 0.2, 1e-3);
    EXPECT_LT(std::abs(s.samples[2 * (28800 + 12000 + 10)]), 1e-6);
    EXPECT_FALSE(mixer.IsVoiceActive(held));
    ASSERT_NE(next, 0u);
    EXPECT_TRUE(mixer.IsVoiceActive(next));
}

TEST_F(AudioMixerTest, TheStreamFollowsTheClockSumWithoutDrift) {
    // 1/60 s does not divide into whole frames at 48 kHz steps of float time; the sum still does.
    for (int i = 0; i < 600; ++i) mixer.Advance(1.0 / 60);
    // 600 steps of 1/60 s make 10 s, or 480000 frames.
    EXPECT_EQ(capture.stream->frames(), 480000);
    mixer.Advance(0);
    mixer.Advance(-1);
    mixer.Advance(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(capture.stream->frames(), 480000);
}

TEST_F(AudioMixerTest, LoopsWrapWithoutAGap) {
    // 0.25 s at 400 Hz is 100 whole cycles, so the tone joins itself at the wrap and a gap would
    // show as a lower level.
    const auto v = mixer.StartVoice(Tone(1, 48000, 400, 0.25), {.loop = true}, {});
    Frames(30);
    for (double from : {0.0, 0.25, 0.5, 0.75}) EXPECT_NEAR(Level(0, from, from + 0.25, 400), 0.5, 0.01) << from;
    EXPECT_NEAR(mixer.VoicePosition(v), 0.0, 1e-6);
}

}  // namespace
}  // namespace rook::engine
