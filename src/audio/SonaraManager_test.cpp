// The sound-bank manager as the game's scripts use it, on real content: an Android package
// folder with the middleware's settings, the bank file and the bank report in a bundle.

#include "audio/SonaraManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

#include "audio/SonaraResourceModule.h"
#include "lua/bind/LuaEnv.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/time/Time.h"
#include "platform/sound/SonaraComponents.h"
#include "platform/sound/SoundEngine.h"
#include "resources/ResMgr/ResMgr.h"
#include "testing/BundleContentTest.h"
#include "testing/SoundBankTest.h"

namespace rook {
namespace {

using sound::SoundEngine;
using testing::BankFile;

// Builds the smallest report that ReadBankInfo can use: for each bank a ShortName and an
// IncludedEvents list whose entries carry an Id. The ids are strings that go into the XML
// unescaped.
std::string Report(const std::vector<std::pair<std::string, std::vector<std::string>>>& banks) {
    std::string xml = "<?xml version=\"1.0\"?><SoundBanksInfo><SoundBanks>";
    for (const auto& [name, ids] : banks) {
        xml += "<SoundBank><ShortName>" + name + "</ShortName><IncludedEvents>";
        for (const auto& id : ids) xml += "<Event Id=\"" + id + "\" Name=\"e" + id + "\"/>";
        xml += "</IncludedEvents></SoundBank>";
    }
    return xml + "</SoundBanks></SoundBanksInfo>";
}

// Lays out a package folder with settings, bank and report, and boots the engine on it. The tests
// then call Start and mostly drive the manager through Lua, so that the script bindings are
// exercised too, while the C++ side looks at the manager and the sound engine.
class SonaraWorld : public testing::BundleContentTest {
protected:
    void SetUp() override {
        BundleContentTest::SetUp();
        Packs(R"([{"Dir": "Assets/BundleResources/SonaraInfo", "Strategy": 0, "MD5": false}])");
        Manifest({{"confs", nlohmann::json::array()}});
        InApp("Resources/SonaraInitializationSettings.json", testing::SettingsJson());
        InApp("Main.bnk", MainBank().Bytes());
        Boot();
        SetReport(Report({{"Main", {"1001", "1002", "1003", "2001", "2002"}}}));
    }
    void TearDown() override {
        SonaraManager::Reset();
        SonaraResourceModule::Reset();
        BundleContentTest::TearDown();
    }

    // Each clip has its own tone, so a test can tell from the mix which one sounds: 220 is the
    // music, 1000 the click, 300 and 1500 the two sides of the switch event 2002. Events 1001 and
    // 1003 share one clip but are different music to the manager, which compares event ids only.
    static BankFile MainBank() {
        return BankFile("Main")
            .Clip("clips/music.wav", 220, 0.5)
            .Clip("clips/jingle.wav", 660, 0.3)
            .Clip("clips/click.wav", 1000, 0.1)
            .Clip("clips/soft.wav", 300, 0.2)
            .Clip("clips/hard.wav", 1500, 0.2)
            .Event(1001, "clips/music.wav", true)
            .Event(1002, "clips/jingle.wav")
            .Event(1003, "clips/music.wav", true)
            .Event(2001, "clips/click.wav")
            .SwitchEvent(2002, 3001, 3101, {{3101, "clips/soft.wav"}, {3102, "clips/hard.wav"}});
    }

    // The report in the bundle the resource manager looks in for "SonaraInfo/Android/SoundbanksInfo".
    void SetReport(const std::string& xml) {
        const std::string bundle = ResMgr::GetBundleName("sonarainfo/android/soundbanksinfo");
        Bundle(bundle, engine::ZipWriter().Add("sonarainfo/android/soundbanksinfo.xml", xml));
    }

    // The launcher's start, then the scripts' set-up.
    void Start() {
        SonaraManager::Instance().Init();
        env.DoString("SonaraManager.Instance:InitCompoent()");
    }

    // Evaluates a Lua expression and converts its first result to T.
    template <class T>
    T Eval(const std::string& expression) {
        return env.DoString("return " + expression)[0].As<T>();
    }
    std::uint32_t Play(const std::string& call) { return Eval<std::uint32_t>("SonaraManager.Instance:" + call); }

    // Counts the log lines that contain the text, not its occurrences, so a line that has it twice
    // counts once.
    int Count(std::string_view text) const {
        std::lock_guard<std::mutex> hold(linesLock);
        int n = 0;
        for (const auto& [type, line] : lines) n += line.find(text) != std::string::npos;
        return n;
    }
    // Runs whole frames until the engine's time has moved on by the given seconds. The tolerance
    // of 1e-9 keeps a rounding error in the summed frame times from costing an extra frame.
    static void RunFor(double seconds) {
        const double end = engine::Time::timeAsDouble() + seconds;
        while (engine::Time::timeAsDouble() < end - 1e-9) engine::Engine::Frame();
    }
    static sound::EmitterId Emitter(const std::shared_ptr<engine::GameObject>& channel) {
        return channel->GetComponent<sound::SonaraEmitter>()->id();
    }

    // Bound when the fixture is constructed, which also creates the manager. After a
    // SonaraManager::Reset it must not be used any more; tests that reset midway call Instance()
    // again.
    SonaraManager& m = SonaraManager::Instance();
    lua::LuaEnv env;
};

TEST_F(SonaraWorld, TwoEventsOfOneBankLoadTheBankOnce) {
    Start();
    EXPECT_TRUE(Eval<bool>("SonaraManager.Instance.IsLoadedXml"));
    // Taken after the set-up, so only reads caused by playing are counted. The first effect reads
    // Main; the music and the second effect find it in the list.
    const std::size_t reads = SoundEngine::bankReads();
    EXPECT_NE(Play("PlaySESound(2001)"), 0u);
    EXPECT_NE(Play("PlayBGMSound(1001)"), 0u);
    EXPECT_NE(Play("PlaySESound(2002)"), 0u);
    EXPECT_EQ(SoundEngine::bankReads(), reads + 1);
    EXPECT_EQ(m.LoadBankList(), std::vector<std::string>{"Main"});
    EXPECT_EQ(SoundEngine::LoadedBanks(), std::vector<std::string>{"Main"});
}

TEST_F(SonaraWorld, TheSameMusicKeepsItsPlayingIdAndRestartsAfterItsEndOrAfterClearLase) {
    Start();
    const std::uint32_t first = Play("PlayBGMSound(1002)");
    ASSERT_NE(first, 0u);
    RunFor(0.1);
    // The jingle lasts 0.3 s and only 0.1 s has passed, so its event id is still remembered and
    // the request returns the running id.
    EXPECT_EQ(Play("PlayBGMSound(1002)"), first) << "not restarted";
    EXPECT_EQ(SoundEngine::PlayingIds(Emitter(m.listenerBGM)), std::vector<std::uint32_t>{first});
    // Brings the total to 0.5 s. The end of the event has set lastBGMSoundID to 0, so the next
    // request posts the event again and gets a new id.
    RunFor(0.4);  // the 0.3 s jingle has ended
    EXPECT_EQ(m.lastBGMSoundID, 0u);
    const std::uint32_t second = Play("PlayBGMSound(1002)");
    EXPECT_NE(second, first);
    EXPECT_TRUE(SoundEngine::IsPlaying(second));
    // The second jingle is still playing here, but its event id is forgotten. The request
    // therefore passes the same-music check, stops the second and starts a third.
    env.DoString("SonaraManager.Instance:ClearLaseBGMSoundID()");
    const std::uint32_t third = Play("PlayBGMSound(1002)");
    EXPECT_NE(third, second);
    EXPECT_FALSE(SoundEngine::IsPlaying(second)) << "the channel plays one music";
    EXPECT_TRUE(SoundEngine::IsPlaying(third));
}

// The music that a new one stopped ends a frame later; that must not clear the new one.
TEST_F(SonaraWorld, AStoppedMusicEndingLaterLeavesItsSuccessorOnTheChannel) {
    Start();
    Play("PlayBGMSound(1001)");
    const std::uint32_t next = Play("PlayBGMSound(1003)");
    // Long enough for the end of 1001 to arrive. It carries the older playing id, which differs
    // from bGMPlayingID, so 1003 stays remembered and asking for it again returns the same id.
    RunFor(0.2);
    EXPECT_EQ(m.lastBGMSoundID, 1003u);
    EXPECT_EQ(Play("PlayBGMSound(1003)"), next);
}

TEST_F(SonaraWorld, PlaySESoundZeroLogsAndStillPostsEventZero) {
    Start();
    // LoadSound refuses 0 and logs it, but PlaySESound goes on to post the event; the second log
    // line, from the sound engine, shows that the call got there.
    EXPECT_EQ(Play("PlaySESound(0)"), 0u);
    EXPECT_EQ(Count("soundID不能为0"), 1);
    EXPECT_EQ(Count("PostEvent(0): the event is in no loaded bank"), 1) << "the middleware had it";
    EXPECT_EQ(m.lastSESoundID, 0u);
}

TEST_F(SonaraWorld, RequestsBeforeTheChannelsExistAreRefused) {
    // Init alone starts the engine but builds no channels; those come with InitCompoent. Both
    // requests return at their first check, before any bank is looked up.
    SonaraManager::Instance().Init();
    EXPECT_EQ(Play("PlayBGMSound(1001)"), 0u);
    EXPECT_EQ(Play("PlaySESound(2001)"), 0u);
    EXPECT_EQ(Count("BGM还未初始化"), 1);
    EXPECT_EQ(Count("SE还未初始化"), 1);
}

TEST_F(SonaraWorld, AnEventOfNoBankIsLoggedAndTheRunGoesOn) {
    Start();
    // 4242 is in no bank of the report, so no bank is loaded for it and the posted event comes
    // back as 0. The effect after it shows that the failure leaves the channel usable.
    EXPECT_EQ(Play("PlaySESound(4242)"), 0u);
    EXPECT_EQ(Count("加载event（4242）失败,没有找到所属的SoundEvent"), 1);
    EXPECT_NE(Play("PlaySESound(2001)"), 0u);
}

TEST_F(SonaraWorld, ARepeatedEventIdEndsTheReading) {
    // Main gives 1001 and 2001, Other gives 3000, and then 2001 turns up again. The reading ends
    // there, so 4000 is never reached, yet the three events before the repeat stay in the map.
    SetReport(Report({{"Main", {"1001", "2001"}}, {"Other", {"3000", "2001", "4000"}}}));
    Start();
    EXPECT_FALSE(m.IsLoadedXml);
    EXPECT_EQ(Count("the event 2001 is in the bank Main and again in the bank Other"), 1);
    EXPECT_EQ(m.BankInfoDict(), (std::map<std::uint32_t, std::string>{{1001, "Main"}, {2001, "Main"}, {3000, "Other"}}));
    EXPECT_NE(Play("PlayBGMSound(1001)"), 0u) << "what was read before plays";
}

TEST_F(SonaraWorld, ReadingTheSameReportAgainFindsNoRepeats) {
    Start();
    // The second set-up replaces the channels and reads the report into a fresh map. Were the ids
    // added to the old map instead, each of them would count as a repeat.
    env.DoString("SonaraManager.Instance:InitCompoent()");
    EXPECT_TRUE(m.IsLoadedXml);
    EXPECT_EQ(Count("again in the bank"), 0);
    EXPECT_NE(Play("PlaySESound(2001)"), 0u);
}

// Bad content: a clear log line, nothing plays, no error reaches the script, the run goes on.
TEST_F(SonaraWorld, AReportThatIsNotXmlOrABrokenBankPlaysNothing) {
    // Each case breaks one link of the chain: the report does not parse, the bank file is cut to
    // its first 200 bytes, or the file Main.bnk holds a bank that calls itself Other.
    const struct {
        const char* what;
        std::string report;
        std::string bank;
        const char* says;
    } cases[] = {
        {"report not XML", "<SoundBanksInfo><SoundBank><ShortName>Main", MainBank().Bytes(), "SoundbanksInfo.xml is not XML"},
        {"bank damaged", Report({{"Main", {"1001", "2001"}}}), MainBank().Bytes().substr(0, 200),
         "the sound bank \"Main\" is damaged"},
        {"bank of another name", Report({{"Main", {"1001", "2001"}}}), BankFile("Other").Clip("a.wav", 100, 0.1).Event(1001, "a.wav").Bytes(),
         "does not name the bank \"Main\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the manager of the case before, and with it the events and the list of loaded
        // banks, which would otherwise carry over.
        SonaraManager::Reset();
        SetReport(c.report);
        InApp("Main.bnk", c.bank);
        // The resource manager is emptied and its manifest loaded again once the files have
        // changed, before Start asks it for the report.
        ResMgr::DisposeAll();
        ResMgr::PreloadManifest();
        Start();
        const std::size_t reads = SoundEngine::bankReads();
        EXPECT_EQ(Play("PlayBGMSound(1001)"), 0u);
        // The request stored 1001 and then got 0 from the engine, so the id was taken back;
        // otherwise a later request for 1001 would pass for music already playing.
        EXPECT_EQ(SonaraManager::Instance().lastBGMSoundID, 0u) << "nothing is on the channel";
        EXPECT_EQ(Play("PlaySESound(2001)"), 0u);
        EXPECT_GE(Count(c.says), 1);
        // With an unreadable report no event is known and no bank is read. In the other two cases
        // 1001 causes the one attempt, and 2001 finds Main already listed although it failed.
        EXPECT_LE(SoundEngine::bankReads(), reads + 1) << "a bank that failed is not tried again";
        EXPECT_TRUE(SoundEngine::PlayingIds(Emitter(SonaraManager::Instance().listenerBGM)).empty());
        RunFor(0.1);
    }
}

TEST_F(SonaraWorld, TheMusicCallbackHearsTheEndBeforeTheManager) {
    Start();
    env.DoString(R"(
        ended = nil
        id = SonaraManager.Instance:PlayBGMSound(1002, function(cookie, kind, info)
            ended = { cookie = cookie, kind = kind, playing = info.playingID, event = info.eventID,
                      last = SonaraManager.Instance.lastBGMSoundID, at = Time.time }
        end, "the cookie")
    )");
    // The jingle takes 0.3 s: after 0.2 s the callback must not have run, and after another 0.3 s
    // it must have.
    RunFor(0.2);
    EXPECT_TRUE(Eval<bool>("ended == nil"));
    RunFor(0.3);
    ASSERT_TRUE(Eval<bool>("ended ~= nil"));
    EXPECT_EQ(Eval<std::string>("ended.cookie"), "the cookie");
    EXPECT_EQ(Eval<int>("ended.kind"), 1);
    EXPECT_TRUE(Eval<bool>("ended.playing == id and ended.event == 1002"));
    // The callback reads the manager's state while it runs. It still sees 1002, because the
    // manager sets the id to 0 only after the callback returns; the check of `m` below sees that
    // 0.
    EXPECT_EQ(Eval<int>("ended.last"), 1002) << "the caller's callback runs first";
    EXPECT_GE(Eval<double>("ended.at"), 0.3 - 1e-6);
    EXPECT_EQ(m.lastBGMSoundID, 0u);
}

TEST_F(SonaraWorld, ACallbackOfAReplacedEnvironmentIsNotCalled) {
    Start();
    {
        // The environment is destroyed at the end of this block, while the jingle still plays. Its
        // Lua function must not run after that, but the manager's own part of the end handler does
        // not depend on it and still clears the channel.
        lua::LuaEnv old;
        old.DoString("SonaraManager.Instance:PlayBGMSound(1002, function() error('must not run') end)");
    }
    RunFor(0.5);
    EXPECT_EQ(Count("must not run"), 0);
    EXPECT_EQ(m.lastBGMSoundID, 0u) << "the manager still hears the end";
}

TEST_F(SonaraWorld, StopPlayingIdFadesAndClearsTheChannel) {
    Start();
    env.DoString(R"(
        endedAt = nil
        id = SonaraManager.Instance:PlayBGMSound(1001, function() endedAt = Time.time end)
    )");
    RunFor(0.2);
    const double stopAt = engine::Time::timeAsDouble();
    // The 300 is a fade in milliseconds. The manager forgets the music at once, but the end of the
    // event comes only when the fade is over: not yet after 0.15 s, but by 0.45 s.
    env.DoString("SonaraManager.Instance:StopPlayingID(id, 300)");
    EXPECT_EQ(m.lastBGMSoundID, 0u);
    RunFor(0.15);
    EXPECT_TRUE(Eval<bool>("endedAt == nil")) << "still fading";
    RunFor(0.3);
    ASSERT_TRUE(Eval<bool>("endedAt ~= nil"));
    EXPECT_GE(Eval<double>("endedAt"), stopAt + 0.3 - 1e-6);
}

TEST_F(SonaraWorld, ChannelVolumesAreTheBusVolumesToTheirOwnListeners) {
    Start();
    // Two different values, so a volume that reached the wrong channel or listener would show.
    env.DoString("SonaraManager.Instance.SoundVolumeBGM = 0.25  SonaraManager.Instance.SoundVolumeSE = 0.5");
    EXPECT_DOUBLE_EQ(Eval<double>("SonaraManager.Instance.SoundVolumeBGM"), 0.25);
    EXPECT_FLOAT_EQ(SoundEngine::EmitterGain(Emitter(m.listenerBGM)), 0.25f);
    EXPECT_FLOAT_EQ(SoundEngine::EmitterGain(Emitter(m.listenerSE)), 0.5f);

    testing::MixerCapture capture;
    Play("PlayBGMSound(1001)");
    RunFor(0.4);
    // The music sounds at a level of 0.5 in its clip, and a channel volume of 0.25 brings that to
    // 0.125, give or take 0.02.
    EXPECT_NEAR(testing::ToneLevel(*capture.stream, 0, 0.1, 0.35, 220), 0.5 * 0.25, 0.02);
}

// The mix from Lua: the switch picks the hard hit, the click sounds beside the music.
TEST_F(SonaraWorld, EventsSoundInTheMix) {
    Start();
    testing::MixerCapture capture;
    Play("PlayBGMSound(1001)");
    Play("PlaySESound(2001)");
    // Set before 2002 is played, so that the event picks the 1500 tone of switch 3102; the 300
    // tone of 3101 must stay out of the mix.
    env.DoString("SonaraManager.Instance:SetSwitch(3001, 3102)");
    EXPECT_EQ(Count("SetSwitch(3001, 3102): 1 Success"), 1);
    RunFor(0.3);
    // The capture's own time when the switch event is posted. The windows from t + 0.02 to t +
    // 0.18 lie inside the 0.2 s clip and keep clear of its start and end.
    const double t = capture.stream->seconds();
    Play("PlaySESound(2002)");
    RunFor(0.3);
    const auto& s = *capture.stream;
    EXPECT_GT(testing::ToneLevel(s, 0, 0.0, 0.1, 1000), 0.3) << "the click";
    EXPECT_GT(testing::ToneLevel(s, 0, 0.0, 0.3, 220), 0.3) << "the music";
    EXPECT_GT(testing::ToneLevel(s, 0, t + 0.02, t + 0.18, 1500), 0.3) << "the hard hit";
    EXPECT_LT(testing::ToneLevel(s, 0, t + 0.02, t + 0.18, 300), 0.05);
    // The click lasts 0.1 s, so by 0.15 s its tone has to be gone while the music plays on.
    EXPECT_LT(testing::ToneLevel(s, 0, 0.15, 0.3, 1000), 0.02) << "the click is over";
}

TEST_F(SonaraWorld, StopAllAndClearBanks) {
    Start();
    const std::uint32_t music = Play("PlayBGMSound(1001)");
    const std::uint32_t click = Play("PlaySESound(2001)");
    m.StopAll();
    EXPECT_EQ(Count("SonaraManager.StopAll"), 1);
    EXPECT_FALSE(SoundEngine::IsPlaying(music));
    EXPECT_FALSE(SoundEngine::IsPlaying(click));
    EXPECT_EQ(m.lastBGMSoundID, 0u);

    Play("PlayBGMSound(1001)");
    // Main is loaded and listed by now, so the only further read can come from the request after
    // ClearBanks. That request is for the same music, and it is posted again because ClearBanks
    // also sets lastBGMSoundID to 0.
    const std::size_t reads = SoundEngine::bankReads();
    env.DoString("SonaraManager.Instance:ClearBanks()");
    EXPECT_TRUE(m.LoadBankList().empty());
    EXPECT_EQ(m.lastBGMSoundID, 0u);
    EXPECT_NE(Play("PlayBGMSound(1001)"), 0u);
    EXPECT_EQ(SoundEngine::bankReads(), reads + 1) << "loaded again on use";
}

TEST_F(SonaraWorld, WithoutSettingsTheMiddlewareDoesNotStart) {
    // With the settings file gone, Init returns before it activates the global object, and the
    // engine stays off.
    std::filesystem::remove(content / "Resources/SonaraInitializationSettings.json");
    m.Init();
    EXPECT_FALSE(m.global->activeSelf());
    EXPECT_FALSE(SoundEngine::IsInitialized());
    SonaraManager::Reset();
    // The file is back but describes another type. That counts as settings with default values,
    // not as missing ones, so the engine starts.
    InApp("Resources/SonaraInitializationSettings.json", R"({"type": "SomethingElse"})");
    SonaraManager::Instance().Init();
    EXPECT_TRUE(SoundEngine::IsInitialized()) << "settings of another type: the defaults";
    EXPECT_EQ(Count("starts with the defaults"), 1);
}

TEST_F(SonaraWorld, UtilReachesTheManager) {
    Start();
    // The effect id may come as a string of digits. The name "ui_click" is refused before it
    // reaches the manager, so lastSESoundID stays at 2001.
    env.DoString("Util.PlayBGMSonaraSound(1001)  Util.PlaySESonaraSound('2001')  Util.PlaySESonaraSound('ui_click')");
    EXPECT_EQ(m.lastBGMSoundID, 1001u);
    EXPECT_EQ(m.lastSESoundID, 2001u);
    EXPECT_EQ(Count("PlaySESonaraSound: \"ui_click\" is not a sound event id"), 1);
}

// For tests that choose the platform and the folders themselves. It has no manager member, since
// creating the singletons is left until the test has set the platform.
class SonaraPaths : public testing::ContentTest {
protected:
    void TearDown() override {
        SonaraManager::Reset();
        SonaraResourceModule::Reset();
        ContentTest::TearDown();
    }
};

TEST_F(SonaraPaths, ArePerPlatform) {
    using engine::RuntimePlatform;
    const std::string doc = engine::Platform::PersistentDataPath();
    // Three groups: the phones take the report from a bundle and the banks from the persistent
    // data folder, the editors take both from one output folder, and the desktop players get empty
    // paths.
    const struct {
        RuntimePlatform platform;
        std::string config, banks;
    } cases[] = {
        {RuntimePlatform::Android, "SonaraInfo/Android/SoundbanksInfo", doc},
        {RuntimePlatform::IPhonePlayer, "SonaraInfo/iOS/SoundbanksInfo", doc},
        {RuntimePlatform::WindowsEditor, "/work/game/SonaraOutput/Android/", "/work/game/SonaraOutput/Android/"},
        {RuntimePlatform::OSXEditor, "/work/game/SonaraOutput/Android/", "/work/game/SonaraOutput/Android/"},
        {RuntimePlatform::LinuxEditor, "/work/game/SonaraOutput/Android/", "/work/game/SonaraOutput/Android/"},
        {RuntimePlatform::WindowsPlayer, "", ""},
        {RuntimePlatform::OSXPlayer, "", ""},
        {RuntimePlatform::LinuxPlayer, "", ""},
    };
    // The editor paths are built from the parent of this folder: /work/game/Product/ leads to
    // /work/game/SonaraOutput/Android/.
    engine::Platform::SetInAppPath("/work/game/Product/");
    for (const auto& c : cases) {
        SCOPED_TRACE(engine::Platform::Name(c.platform));
        engine::Platform::Set(c.platform);
        // Has to follow the platform change, so that the module made by the next Instance works
        // out its paths for this case and not for the one before.
        SonaraResourceModule::Reset();
        lua::LuaEnv env;
        EXPECT_EQ(env.DoString("return SonaraResourceModule.Instance.Sonara_Config_Path")[0].As<std::string>(), c.config);
        EXPECT_EQ(env.DoString("return SonaraResourceModule.Instance.Sonara_SoundBank_Dynamic")[0].As<std::string>(), c.banks);
    }
}

TEST_F(SonaraPaths, OnAnotherPlatformTheDescriptionIsAskedOfTheResourceManagerUnderAnEmptyPath) {
    UseRoot(testing::RootKind::WindowsFolder);
    KResourceModule::Instance(false);
    SonaraManager::Instance().Init();
    SonaraManager::Instance().InitCompoent();
    // The path after the colon is empty on this platform. The sound engine refuses it, but the
    // set-up goes on to ask for the report.
    EXPECT_TRUE(Logged("不存在此音频路径: "));
    EXPECT_TRUE(Logged("GetAsset"));
    EXPECT_TRUE(Logged("Load SoundBankInfo.xml error"));
    // No text came back, so the map stays empty, yet ReadBankInfo gives true and the flag is set.
    // The flag alone therefore does not prove that any event is known.
    EXPECT_TRUE(SonaraManager::Instance().IsLoadedXml) << "an empty description is no malformed one";
    engine::Engine::Shutdown();
}

TEST_F(SonaraPaths, TheEditorReadsTheProjectsMiddlewareOutput) {
    // Puts the settings and the middleware's output beside the Product folder, not inside it,
    // which is where the editor looks for them.
    const std::filesystem::path project = root / "project";
    Put(project / "Product" / "version.txt", "1.0.0");
    Put(project / "Resources" / "SonaraInitializationSettings.json", testing::SettingsJson());
    Put(project / "SonaraOutput" / "Android" / "SoundbanksInfo.xml", Report({{"Editor", {"7"}}}));
    Put(project / "SonaraOutput" / "Android" / "Editor.bnk", BankFile("Editor").Clip("a.wav", 500, 0.2).Event(7, "a.wav").Bytes());
    // Platform, in-app path and clock are set before the manager is first used, because Init and
    // InitCompoent already read files through those paths.
    engine::Platform::Set(engine::RuntimePlatform::LinuxEditor);
    engine::Platform::SetInAppPath((project / "Product").string());
    engine::Engine::SetClockMode(engine::ClockMode::Virtual);
    SonaraManager& m = SonaraManager::Instance();
    m.Init();
    m.InitCompoent();
    EXPECT_TRUE(m.IsLoadedXml);
    // Follows the whole chain in the editor: event 7 leads through the report to the bank Editor,
    // and that to Editor.bnk in the same output folder.
    EXPECT_NE(m.PlaySESound(7), 0u);
    EXPECT_EQ(SoundEngine::LoadedBanks(), std::vector<std::string>{"Editor"});
    engine::Engine::Shutdown();
}

}  // namespace
}  // namespace rook
