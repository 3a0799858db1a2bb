/*
 * Runs the sound engine against real bank files in a temporary folder, with game time moved on
 * frame by frame. The fixture starts the engine and sets up one emitter with its own listener; the
 * tests load the bank, post events and then check answers, log lines, callbacks or the captured
 * mix. Sound is checked by measuring level and pitch in a stretch of the capture, so the times in
 * those tests depend on the clip lengths in Main(). The last test needs no engine and checks how
 * the settings are parsed.
 */
#include "platform/sound/SoundEngine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/engine/device/Platform.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/time/Time.h"
#include "platform/sound/SonaraComponents.h"
#include "testing/SoundBankTest.h"

namespace rook::sound {
namespace {

using engine::GameObject;
using engine::LogType;
using engine::Platform;
using testing::BankFile;
using testing::Rms;
using testing::ToneLevel;

// A packaged bank "Main" in the in-app folder, a base-path folder for downloaded ones, the
// engine started and one channel: an object with an emitter and a listener hearing it.
class SoundEngineTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Platform and in-app path are global, so they are saved before being changed and put back
        // in TearDown.
        saved_ = {Platform::Current(), Platform::InAppPath()};
        // Any platform but Android makes the engine read packaged banks as plain files from the
        // in-app folder, where the bank is written below.
        Platform::Set(engine::RuntimePlatform::LinuxPlayer);
        Platform::SetInAppPath(dir.path() / "app");
        engine::WriteFile(dir / "app/Main.bnk", Main().Bytes());
        std::filesystem::create_directories(dir.path() / "downloaded");
        ASSERT_EQ(SoundEngine::Init({}), SonaraResult::Success);
        channel = Channel("channel", 7);
    }
    void TearDown() override {
        // Comes first, while the world and the bank folder are still there. A test that has
        // already called Term does no harm, since a second call finds nothing left to stop.
        SoundEngine::Term();
        EngineTest::TearDown();
        Platform::Set(saved_.first);
        Platform::SetInAppPath(saved_.second);
    }

    // The clips differ in pitch so that a test can tell from the mix which one was played. Events
    // 1 and 3 share a clip, with 3 at half volume; event 2 loops; event 4 follows group 40 and
    // defaults to state 41.
    static BankFile Main() {
        return BankFile("Main")
            .Clip("clips/short.wav", 440, 0.5)
            .Clip("clips/loop.wav", 220, 0.25)
            .Clip("clips/soft.wav", 300, 0.3)
            .Clip("clips/hard.wav", 1200, 0.3)
            .Event(1, "clips/short.wav")
            .Event(2, "clips/loop.wav", true)
            .Event(3, "clips/short.wav", false, 0.5)
            .SwitchEvent(4, 40, 41, {{41, "clips/soft.wav"}, {42, "clips/hard.wav"}});
    }

    struct Channel_ {
        std::shared_ptr<GameObject> object;
        std::shared_ptr<SonaraEmitter> emitter;
        std::shared_ptr<SonaraListener> listener;
    };
    static Channel_ Channel(const char* name, ListenerId id) {
        auto o = GameObject::Create(name);
        // The object stays inactive while it is set up, so the listener's id and its default flag
        // are in place when it becomes active.
        o->SetActive(false);
        auto e = o->AddComponent<SonaraEmitter>();
        auto l = o->AddComponent<SonaraListener>();
        // Not a default listener, so it hears this one emitter and leaves others silent, which the
        // test on who hears an emitter counts on.
        l->isDefaultListener = false;
        l->listenerId = id;
        l->StartListeningToEmitter(*e);
        o->SetActive(true);
        return {o, e, l};
    }

    // Frames until `seconds` of game time have passed since the start of the world.
    static void RunUntil(double seconds) {
        while (engine::Time::timeAsDouble() < seconds - 1e-9) engine::Engine::Frame();
    }

    engine::TempDir dir;
    Channel_ channel;
    std::pair<engine::RuntimePlatform, std::string> saved_;
};

TEST_F(SoundEngineTest, LoadBankAnswersTheMiddlewaresResults) {
    // Begins with the signature of a zip entry but has no archive behind it, so the file is found
    // and then refused for its content.
    engine::WriteFile(dir / "app/Broken.bnk", "PK\x03\x04 not really");
    // The rows run in order on one engine: the second "Main" is already loaded only because the
    // first one succeeded.
    struct Case {
        const char* name;
        SonaraResult result;
    } cases[] = {
        {"Main", SonaraResult::Success},
        {"Main", SonaraResult::BankAlreadyLoaded},
        {"Nowhere", SonaraResult::FileNotFound},
        {"Broken", SonaraResult::InvalidBank},
        {"../app/Main", SonaraResult::InvalidParameter},
    };
    for (const auto& c : cases) EXPECT_EQ(SoundEngine::LoadBank(c.name), c.result) << c.name;
    // None of the failed loads left anything in the list.
    EXPECT_EQ(SoundEngine::LoadedBanks(), std::vector<std::string>{"Main"});
    EXPECT_EQ(CountLogged(LogType::Error, "the sound bank \"Broken\" is damaged: not a zip archive"), 1);
    EXPECT_EQ(CountLogged(LogType::Error, "the bank \"Nowhere\" was not found"), 1);

    SoundEngine::Term();
    EXPECT_EQ(SoundEngine::LoadBank("Main"), SonaraResult::NotInitialized);
}

TEST_F(SoundEngineTest, ABankInABasePathComesBeforeThePackagedOne) {
    // Same bank name, other content: only this file has event 99 and only the packaged one has
    // event 1, so the two posts below show which file was read.
    engine::WriteFile(dir / "downloaded/Main.bnk", BankFile("Main").Clip("clips/new.wav", 500, 0.2).Event(99, "clips/new.wav").Bytes());
    EXPECT_EQ(SoundEngine::AddBasePath((dir.path() / "missing").string()), SonaraResult::PathNotFound);
    EXPECT_EQ(SoundEngine::AddBasePath(""), SonaraResult::PathNotFound);
    ASSERT_EQ(SoundEngine::AddBasePath((dir.path() / "downloaded").string()), SonaraResult::Success);
    ASSERT_EQ(SoundEngine::LoadBank("Main"), SonaraResult::Success);
    EXPECT_NE(SoundEngine::PostEvent(99, channel.emitter->id()), 0u);
    EXPECT_EQ(SoundEngine::PostEvent(1, channel.emitter->id()), 0u) << "the packaged version is not read";
}

TEST_F(SoundEngineTest, PostingNeedsAnEngineAnEmitterAndALoadedBank) {
    // The engine runs and the emitter is registered, so the missing bank is the only reason for
    // the 0.
    EXPECT_EQ(SoundEngine::PostEvent(1, channel.emitter->id()), 0u);
    EXPECT_EQ(CountLogged(LogType::Error, "PostEvent(1): the event is in no loaded bank"), 1);
    ASSERT_EQ(SoundEngine::LoadBank("Main"), SonaraResult::Success);
    EXPECT_EQ(SoundEngine::PostEvent(1, 123456), 0u);
    EXPECT_EQ(CountLogged(LogType::Error, "no emitter 123456 is registered"), 1);
    const PlayingId first = SoundEngine::PostEvent(1, channel.emitter->id());
    const PlayingId second = SoundEngine::PostEvent(1, channel.emitter->id());
    EXPECT_NE(first, 0u);
    EXPECT_NE(second, first) << "each post is a playing of its own";
    // Both are still sounding, as no frame has run since they were posted.
    EXPECT_EQ(SoundEngine::PlayingIds(channel.emitter->id()), (std::vector<PlayingId>{first, second}));
}

TEST_F(SoundEngineTest, TheEndOfEventCallbackComesWhenTheSoundEndsWithItsCookie) {
    ASSERT_EQ(SoundEngine::LoadBank("Main"), SonaraResult::Success);
    std::vector<std::pair<double, CallbackInfo>> ends;
    int cookie = 0;
    // Takes down the time and the info of each end. It refers to local variables, so it must not
    // be called after the test's body is over.
    const EventCallback note = [&](const std::any& c, std::uint32_t type, const CallbackInfo& info) {
        EXPECT_EQ(type, EndOfEvent);
        cookie = std::any_cast<int>(c);
        ends.emplace_back(engine::Time::timeAsDouble(), info);
    };
    const PlayingId id = SoundEngine::PostEvent(1, channel.emitter->id(), EndOfEvent, note, 42);
    // The same callback without the flag: a notification for this post would show as a second
    // entry in `ends`.
    const PlayingId quiet = SoundEngine::PostEvent(1, channel.emitter->id(), 0, note, 7);
    RunUntil(0.45);
    EXPECT_TRUE(ends.empty()) << "the clip lasts 0.5 s";
    EXPECT_TRUE(SoundEngine::IsPlaying(id));
    // Leaves 0.2 s after the clip's end at 0.5 s for the frame that reports it.
    RunUntil(0.7);
    ASSERT_EQ(ends.size(), 1u) << "a post without the flag is not notified";
    EXPECT_GE(ends[0].first, 0.5 - 1e-9);
    EXPECT_EQ(cookie, 42);
    EXPECT_EQ(ends[0].second.playingId, id);
    EXPECT_EQ(ends[0].second.eventId, 1u);
    EXPECT_EQ(ends[0].second.emitterId, channel.emitter->id());
    EXPECT_FALSE(SoundEngine::IsPlaying(id));
    EXPECT_FALSE(SoundEngine::IsPlaying(quiet));
}

TEST_F(SoundEngineTest, ALoopingEventSoundsUntilStoppedAndIsNotifiedThen) {
    ASSERT_EQ(SoundEngine::LoadBank("Main"), SonaraResult::Success);
    int ends = 0;
    const PlayingId id = SoundEngine::PostEvent(2, channel.emitter->id(), EndOfEvent,
                                                [&](const std::any&, std::uint32_t, const CallbackInfo&) { ++ends; });
    // The clip lasts 0.25 s, so by now it has gone round about six times without reporting an end.
    RunUntil(1.5);
    EXPECT_EQ(ends, 0);
    EXPECT_TRUE(SoundEngine::IsPlaying(id));
    SoundEngine::StopAll(channel.emitter->id());
    // The voice is inactive as soon as it is stopped, while the callback is only expected once a
    // frame has run.
    EXPECT_FALSE(SoundEngine::IsPlaying(id));
    RunFrames(1);
    EXPECT_EQ(ends, 1);
}

TEST_F(SoundEngineTest, StopWithAFadeFadesTheSoundOutBeforeItEnds) {
    // Made before the post, so that the capture holds the sound from its start.
    testing::MixerCapture capture;
    ASSERT_EQ(SoundEngine::LoadBank("Main"), SonaraResult::Success);
    std::optional<double> endedAt;
    const PlayingId id = SoundEngine::PostEvent(2, channel.emitter->id(), EndOfEvent,
                                                [&](const std::any&, std::uint32_t, const CallbackInfo&) {
                                                    endedAt = engine::Time::timeAsDouble();
                                                });
    RunUntil(0.5);
    // The level of the steady loop, to compare the fade with. The first 0.2 s are left out.
    const double before = Rms(*capture.stream, 0, 0.2, 0.5);
    const double stopAt = engine::Time::timeAsDouble();
    SoundEngine::StopPlayingID(id, 400);
    RunUntil(stopAt + 0.2);
    EXPECT_FALSE(endedAt) << "the fade lasts 400 ms";
    RunUntil(stopAt + 0.6);
    ASSERT_TRUE(endedAt);
    EXPECT_GE(*endedAt, stopAt + 0.4 - 1e-6);
    // Turns the moment of the stop into a time in the capture by going back from its end by the
    // game time passed since. With 1.1 s captured and 0.6 s passed, the stop is at 0.5 s.
    const double start = capture.stream->seconds() - (engine::Time::timeAsDouble() - stopAt);
    EXPECT_GT(before, 0.2);
    // From 0.25 to 0.35 s after the stop the 0.4 s fade is past its middle but not over; the next
    // stretch begins 0.05 s after its end.
    EXPECT_LT(Rms(*capture.stream, 0, start + 0.25, start + 0.35), before * 0.6) << "fading";
    EXPECT_LT(Rms(*capture.stream, 0, start + 0.45, start + 0.55), 1e-4) << "stopped";
}

TEST_F(SoundEngineTest, TheEventsToneIsInTheMixAtItsVolumeTimesTheBusVolume) {
    testing::MixerCapture capture;
    ASSERT_EQ(SoundEngine::LoadBank("Main"), SonaraResult::Success);
    SoundEngine::PostEvent(1, channel.emitter->id());
    RunUntil(0.4);
    EXPECT_NEAR(ToneLevel(*capture.stream, 0, 0.1, 0.3, 440), 0.5, 0.05) << "the clip's amplitude";
    // No sound in the bank's event 1 is at 220 Hz, so a level here would mean that the looping
    // clip plays too.
    EXPECT_LT(ToneLevel(*capture.stream, 0, 0.1, 0.3, 220), 0.02);

    ASSERT_EQ(SoundEngine::SetGameObjectOutputBusVolume(channel.emitter->id(), 7, 0.5f), SonaraResult::Success);
    const double t = capture.stream->seconds();
    SoundEngine::PostEvent(3, channel.emitter->id());  // at volume 0.5 itself
    RunUntil(1.2);
    // Clip amplitude 0.5, event volume 0.5 and bus volume 0.5 give 0.125. The stretch starts 0.15
    // s after the second post, at about 0.55 s, when the first sound of 0.5 s is over and no
    // longer adds to the same tone.
    EXPECT_NEAR(ToneLevel(*capture.stream, 0, t + 0.15, t + 0.35, 440), 0.5 * 0.5 * 0.5, 0.02);
    // The gain is the bus volume alone; the event's own 0.5 is not in it.
    EXPECT_FLOAT_EQ(SoundEngine::EmitterGain(channel.emitter->id()), 0.5f);

    EXPECT_EQ(SoundEngine::SetGameObjectOutputBusVolume(channel.emitter->id(), 99, 0.5f), SonaraResult::UnknownListener);
    EXPECT_EQ(SoundEngine::SetGameObjectOutputBusVolume(424242, 7, 0.5f), SonaraResult::UnknownEmitter);
}

TEST_F(SoundEngineTest, ABusVolumeChangeReachesWhatIsPlaying) {
    testing::MixerCapture capture;
    ASSERT_EQ(SoundEngine::LoadBank("Main"), SonaraResult::Success);
    SoundEngine::PostEvent(2, channel.emitter->id());
    RunUntil(0.5);
    const double loud = Rms(*capture.stream, 0, 0.2, 0.45);
    // Changed while the loop plays and with no new post, so only a change to the running voice can
    // make it silent.
    SoundEngine::SetGameObjectOutputBusVolume(channel.emitter->id(), 7, 0.0f);
    const double t = capture.stream->seconds();
    RunUntil(1.0);
    EXPECT_GT(loud, 0.2);
    // Starts 0.1 s after the change, to leave it time to reach the mix.
    EXPECT_LT(Rms(*capture.stream, 0, t + 0.1, t + 0.4), 1e-4);
}

// Who hears an emitter: its own listeners, else the default ones; nobody: it plays silent.
TEST_F(SoundEngineTest, AnEmitterIsHeardByItsListenersOrByTheDefaultOnes) {
    auto lone = GameObject::Create("lone");
    auto emitter = lone->AddComponent<SonaraEmitter>();
    // The fixture's listener is registered but is not a default one, and this emitter has no link
    // to it.
    EXPECT_FLOAT_EQ(SoundEngine::EmitterGain(emitter->id()), 0.0f) << "no default listener yet";
    auto ears = GameObject::Create("ears");
    auto listener = ears->AddComponent<SonaraListener>();  // a default listener
    EXPECT_FLOAT_EQ(SoundEngine::EmitterGain(emitter->id()), 1.0f);
    EXPECT_FLOAT_EQ(SoundEngine::EmitterGain(channel.emitter->id()), 1.0f) << "its own listener";
    // The default listener is registered, so the volume is accepted, but it does not count for an
    // emitter that has a listener of its own.
    ASSERT_EQ(SoundEngine::SetGameObjectOutputBusVolume(channel.emitter->id(), listener->id(), 0.0f), SonaraResult::Success);
    EXPECT_FLOAT_EQ(SoundEngine::EmitterGain(channel.emitter->id()), 1.0f) << "a listener that does not hear it";
    // Destroying the object takes its listener away at once, and the lone emitter is heard by
    // nobody again.
    engine::Object::DestroyImmediate(ears);
    EXPECT_FLOAT_EQ(SoundEngine::EmitterGain(emitter->id()), 0.0f);
}

TEST_F(SoundEngineTest, ASwitchPicksTheClipOfEventsPostedAfterIt) {
    testing::MixerCapture capture;
    ASSERT_EQ(SoundEngine::LoadBank("Main"), SonaraResult::Success);
    SoundEngine::PostEvent(4, channel.emitter->id());
    // The first clip lasts 0.3 s, so it is over before the switch is set and cannot add its 300 Hz
    // to the second stretch.
    RunUntil(0.4);
    EXPECT_EQ(SoundEngine::SetSwitch(40, 42, channel.emitter->id()), SonaraResult::Success);
    const double t = capture.stream->seconds();
    SoundEngine::PostEvent(4, channel.emitter->id());
    RunUntil(0.8);
    EXPECT_GT(ToneLevel(*capture.stream, 0, 0.05, 0.25, 300), 0.3) << "the default state's clip";
    EXPECT_GT(ToneLevel(*capture.stream, 0, t + 0.05, t + 0.25, 1200), 0.3);
    EXPECT_LT(ToneLevel(*capture.stream, 0, t + 0.05, t + 0.25, 300), 0.05);

    // Each row has one thing wrong, so the result can only come from that: group 0, state 0, or an
    // emitter that is not registered.
    const struct {
        std::uint32_t group, state;
        EmitterId emitter;
        SonaraResult result;
    } cases[] = {
        {0, 1, channel.emitter->id(), SonaraResult::InvalidParameter},
        {40, 0, channel.emitter->id(), SonaraResult::InvalidParameter},
        {40, 41, 424242, SonaraResult::UnknownEmitter},
    };
    for (const auto& c : cases) EXPECT_EQ(SoundEngine::SetSwitch(c.group, c.state, c.emitter), c.result);
}

TEST_F(SoundEngineTest, ClearBanksStopsEverythingAndUnloads) {
    ASSERT_EQ(SoundEngine::LoadBank("Main"), SonaraResult::Success);
    int ends = 0;
    // A looping event does not end by itself, so the one end counted below must come from
    // ClearBanks.
    SoundEngine::PostEvent(2, channel.emitter->id(), EndOfEvent, [&](const std::any&, std::uint32_t, const CallbackInfo&) { ++ends; });
    RunFrames(3);
    EXPECT_EQ(SoundEngine::ClearBanks(), SonaraResult::Success);
    RunFrames(1);
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(SoundEngine::LoadedBanks().empty());
    // The emitter is still registered; the post fails because the event's bank is gone.
    EXPECT_EQ(SoundEngine::PostEvent(2, channel.emitter->id()), 0u);
}

TEST_F(SoundEngineTest, TermStopsWithoutNotifyingAndADestroyedEmitterStopsItsSounds) {
    ASSERT_EQ(SoundEngine::LoadBank("Main"), SonaraResult::Success);
    int ends = 0;
    const EventCallback count = [&](const std::any&, std::uint32_t, const CallbackInfo&) { ++ends; };
    const PlayingId onChannel = SoundEngine::PostEvent(2, channel.emitter->id(), EndOfEvent, count);
    // The emitter goes with its object, which stops the sound but still notifies: the count rises
    // to 1.
    engine::Object::DestroyImmediate(channel.object);
    EXPECT_FALSE(SoundEngine::IsPlaying(onChannel));
    RunFrames(1);
    EXPECT_EQ(ends, 1);

    // A new channel is needed because the first one was destroyed above.
    auto other = Channel("other", 8);
    SoundEngine::PostEvent(2, other.emitter->id(), EndOfEvent, count);
    SoundEngine::Term();
    RunFrames(2);
    // Still 1: Term drops the playing records before it stops the voices, so the second sound ends
    // without a callback.
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(SoundEngine::IsInitialized());
}

TEST_F(SoundEngineTest, AFailingCallbackIsLoggedAndTheRunGoesOn) {
    ASSERT_EQ(SoundEngine::LoadBank("Main"), SonaraResult::Success);
    SoundEngine::PostEvent(1, channel.emitter->id(), EndOfEvent,
                           [](const std::any&, std::uint32_t, const CallbackInfo&) { throw std::runtime_error("boom"); });
    // Past the end of the 0.5 s clip, so the callback has thrown by then; frames running on to 0.7
    // s show that the exception did not get out.
    RunUntil(0.7);
    EXPECT_EQ(CountLogged(LogType::Error, "the end-of-event callback of event 1 failed: boom"), 1);
}

TEST_F(SoundEngineTest, TheInitializerStartsTheEngineWhenItsObjectIsActivated) {
    // The fixture has already started the engine, and a second Init would be refused.
    SoundEngine::Term();
    auto global = GameObject::Create("global");
    global->SetActive(false);
    auto init = global->AddComponent<SonaraInitializer>();
    init->settings = SonaraInitSettings::Parse(testing::SettingsJson());
    EXPECT_FALSE(SoundEngine::IsInitialized());
    global->SetActive(true);
    EXPECT_TRUE(SoundEngine::IsInitialized());
    engine::Object::DestroyImmediate(global);
    EXPECT_FALSE(SoundEngine::IsInitialized()) << "its end ends the engine";
}

TEST(SonaraInitSettings, ReadsItsOwnTypeOnly) {
    auto s = SonaraInitSettings::Parse(R"({"type": "SonaraInitializationSettings", "defaultBankPath": "Sound", "maxPlayingEvents": 8})");
    ASSERT_TRUE(s);
    // The slash is added in parsing, because the engine joins this path and the file name without
    // one.
    EXPECT_EQ(s->defaultBankPath, "Sound/");
    EXPECT_EQ(s->maxPlayingEvents, 8u);
    for (const char* other : {"not json", "[]", R"({"type": "FontSettings"})", "{}"}) EXPECT_FALSE(SonaraInitSettings::Parse(other)) << other;
    // An absolute path, one that goes up at once, and one that goes down a level and then up two.
    // The settings are still accepted, but with an empty bank path.
    for (const char* outside : {"/etc", "../up", "a/../../b"}) {
        auto p = SonaraInitSettings::Parse(std::string(R"({"type": "SonaraInitializationSettings", "defaultBankPath": ")") + outside + "\"}");
        ASSERT_TRUE(p);
        EXPECT_EQ(p->defaultBankPath, "") << outside;
    }
}

}  // namespace
}  // namespace rook::sound
