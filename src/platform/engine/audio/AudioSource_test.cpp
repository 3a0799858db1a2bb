/*
 * Plays generated WAV tones through an AudioSource on a GameObject, steps the engine in whole
 * frames and measures the captured mix. The checks pair what the source reports, such as isPlaying
 * and time, with what is heard in the matching time window. Each RunFrames call moves the window
 * on by 1/30 s a frame, so adding or removing one shifts the later windows.
 */
#include "platform/engine/audio/AudioSource.h"

#include <gtest/gtest.h>

#include "platform/engine/scene/GameObject.h"
#include "testing/AudioTest.h"
#include "testing/EngineTest.h"

namespace rook::engine {
namespace {

using testing::ToneLevel;

class AudioSourceTest : public EngineTest {
protected:
    testing::MixerCapture capture;

    // The tones are mono at 24000 Hz, so the mixer moves half a clip frame for each output frame.
    static std::shared_ptr<AudioClip> Clip(const std::string& name, double hz, double seconds) {
        return AudioClip::FromFile(testing::ToneWav(1, 24000, hz, seconds), "wav", name);
    }
    double Level(double from, double to, double hz) const { return ToneLevel(*capture.stream, 0, from, to, hz); }
};

TEST_F(AudioSourceTest, PlaysItsClipOnTheEngineClockWithItsSettings) {
    auto object = GameObject::Create("speaker");
    auto source = object->AddComponent<AudioSource>();
    auto clip = Clip("tone", 500, 0.5);
    ASSERT_TRUE(clip);
    // Creating or setting the clip does not decode it; Play does, as the later check for Loaded
    // shows.
    EXPECT_EQ(clip->loadState(), AudioDataLoadState::Unloaded);
    source->SetClip(clip);
    source->SetVolume(0.5f);
    source->SetLoop(true);
    source->Play();
    EXPECT_EQ(clip->loadState(), AudioDataLoadState::Loaded);
    EXPECT_TRUE(source->isPlaying());
    RunFrames(30);  // 0 .. 1 s, twice round the loop
    EXPECT_TRUE(source->isPlaying());
    source->Pause();
    EXPECT_FALSE(source->isPlaying());
    const float heldAt = source->time();
    RunFrames(15);  // 1 .. 1.5 s: silent
    EXPECT_FLOAT_EQ(source->time(), heldAt);
    source->UnPause();
    source->SetMute(true);
    RunFrames(15);  // 1.5 .. 2 s: muted, still running
    source->SetMute(false);
    source->SetVolume(3.0f);
    EXPECT_FLOAT_EQ(source->volume(), 1.0f);
    source->SetLoop(false);
    source->Play();  // again from the start, once
    RunFrames(30);   // 2 .. 3 s
    EXPECT_FALSE(source->isPlaying());
    // The 0.5 s clip ended at 2.5 s and its voice has been erased, so the position falls back to
    // 0.
    EXPECT_EQ(source->time(), 0.0f);

    EXPECT_NEAR(Level(0.0, 1.0, 500), 0.25, 0.01);
    // One window covers both the paused and the muted half second.
    EXPECT_LT(Level(1.0, 2.0, 500), 0.005);
    EXPECT_NEAR(Level(2.0, 2.5, 500), 0.5, 0.01);
    EXPECT_LT(Level(2.5, 3.0, 500), 0.005);
}

TEST_F(AudioSourceTest, DelayNewClipStopAndDestructionEndThePlayback) {
    auto object = GameObject::Create("speaker");
    auto source = object->AddComponent<AudioSource>();
    source->SetClip(Clip("low", 300, 2.0));
    // The delay takes the first half of the 30 frames below, so the low tone is heard from 0.5 to
    // 1 s.
    source->PlayDelayed(0.5f);
    EXPECT_TRUE(source->isPlaying());
    RunFrames(30);
    source->SetClip(Clip("high", 900, 2.0));  // stops the low tone
    EXPECT_FALSE(source->isPlaying());
    source->Play();
    RunFrames(15);  // 1 .. 1.5 s
    object->SetActive(false);
    EXPECT_FALSE(source->isPlaying());
    object->SetActive(true);
    // Disabling gave up the voice, so the source needs a new Play after it is active again.
    source->Play();
    RunFrames(15);  // 1.5 .. 2 s
    // The tone has 1.5 s left here, so silence afterwards comes from the destruction and not from
    // the clip's end.
    GameObject::DestroyImmediate(object);
    RunFrames(15);  // 2 .. 2.5 s
    EXPECT_LT(Level(0.0, 0.5, 300), 0.005);
    EXPECT_NEAR(Level(0.5, 1.0, 300), 0.5, 0.01);
    EXPECT_NEAR(Level(1.0, 1.5, 900), 0.5, 0.01);
    EXPECT_LT(Level(1.0, 1.5, 300), 0.005);
    EXPECT_NEAR(Level(1.5, 2.0, 900), 0.5, 0.01);
    EXPECT_LT(Level(2.0, 2.5, 900), 0.005);
    EXPECT_EQ(AudioMixer::Instance().activeVoiceCount(), 0);
}

TEST_F(AudioSourceTest, NoClipOrABrokenClipPlaysNothingAndSaysSoOnce) {
    auto source = GameObject::Create("speaker")->AddComponent<AudioSource>();
    source->Play();
    EXPECT_FALSE(source->isPlaying());
    std::string cut = testing::ToneWav(1, 24000, 440, 1.0);
    // Half the bytes keep the headers whole but leave fewer samples than they announce.
    cut.resize(cut.size() / 2);
    auto broken = AudioClip::FromFile(cut, "wav", "sfx/cut");
    ASSERT_TRUE(broken);  // the headers read; the samples do not
    source->SetClip(broken);
    source->Play();
    // The second Play meets a clip already marked Failed and must not log the error again.
    source->Play();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(broken->loadState(), AudioDataLoadState::Failed);
    EXPECT_EQ(CountLogged(LogType::Error, "audio 'sfx/cut': the WAV file is truncated"), 1);
    RunFrames(3);
    EXPECT_LT(testing::Rms(*capture.stream, 0, 0, 0.1), 1e-9);
}

}  // namespace
}  // namespace rook::engine
