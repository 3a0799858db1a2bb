// The audio manager driven from Lua, as the game's scripts drive it, on clips packed in bundles
// and loaded through the resource manager, on the virtual clock at 30 frames a second.

#include "audio/AudioManager.h"

#include <gtest/gtest.h>

#include "app/Main.h"
#include "lua/bind/LuaEnv.h"
#include "platform/engine/audio/headless/WavFileOutput.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/scene/Transform.h"
#include "testing/AudioTest.h"
#include "testing/BundleContentTest.h"

namespace rook {
namespace {

using engine::AudioSource;
using engine::PcmData;
using engine::ZipWriter;

constexpr std::string_view kSoundPacks = R"([
    {"Dir": "Assets/BundleResources/sound", "Strategy": 1, "MD5": false}
])";

// Each test runs on a booted world whose manager was made from Lua, so plays take the same road as
// the game's scripts. The pool, cache and channels are statics of the manager, so the C++ helpers
// read them directly while the Lua helpers check what a script sees.
class AudioManagerTest : public testing::BundleContentTest {
protected:
    void SetUp() override {
        BundleContentTest::SetUp();
        Packs(kSoundPacks);
        Manifest({{"sound/sfx", nlohmann::json::array()}, {"sound/music", nlohmann::json::array()}});
        ZipWriter sfx;
        sfx.Add("hit.wav", testing::ToneWav(1, 24000, 440, 0.5))
            .Add("ping.wav", testing::ToneWav(1, 24000, 880, 0.3))
            .Add("long.wav", testing::ToneWav(2, 24000, 660, 2.0));
        // Seven distinct names are needed because a listed name does not play twice without
        // repeat, and seven is one more than the six idle sources the pool test expects to be
        // kept. At 0.2 s each lasts 6 frames.
        for (int i = 1; i <= 7; ++i) sfx.Add("s" + std::to_string(i) + ".wav", testing::ToneWav(1, 8000, 300, 0.2));
        std::string cut = testing::ToneWav(1, 24000, 440, 1.0);
        // The WAV header stands at the front, so the first third still announces 1 s of sound with
        // only part of the data behind it. That makes a file which is recognised as WAV and then
        // found to be short.
        cut.resize(cut.size() / 3);
        sfx.Add("cut.wav", cut).Add("junk.ogg", "OggS not really");
        // Without an encoder there is no Ogg data, haveOgg stays false and the damaged Ogg case is
        // skipped. Otherwise one byte in the middle is changed and the length kept, so the start
        // of the file is intact and the damage lies in its later content.
        if (auto ogg = testing::OggFromWav(testing::ToneWav(1, 24000, 440, 1.0))) {
            (*ogg)[ogg->size() / 2] = static_cast<char>((*ogg)[ogg->size() / 2] ^ 0x21);
            sfx.Add("flipped.ogg", *ogg);
            haveOgg = true;
        }
        Bundle("sound/sfx", std::move(sfx));
        Bundle("sound/music", ZipWriter().Add("theme.wav", testing::ToneWav(1, 24000, 220, 1.0)));
        Boot();
        // The Lua global keeps the name `manager` that the scripts in the tests use. Adding the
        // component wakes it, which is what fills the static read on the next line.
        env.DoString("manager = GameObject('Audio'):AddComponent('AudioManager')");
        manager = AudioManager::audioManager;
        ASSERT_TRUE(manager);
    }
    void TearDown() override {
        // The clip cache is static and would outlive this world, so it is emptied here to keep one
        // test's clips, or its null entries, from answering the plays of the next.
        manager->CleanAudios();
        BundleContentTest::TearDown();
        // The fixture's own pointer still holds the object at this point, so the check is that
        // destruction cleared the static, not that the memory was freed.
        EXPECT_FALSE(AudioManager::audioManager) << "destroyed with the world";
    }

    void Lua(const std::string& code) { env.DoString(code); }
    template <class T>
    T LuaValue(const std::string& expression) {
        // Prefixing "return" means the argument must be an expression, not a statement; only its
        // first result is converted.
        return env.DoString("return " + expression)[0].As<T>();
    }
    // A frame is 1/30 s of virtual time, so 15 frames are half a second however long the test
    // really takes.
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) engine::Engine::Frame();
    }
    // The manager's extra sources (its "AudioObject" children but the shared channel's).
    std::vector<std::shared_ptr<AudioSource>> Extras() const {
        std::vector<std::shared_ptr<AudioSource>> out;
        auto t = manager->gameObject()->transform();
        for (int i = 0; i < t->childCount(); ++i) {
            auto source = t->GetChild(i)->gameObject()->GetComponent<AudioSource>();
            // Idle sources are counted too, so the size of the result is the number made and not
            // yet disposed of. The music source sits on the manager's own object and so never
            // turns up among the children.
            if (source && source != AudioManager::clipAudio) out.push_back(source);
        }
        return out;
    }
    int PlayingExtras(const std::string& clip = "") const {
        int n = 0;
        // An empty name matches every playing source. Otherwise the clip's own short name is
        // compared, "hit" and not "sound/sfx/hit", after checking that the source has a clip at
        // all.
        for (const auto& s : Extras()) n += s->isPlaying() && (clip.empty() || (s->clip() && s->clip()->name() == clip));
        return n;
    }
    int CountLines(std::string_view fragment) const {
        // The log lines are read under their lock. A line counts once even when the fragment
        // occurs in it several times, so the result is a number of messages.
        std::lock_guard<std::mutex> hold(linesLock);
        int n = 0;
        for (const auto& [type, line] : lines) n += line.find(fragment) != std::string::npos;
        return n;
    }

    // Declared ahead of the Lua environment and the manager pointer, so it is constructed before
    // them and destroyed after them.
    testing::MixerCapture capture;
    lua::LuaEnv env;
    std::shared_ptr<AudioManager> manager;
    bool haveOgg = false;
};

TEST_F(AudioManagerTest, WakingMakesTheChannelsAndThePool) {
    EXPECT_TRUE(LuaValue<bool>("AudioManager.getInstance() == manager and AudioManager.audioManager == manager"));
    EXPECT_TRUE(LuaValue<bool>("AudioManager.musicAudio.gameObject == manager.gameObject"));
    EXPECT_EQ(LuaValue<std::string>("AudioManager.clipAudio.gameObject.name"), "AudioObject");
    EXPECT_TRUE(LuaValue<bool>("AudioManager.clipAudio.transform.parent == manager.transform"));
    EXPECT_TRUE(LuaValue<bool>("AudioManager.audioPool ~= nil"));
    EXPECT_FLOAT_EQ(LuaValue<float>("manager.MusicVolume"), 1.0f);
    EXPECT_FALSE(LuaValue<bool>("manager.ClipMute"));
}

TEST_F(AudioManagerTest, TheSharedChannelRestartsAndFollowsTheOrder) {
    Lua("manager:PlayClip('sound/sfx/long')");
    EXPECT_TRUE(LuaValue<bool>("AudioManager.clipAudio.isPlaying"));
    EXPECT_TRUE(LuaValue<bool>("AudioManager.audios['sound/sfx/long'] ~= nil"));
    Frames(15);
    // Fifteen frames are 0.5 s; the tolerance of 0.05 s allows one and a half frames of slack.
    EXPECT_NEAR(LuaValue<float>("AudioManager.clipAudio.time"), 0.5, 0.05);
    // Order 1000 again: the channel is stopped first and the clip starts over.
    Lua("manager:PlayClip('sound/sfx/long')");
    Frames(1);
    // One frame after a restart the position is about 0.03 s. Had the clip simply gone on it would
    // be about 0.53 s, so the bound tells the two apart.
    EXPECT_LT(LuaValue<float>("AudioManager.clipAudio.time"), 0.05);
    // A lower order after it stops it too; a higher one replaces the clip by the play step.
    Lua("manager:PlayClip('sound/sfx/long', 5, true, 0)");
    Frames(3);
    // Order 10 follows order 5, so this is the higher-order case. The delay of 7 would hold the
    // sound back far beyond the test if the shared channel obeyed it.
    Lua("manager:PlayClip('sound/sfx/hit', 10, true, 7)");
    EXPECT_EQ(LuaValue<std::string>("AudioManager.clipAudio.clip.name"), "hit");
    EXPECT_TRUE(LuaValue<bool>("AudioManager.clipAudio.isPlaying")) << "no delay on the shared channel";
    EXPECT_EQ(PlayingExtras(), 0);
}

TEST_F(AudioManagerTest, ANonMutexEffectPlaysOnceUnlessRepeatIsAsked) {
    Lua("manager:PlayClip('sound/sfx/hit', 1, false, 0)");
    // The first play is still listed under its name, so this one is dropped.
    Lua("manager:PlayClip('sound/sfx/hit', 1, false, 0)");
    EXPECT_EQ(PlayingExtras("hit"), 1);
    Lua("manager:PlayClipRepeat('sound/sfx/hit', 1, false, false, 0)");
    EXPECT_EQ(PlayingExtras("hit"), 1);
    // With repeat asked for, each call takes a further source even though the name is listed: one
    // already playing plus two gives three.
    Lua("manager:PlayClipRepeat('sound/sfx/hit', 1, false, true, 0)");
    Lua("manager:PlayClipRepeat('sound/sfx/hit', 1, false, true, 0)");
    EXPECT_EQ(PlayingExtras("hit"), 3);
    // A different clip overlaps on a source of its own; the shared channel is not touched.
    Lua("manager:PlayClip('sound/sfx/ping', 1, false, 0)");
    EXPECT_EQ(PlayingExtras("ping"), 1);
    EXPECT_FALSE(LuaValue<bool>("AudioManager.clipAudio.isPlaying"));
    Frames(16);  // past the half second of "hit": every source is back
    EXPECT_EQ(PlayingExtras(), 0);
    // Three sources for "hit" and one for "ping" make four, all idle now but still children of the
    // manager.
    EXPECT_EQ(Extras().size(), 4u);
    Lua("manager:PlayClip('sound/sfx/hit', 1, false, 0)");
    EXPECT_EQ(PlayingExtras("hit"), 1);
    EXPECT_EQ(Extras().size(), 4u) << "an idle source was reused";
}

TEST_F(AudioManagerTest, VolumesClampAndReachTheChannels) {
    Lua("manager:PlayClip('sound/sfx/long', 1, false, 0)");
    struct Case {
        const char* set;
        const char* read;
        float stored;
        const char* applied;
    };
    // The rows run in order on one manager, and each value must show both in the property and on
    // the channel. 1.7 is cut to 1 and -2 to 0. The last effect volume set, 0.25, is the one
    // expected on the extra source further down.
    const Case cases[] = {
        {"manager.SoundVolume = 1.7", "manager.SoundVolume", 1.0f, "AudioManager.clipAudio.volume"},
        {"manager.SoundVolume = 0.25", "manager.SoundVolume", 0.25f, "AudioManager.clipAudio.volume"},
        {"manager.MusicVolume = -2", "manager.MusicVolume", 0.0f, "AudioManager.musicAudio.volume"},
        {"manager.MusicVolume = 0.5", "manager.MusicVolume", 0.5f, "AudioManager.musicAudio.volume"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        Lua(c.set);
        EXPECT_FLOAT_EQ(LuaValue<float>(c.read), c.stored);
        EXPECT_FLOAT_EQ(LuaValue<float>(c.applied), c.stored);
    }
    // The listed extra source follows the effect settings too.
    ASSERT_EQ(PlayingExtras("long"), 1);
    Lua("manager.ClipMute = true");
    // The assertion above guarantees one playing source, so this loop cannot pass by checking
    // nothing.
    for (const auto& s : Extras()) {
        if (s->isPlaying()) {
            EXPECT_FLOAT_EQ(s->volume(), 0.25f);
            EXPECT_TRUE(s->mute());
        }
    }
    EXPECT_TRUE(LuaValue<bool>("AudioManager.clipAudio.mute"));
    Lua("manager.MusicMute = true");
    EXPECT_TRUE(LuaValue<bool>("AudioManager.musicAudio.mute and manager.MusicMute"));
}

TEST_F(AudioManagerTest, MusicLoopsPausesAndPlaysAgainLater) {
    Lua("manager:PlayMusic('sound/music/theme')");
    EXPECT_TRUE(LuaValue<bool>("AudioManager.musicAudio.isPlaying and AudioManager.musicAudio.loop"));
    // Still playing half a second past the clip's end shows that the one-argument form loops.
    Frames(45);  // 1.5 s of a 1 s clip
    EXPECT_TRUE(LuaValue<bool>("AudioManager.musicAudio.isPlaying"));
    Lua("manager:PauseMusic()");
    EXPECT_FALSE(LuaValue<bool>("AudioManager.musicAudio.isPlaying"));
    Lua("manager:PauseAndDelayPlayMusic(1)");
    // Half of the 1 s delay has gone by and the position is zero, so the music is to start from
    // its beginning and not from where it was paused.
    Frames(15);
    EXPECT_EQ(LuaValue<float>("AudioManager.musicAudio.time"), 0.0f);
    // 45 frames after the call are 1.5 s; less the delay of 1 s, the music is about 0.5 s in.
    Frames(30);
    EXPECT_GT(LuaValue<float>("AudioManager.musicAudio.time"), 0.3f);
    // Cached now: once, with a delay, through the cached path.
    Lua("manager:PlayMusic('sound/music/theme', false, 2)");
    // One second into a delay of two, nothing has sounded yet. The 45 frames that follow bring the
    // total to 2.5 s, about 0.5 s into a clip of 1 s, so it is still short of its end.
    Frames(30);
    EXPECT_EQ(LuaValue<float>("AudioManager.musicAudio.time"), 0.0f);
    Frames(45);
    EXPECT_GT(LuaValue<float>("AudioManager.musicAudio.time"), 0.3f);
    EXPECT_FALSE(LuaValue<bool>("AudioManager.musicAudio.loop"));
}

TEST_F(AudioManagerTest, CleanAudiosMakesTheNextPlayLoadAgain) {
    Lua("manager:PlayClip('sound/sfx/hit')");
    // Holding this pointer keeps the old clip alive, so a newly loaded one cannot land at the same
    // address and the later inequality is a real proof of a second load.
    auto first = AudioManager::audios.at("sound/sfx/hit");
    Lua("manager:PlayClip('sound/sfx/hit')");
    EXPECT_EQ(AudioManager::audios.at("sound/sfx/hit"), first);
    // A fresh resource layer, as after a hot update: the bundle's objects are gone.
    ResMgr::DisposeAll();
    // Disposing of everything takes the manifest along with the bundles, so it is loaded again
    // before the next play has to find its clip.
    ResMgr::PreloadManifest();
    Lua("manager:CleanAudios()");
    EXPECT_TRUE(LuaValue<bool>("next(AudioManager.audios) == nil"));
    Lua("manager:PlayClip('sound/sfx/hit')");
    ASSERT_TRUE(AudioManager::audios.count("sound/sfx/hit"));
    EXPECT_NE(AudioManager::audios.at("sound/sfx/hit"), first) << "loaded again from its bundle";
    EXPECT_TRUE(LuaValue<bool>("AudioManager.clipAudio.isPlaying"));
}

TEST_F(AudioManagerTest, AMissingClipIsCachedAsMissingAndNotAskedForAgain) {
    Lua("manager:PlayClip('sound/sfx/nothing')");
    Lua("manager:PlayClip('sound/gone/nothing', 1, false, 0)");
    // The first name is absent from a bundle that exists, the second belongs to a bundle the
    // manifest does not list. The count taken here is the baseline: later plays of the same names,
    // as effect or as music, must not raise it.
    const int misses = CountLines("GetAsset");
    EXPECT_GE(misses, 1);
    ASSERT_TRUE(AudioManager::audios.count("sound/sfx/nothing"));
    EXPECT_EQ(AudioManager::audios.at("sound/sfx/nothing"), nullptr);
    EXPECT_EQ(AudioManager::audios.at("sound/gone/nothing"), nullptr);
    EXPECT_FALSE(LuaValue<bool>("AudioManager.clipAudio.isPlaying"));
    Frames(2);
    Lua("manager:PlayClip('sound/sfx/nothing')");
    Lua("manager:PlayMusic('sound/gone/nothing')");
    EXPECT_EQ(CountLines("GetAsset"), misses);
    EXPECT_FALSE(LuaValue<bool>("AudioManager.musicAudio.isPlaying"));
    // The extra source that played nothing was handed back.
    EXPECT_EQ(PlayingExtras(), 0);
    Frames(2);
    Lua("manager:PlayClip('sound/gone/nothing', 1, false, 0)");
    // The second play of a missing clip did not add a source beyond the one from the first, so
    // that one was not lost.
    EXPECT_EQ(Extras().size(), 1u);
}

TEST_F(AudioManagerTest, TwoLoadsInOneFrameLoadOnceAndPlayOnce) {
    // The first routine caches the clip and plays it; the second finds it cached and ends.
    Lua(R"(
        manager:LoadSound('sound/sfx/ping', AudioManager.clipAudio, false, 1, false, 0, true)
        manager:LoadSound('sound/sfx/ping', AudioManager.musicAudio, true, 1, false, 0, true)
    )");
    // The two routines are given different sources so that it shows which of them played. No frame
    // has run yet, so a routine started by a call gets as far as playing within that call when the
    // clip's data is ready.
    EXPECT_TRUE(LuaValue<bool>("AudioManager.clipAudio.isPlaying"));
    EXPECT_FALSE(LuaValue<bool>("AudioManager.musicAudio.isPlaying"));
    // A clip whose data is not ready waits a frame in both routines; both end with one entry.
    Lua(R"(
        manager:LoadSound('sound/sfx/cut', AudioManager.clipAudio, false, 1, false, 0, true)
        manager:LoadSound('sound/sfx/cut', AudioManager.musicAudio, false, 1, false, 0, false)
    )");
    // Neither routine has stored an entry while it waits, so the second cannot rely on the cache
    // when it starts and has to look again after its wait.
    EXPECT_FALSE(AudioManager::audios.count("sound/sfx/cut"));
    Frames(1);
    EXPECT_TRUE(AudioManager::audios.count("sound/sfx/cut"));
    EXPECT_EQ(CountLines("audio 'cut'"), 1);
}

TEST_F(AudioManagerTest, ThePoolKeepsSixIdleSourcesAndDisposesOfTheSeventh) {
    Lua("for i = 1, 7 do manager:PlayClip('sound/sfx/s' .. i, 1, false, 0) end");
    EXPECT_EQ(PlayingExtras(), 7);
    EXPECT_EQ(Extras().size(), 7u);
    // Eight frames are about 0.27 s. All seven sources come back, six stay idle and one is
    // disposed of, which removes it from the manager's children.
    Frames(8);  // past the 0.2 s clips
    EXPECT_EQ(PlayingExtras(), 0);
    EXPECT_EQ(Extras().size(), 6u);

    // The pool itself, made by a script.
    Lua(R"(
        made, disposed = 0, {}
        pool = AudioPool(function() made = made + 1; return GameObject('p' .. made):AddComponent('AudioSource') end,
                         function(s) disposed[#disposed + 1] = s.gameObject.name end, 5)
        local items = {}
        for i = 1, 7 do items[i] = pool:GetObject() end
        for i = 1, 7 do pool:PutObject(items[i]) end
        pool:PutObject(items[1])  -- already idle: not queued twice
        first, second = pool:GetObject(), pool:GetObject()
    )");
    // Every GetObject on an empty pool calls the generator, hence seven made. With the limit given
    // as 5, p1 to p6 are kept and p7 is disposed of, so the limit is passed by one. Queuing p1
    // again would have disposed of a second item. The two taken afterwards are p1 and p2: the
    // longest idle goes out first.
    EXPECT_EQ(LuaValue<int>("made"), 7);
    EXPECT_EQ(LuaValue<int>("#disposed"), 1);
    EXPECT_EQ(LuaValue<std::string>("disposed[1]"), "p7");
    EXPECT_EQ(LuaValue<std::string>("first.gameObject.name .. second.gameObject.name"), "p1p2");
}

TEST_F(AudioManagerTest, AudioPoolNamesTheMissingFunction) {
    struct Case {
        const char* code;
        const char* says;
    };
    // With both functions nil the generator is the one named, so it is checked before the
    // destroyer.
    for (const Case& c : {Case{"AudioPool(nil, function() end, 5)", "objectGenerator"},
                          Case{"AudioPool(nil, nil, 5)", "objectGenerator"},
                          Case{"AudioPool(function() end, nil, 5)", "objectDestroy"}}) {
        SCOPED_TRACE(c.code);
        // The constructor runs inside the function given to pcall, so its error is caught there.
        // pcall returns false and then the message, and select(2, ...) picks the message.
        const std::string message = LuaValue<std::string>("select(2, pcall(function() return " + std::string(c.code) + " end))");
        EXPECT_NE(message.find(std::string("argument missing: ") + c.says), std::string::npos) << message;
    }
}

TEST_F(AudioManagerTest, StopSoundLeavesNothingForTheLateReturnToUndo) {
    Lua("manager:PlayClip('sound/sfx/long', 1, false, 0)");
    ASSERT_EQ(Extras().size(), 1u);
    const auto a = Extras()[0];
    Frames(15);
    Lua("manager:StopSound('sound/sfx/long')");
    EXPECT_FALSE(a->isPlaying());
    Lua("manager:StopSound('sound/sfx/long')");  // nothing listed any more
    // The same source plays the clip again, a new entry under the same name.
    Lua("manager:PlayClip('sound/sfx/long', 1, false, 0)");
    ASSERT_EQ(Extras().size(), 1u);
    EXPECT_EQ(Extras()[0], a);
    // The first play began at 0 s and its return is due at 2 s; the second began at 0.5 s. After
    // 15 + 48 = 63 frames the time is 2.1 s, so the first routine's moment has passed while the
    // second play is only 1.6 s in. A late return that ignored the lease would have silenced it.
    Frames(48);  // past the first play's return (2 s after it), inside the second play
    EXPECT_TRUE(a->isPlaying());
    Lua("manager:PlayClip('sound/sfx/long', 1, false, 0)");
    EXPECT_EQ(PlayingExtras("long"), 1) << "still listed: a repeat is ignored";
    EXPECT_GT(a->time(), 1.5f) << "the repeat did not take the playing source from the pool and restart it";
    EXPECT_EQ(Extras().size(), 1u);
    // This brings the time to 2.6 s, just past the second play's end at 2.5 s. Had both routines
    // returned the source it would be queued twice, and the two GetObject calls below would yield
    // the same object.
    Frames(15);  // the second play is over and its source back, once
    Lua(R"(
        first = AudioManager.audioPool:GetObject()
        second = AudioManager.audioPool:GetObject()
    )");
    EXPECT_TRUE(LuaValue<bool>("first ~= second"));
    EXPECT_EQ(Extras().size(), 2u) << "the second GetObject made a new source";
}

TEST_F(AudioManagerTest, ARestartThatStopsTheReturnRoutinesStillGivesTheSourcesBack) {
    Lua("manager:PlayClip('sound/sfx/long', 1, false, 0)");
    ASSERT_EQ(PlayingExtras("long"), 1);
    // The routines' host goes, as the framework component does in a restart.
    engine::Object::DestroyImmediate(Main::RoutineHost().gameObject());
    Lua("manager:StopSound('sound/sfx/long')");
    Lua("manager:PlayClip('sound/sfx/long', 1, false, 0)");
    EXPECT_EQ(PlayingExtras("long"), 1) << "the clip was no longer listed";
    EXPECT_EQ(Extras().size(), 1u) << "its source was back in the pool";
}

TEST_F(AudioManagerTest, BrokenFilesLogOnceAndPlayNothing) {
    struct Case {
        const char* clip;
        const char* says;
        bool needsOgg;
    };
    const Case cases[] = {
        {"sound/sfx/cut", "audio 'cut': the WAV file is truncated", false},
        {"sound/sfx/junk", "AudioClip 'junk'", false},
        {"sound/sfx/flipped", "audio 'flipped': the Ogg file is damaged", true},
    };
    // Each file is asked for on the shared channel, on an extra source, and again after three
    // frames, which leave time for data that is not ready at once. One log line over all three
    // shows that a failed load is not repeated.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clip);
        if (c.needsOgg && !haveOgg) {
            std::cout << "skipping " << c.clip << ": " << testing::kNoOggenc << "\n";
            continue;
        }
        Lua(std::string("manager:PlayClip('") + c.clip + "')");
        Lua(std::string("manager:PlayClip('") + c.clip + "', 1, false, 0)");
        Frames(3);
        Lua(std::string("manager:PlayClip('") + c.clip + "')");
        EXPECT_EQ(CountLines(c.says), 1) << AllLines();
        EXPECT_FALSE(LuaValue<bool>("AudioManager.clipAudio.isPlaying"));
        EXPECT_EQ(PlayingExtras(), 0);
    }
    Frames(30);
    // Measured over everything captured so far, before the good clip is played, so even a short
    // burst from a broken file would show.
    EXPECT_LT(testing::Rms(*capture.stream, 0, 0, capture.stream->seconds()), 1e-9);
    // The run goes on: a good clip still plays.
    Lua("manager:PlayClip('sound/sfx/hit')");
    EXPECT_TRUE(LuaValue<bool>("AudioManager.clipAudio.isPlaying"));
}

}  // namespace
}  // namespace rook

namespace rook {
namespace {

// The mix written as `rook run --audio-out` writes it, read back and checked window by window.
class AudioManagerMix : public AudioManagerTest {
protected:
    // One scripted timeline, frame by frame at 30 a second, into a WAV file; its bytes.
    std::string RunTimeline(const std::string& name) {
        const std::string path = (root / name).string();
        // A delay counts only for a cached clip (the loading road plays at once): the chime is
        // cached first, silently, before the stream starts.
        Lua("manager.ClipMute = true; manager:PlayClip('sound/sfx/ping', 1, false, 0)");
        // Ten frames are about 0.33 s, past the 0.3 s clip, so its source is back and its name no
        // longer listed. Otherwise the later play of the same clip would be ignored as a repeat.
        Frames(10);
        Lua("manager.ClipMute = false");
        std::string error;
        auto file = engine::WavFileOutput::Open(path, error);
        EXPECT_TRUE(file) << error;
        // The file receives the mix from here on, so frame 0 of the timeline is second 0 of the
        // file.
        engine::AudioMixer::Instance().SetOutput(std::move(file));
        // Entries must be in ascending frame order, since the loop below only moves forward
        // through them. The first one stops the music and lifts the mute left by an earlier run,
        // so a second run starts from the same state.
        const std::pair<int, const char*> steps[] = {
            {0, "AudioManager.musicAudio:Stop(); manager.MusicMute = false; manager:PlayClip('sound/sfx/long')"},
            {15, "manager:PlayClip('sound/sfx/hit')"},
            {30, "manager:PlayClip('sound/sfx/ping', 1, false, 1); manager.MusicVolume = 0.5; "
                 "manager:PlayMusic('sound/music/theme')"},
            {75, "manager.MusicMute = true"},
        };
        for (int frame = 0, next = 0; frame < 90; ++frame) {
            // A step runs before the frame of its number is mixed, so the one at frame 15 is heard
            // from 15/30 = 0.5 s. The bound of 4 is the number of steps and has to change with the
            // table.
            for (; next < 4 && steps[next].first == frame; ++next) Lua(steps[next].second);
            engine::Engine::Frame();
        }
        // Replacing the output hands the file back, and it is closed before its bytes are read.
        auto out = engine::AudioMixer::Instance().SetOutput(nullptr);
        EXPECT_TRUE(out->Close(error)) << error;
        return testing::ReadFileBytes(path);
    }
};

TEST_F(AudioManagerMix, TheWrittenMixHasEachSoundWhereTheTimelinePutsIt) {
    const std::string bytes = RunTimeline("mix.wav");
    const PcmData mix = testing::ReadWav(bytes);
    // Each frame mixes 1600 samples, which at 30 frames a second is 48000 a second, so the 90
    // frames make 3 s.
    ASSERT_EQ(mix.frames(), 90 * 1600);
    struct Window {
        const char* what;
        double from, to, hz, level;
    };
    // The windows keep clear of the moments when sounds start or stop. The chime is asked for at 1
    // s with a delay of 1 s, so it sounds from 2.0 to 2.3 s. The music starts at 1 s and its clip
    // lasts 1 s, so hearing it after 2 s also proves the loop; at volume 0.5 its level is half the
    // effects' 0.5.
    const Window windows[] = {
        {"the long effect", 0.05, 0.45, 660, 0.5},
        {"nothing of the next effect yet", 0.05, 0.45, 440, 0},
        {"the next effect on the shared channel", 0.55, 0.95, 440, 0.5},
        {"the long effect cut off", 0.55, 0.95, 660, 0},
        {"music at volume 0.5", 1.05, 1.95, 220, 0.25},
        {"the delayed effect not yet", 1.05, 1.95, 880, 0},
        {"the delayed effect after its second", 2.03, 2.27, 880, 0.5},
        {"music beside it", 2.03, 2.27, 220, 0.25},
        {"music muted", 2.55, 2.95, 220, 0},
        {"no chime before its time", 0.0, 1.95, 880, 0},
    };
    for (const Window& w : windows) {
        // Mono and stereo clips alike must reach both channels at the same level.
        for (int channel : {0, 1}) {
            EXPECT_NEAR(testing::ToneLevel(mix, channel, w.from, w.to, w.hz), w.level, 0.02)
                << w.what << " (" << w.from << "-" << w.to << " s, channel " << channel << ")";
        }
    }
    EXPECT_LT(testing::Rms(mix, 0, 2.55, 2.95), 1e-3) << "the end is silent";

    // The same timeline again, loading its clips afresh: the same file, byte for byte.
    Lua("manager:CleanAudios()");
    // Equality of every byte holds only if nothing from the first run leaks into the second and
    // the mix depends on the virtual clock alone, not on real time.
    EXPECT_EQ(RunTimeline("again.wav"), bytes);
}

}  // namespace
}  // namespace rook
