// The update check against a real gate on loopback: what it posts, how it retries, and what
// it makes of the answers.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/Main.h"
#include "net/NetworkManager.h"
#include "platform/engine/device/Console.h"
#include "platform/engine/time/Engine.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/assets/Resources.h"
#include "platform/engine/time/Time.h"
#include "testing/WebRequestTestServer.h"
#include "platform/ui/GButton.h"
#include "platform/ui/GRoot.h"
#include "platform/ui/GTextField.h"
#include "platform/ui/UIPackage.h"
#include "testing/ContentTest.h"
#include "resources/KResourceModule.h"
#include "update/GameVersion.h"
#include "update/GateConfig.h"
#include "update/screen/HULoading.h"
#include "update/screen/UI_Alert.h"
#include "update/screen/UI_btn_loading.h"
#include "util/Util/Util.h"

namespace rook {
namespace {

using engine::TestHttpRequest;
using engine::TestHttpResponse;
using engine::WebRequestTestServer;
using ::testing::HasSubstr;

// Only the three members ApplyAnswer requires are present, so "server", "enterQueue",
// "preDownload" and the other optional ones fall back to their defaults.
constexpr const char* kNoUpdate = R"({"isWhiteDevice":"false","updateType":"0","target":"1.1.5"})";

// Fixture that plays the gate on loopback and watches the check mostly through its log. The
// handler pairs posts with scripted answers, the console writer stamps each line with game time,
// and the tests wait by counting "checkupdate answer: " lines. The requests vector is shared with
// the handler, so reads and clears of it take the lock. GameVersion's fields are class-wide, so a
// test must set those whose old value would matter to it.
class UpdateCheck : public testing::ContentTest {
protected:
    void SetUp() override {
        ContentTest::SetUp();
        engine::Engine::SetClockMode(engine::ClockMode::Virtual);
        // Class-wide, so a test that ends between a failure and its retry leaves it above zero; a
        // leftover 1 would cost the next test one of its three retries.
        GameVersion::retryCount = 0;
        // The nth post gets the nth scripted answer and the last one repeats from then on, so
        // {Status(500)} alone fails every post. The index comes from the number of recorded
        // requests, which means clearing requests also starts the script over. The list must hold
        // at least one answer, since back() needs one.
        gate.Handle("POST", "/auth/checkupdate", [this](const TestHttpRequest& request, TestHttpResponse& response) {
            std::lock_guard<std::mutex> g(lock);
            requests.push_back(request);
            const size_t n = requests.size() - 1;
            response = n < answers.size() ? answers[n] : answers.back();
        });
        gate.Start();
        InApp("stage", "Develop");
        InApp("version.txt", "1.1.5");
        // CheckUpdateUrl appends "/auth/checkupdate" to the gate's URL, which gives the path the
        // handler above is registered for.
        InApp("configServer.json", R"({"Develop":{"Gate":")" + gate.Url("") + R"("}})");
        const auto hotUpdate = std::filesystem::path(ROOK_SOURCE_DIR) / "examples" / "game" / "Resources" / "HotUpdate.json";
        InApp("Resources/HotUpdate.json", Read(hotUpdate));
        UseRoot(testing::RootKind::AndroidBare);
        KResourceModule::Instance(false);
        ui::UIPackage::SetLoader([](const std::string& name) { return engine::Resources::LoadText(name); });
        // Without this component requestUpdateInfo reports an error and posts nothing. One test
        // destroys the object by its name, "Net", to get that case.
        engine::GameObject::Create("Net")->AddComponent<NetworkManager>();
        // Installed last, so logged starts with what the test itself causes and not with the lines
        // of the setup.
        engine::Console::SetWriter([this](engine::LogType type, std::string_view text) {
            logged.push_back({engine::Time::timeAsDouble(), type, std::string(text)});
        });
    }
    void TearDown() override {
        // Requests still under way end with the world, before their server goes.
        engine::Engine::Shutdown();
        gate.Stop();
        ContentTest::TearDown();
    }

    // Replaces the script but not the request count. After earlier posts a list of several answers
    // would not start at its first entry unless requests is cleared too; a list of one works at
    // any count.
    void Answer(std::vector<TestHttpResponse> list) { answers = std::move(list); }
    static TestHttpResponse Json(const std::string& body) {
        TestHttpResponse r;
        r.body = body;
        return r;
    }
    // An HTTP failure reaches the callback as an error text, and requestUpdateInfo returns on it
    // before ApplyAnswer, so this body is never parsed.
    static TestHttpResponse Status(int status) {
        TestHttpResponse r;
        r.status = status;
        r.body = "gate says no";
        return r;
    }

    // Runs frames until `n` posts have had their answer acted on.
    void RunUntilAnswered(int n) {
        // The count covers everything since logged was last cleared, so callers pass a running
        // total, not the number of further answers. Failed and timed-out posts count too, because
        // the line is written before the error is looked at. ASSERT_TRUE leaves only this helper
        // when it fails; the calling test goes on.
        ASSERT_TRUE(WebRequestTestServer::RunFramesUntil([&] { return Times("checkupdate answer: ").size() >= size_t(n); }))
            << n << " answers expected";
    }
    // Matches by substring and gives one entry per line, in the order logged.
    std::vector<double> Times(std::string_view fragment) const {
        std::vector<double> times;
        for (const auto& line : logged)
            if (line.text.find(fragment) != std::string::npos) times.push_back(line.time);
        return times;
    }
    int Count(std::string_view fragment) const { return static_cast<int>(Times(fragment).size()); }
    int Posts() {
        std::lock_guard<std::mutex> g(lock);
        return static_cast<int>(requests.size());
    }

    struct Line {
        double time;
        engine::LogType type;
        std::string text;
    };
    WebRequestTestServer gate;
    std::mutex lock;
    std::vector<TestHttpRequest> requests;
    // A test that never calls Answer gets a successful check with nothing to update.
    std::vector<TestHttpResponse> answers{Json(kNoUpdate)};
    std::vector<Line> logged;
};

// initVars keeps the local version unless its third part is smaller than the packaged one. "2.0.0"
// loses to "1.9.3" because 0 < 3, whatever the first parts say, while "1.1.7" stays because 7 is
// not below 5.
TEST_F(UpdateCheck, PostsTheVersionsInOrderAndComparesOnlyTheThirdParts) {
    struct {
        const char* local;
        const char* inApp;
        const char* posted;
    } cases[] = {
        {"1.2.1", "1.1.5", "1.1.5"},  // downloaded 1.2.1, yet 1 < 5
        {"1.1.7", "1.1.5", "1.1.7"},
        {"2.0.0", "1.9.3", "1.9.3"},
        {"1.1.5", "1.1.5", "1.1.5"},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Set afresh for each case, since initVars overwrites LocalVersion when the packaged
        // version wins.
        GameVersion::LocalVersion = Version(c.local);
        GameVersion::InAppVersion = Version(c.inApp);
        // The two steps are called directly, without the screen and the clean-up CheckUpdate does
        // first. initVars has to come first, because the post sends the LocalVersion it settles
        // on.
        GameVersion::initVars();
        GameVersion::processUpdateCheck();
        RunUntilAnswered(++n);
        // Taken only after the wait, as the handler needs the same lock to record the post; it is
        // released at the end of each round, before the next post.
        std::lock_guard<std::mutex> g(lock);
        ASSERT_FALSE(requests.empty());
        const auto& request = requests.back();
        EXPECT_EQ(request.path, "/auth/checkupdate");
        EXPECT_EQ(request.Header("Content-Type"), "application/json;charset=utf-8");
        // Compared as text, so member order counts. The body is an ordered_json, which keeps
        // insertion order; a plain nlohmann::json would sort the keys and put "pkg_version" before
        // "version".
        EXPECT_EQ(request.body, std::string(R"({"device_id":")") + Util::GetUdid() + R"(","device_os":"Android","version":")" +
                                    c.posted + R"(","pkg_version":")" + c.inApp + R"("})")
            << c.local << " over " << c.inApp;
    }
}

TEST_F(UpdateCheck, ThreeFailuresThenSuccessArePostsOneSecondApart) {
    // Each failure finds retryCount at 0, 1 and 2, below the limit of 3, so each starts a retry.
    // The fourth post succeeds and sets the count back to 0.
    Answer({Status(500), Status(500), Status(404), Json(kNoUpdate)});
    GameVersion::CheckUpdate();
    RunUntilAnswered(4);
    EXPECT_EQ(Posts(), 4);
    // requestUpdateInfo logs "GateUrl: " just before it posts, so these times stand for the posts.
    // The answer times below include the fourth, successful one, which the loop leaves out.
    const auto posts = Times("GateUrl: ");
    const auto failures = Times("checkupdate answer: ");
    ASSERT_EQ(posts.size(), 4u);
    ASSERT_EQ(failures.size(), 4u);
    for (size_t i = 0; i < 3; ++i) {
        // The retry waits one second of game time from the failure, and posts at once.
        const double wait = posts[i + 1] - failures[i];
        EXPECT_GE(wait, 1.0 - 1e-6) << "retry " << i + 1;
        // The upper bound leaves 0.05 seconds of game time for the frame on which the waiting
        // routine resumes.
        EXPECT_LT(wait, 1.0 + 1.0 / 20) << "retry " << i + 1;
    }
    EXPECT_EQ(GameVersion::retryCount, 0);
    EXPECT_EQ(Count("不需要更新"), 1);
}

TEST_F(UpdateCheck, AGateSlowerThanFourSecondsIsAFailedPostAndIsAskedAgain) {
    TestHttpResponse slow = Json(kNoUpdate);
    // Six seconds is past the four of kCheckTimeoutSeconds, so the client gives up before this
    // answer comes.
    slow.delayMs = 6000;
    Answer({slow, Json(kNoUpdate)});
    GameVersion::CheckUpdate();
    // The timed-out post is one of the two, since its callback logs an answer line as well.
    RunUntilAnswered(2);
    // The first post gives up after its four seconds; the retry is answered.
    EXPECT_EQ(Posts(), 2);
    EXPECT_GT(Count("timed out"), 0);
    EXPECT_EQ(Count("不需要更新"), 1);
    EXPECT_EQ(GameVersion::retryCount, 0);
}

TEST_F(UpdateCheck, FourFailuresShowTheLoginFailedAlertWhoseButtonStartsAgain) {
    Answer({Status(500)});
    GameVersion::CheckUpdate();
    // One first post and three retries. The fourth failure finds retryCount at 3, so it resets the
    // count and raises the alert instead of waiting again.
    RunUntilAnswered(4);
    EXPECT_EQ(GameVersion::retryCount, 0);
    // No fifth post on its own.
    engine::Engine::Run({.gameSeconds = 3});
    EXPECT_EQ(Posts(), 4);

    std::shared_ptr<UI_Alert> alert;
    for (const auto& child : ui::GRoot::inst()->children())
        if (auto a = std::dynamic_pointer_cast<UI_Alert>(child)) alert = a;
    ASSERT_TRUE(alert) << "no login-failed alert on the UI root";
    EXPECT_THAT(alert->m_content->text(), HasSubstr("错误码:"));
    EXPECT_THAT(alert->m_content->text(), HasSubstr("http error: 500"));
    EXPECT_EQ(alert->m_btnLeft->title(), "重新登录");

    alert->m_btnLeft->FireClick();
    // The total runs on from the first four. The button gets a full round of four posts because
    // the count was reset, and the single scripted answer fails them all again.
    RunUntilAnswered(8);
    EXPECT_EQ(Posts(), 8);
}

// The table pins how members are read. Only the exact text "true" makes a device white, so "True"
// does not, while the JSON value true does because it is written out as "true". A white device
// gets queue 0 even when the gate says 7, and an empty "updateType" counts as 0.
TEST_F(UpdateCheck, AnswersSetTheFieldsAndLeadOn) {
    struct Case {
        const char* name;
        std::string answer;
        bool white;
        int32_t queue;
        int32_t type;
        const char* target;
        const char* says;  // a log line the road must write
    } cases[] = {
        {"capital True is not white", R"({"isWhiteDevice":"True","updateType":"0","target":"1.1.5","enterQueue":"2"})",
         false, 2, 0, "1.1.5", "不需要更新"},
        {"white devices never queue", R"({"isWhiteDevice":"true","updateType":"0","target":"1.1.5","enterQueue":"2"})",
         true, 0, 0, "1.1.5", "不需要更新"},
        {"numbers read as text", R"({"isWhiteDevice":true,"updateType":0,"target":"1.1.6","enterQueue":7})", true, 0,
         0, "1.1.6", "不需要更新"},
        {"empty update type is none", R"({"isWhiteDevice":"false","updateType":"","target":"1.1.5"})", false, 0, 0,
         "1.1.5", "不需要更新"},
        {"store update", R"({"isWhiteDevice":"false","updateType":"1","target":"2.0.0"})", false, 0, 1, "2.0.0",
         "强制更包"},
        {"pre-hot-update", R"({"isWhiteDevice":"false","updateType":"2","target":"1.1.6"})", false, 0, 2, "1.1.6",
         "静默下载"},
        {"hot update", R"({"isWhiteDevice":"false","updateType":"3","target":"1.1.6"})", false, 0, 3, "1.1.6",
         "正常热更"},
        {"unknown type", R"({"isWhiteDevice":"false","updateType":"7","target":"1.1.6"})", false, 0, 7, "1.1.6",
         "Invalid UpdateType: 7"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Answer({Json(c.answer)});
        // LeadOn clears this mark, so each case has to set it again for the check at the end to
        // mean anything.
        GameVersion::IsFirstCheck = true;
        GameVersion::CheckUpdate();
        RunUntilAnswered(++n);
        ASSERT_EQ(Posts(), n) << "a retry followed";
        EXPECT_EQ(GameVersion::IsWhiteDevice, c.white);
        EXPECT_EQ(GameVersion::NeedEnterQueue, c.queue);
        // ApplyAnswer stores any number that parses, so 7 stays in the field and only the switch
        // in OnResult turns it away.
        EXPECT_EQ(static_cast<int32_t>(GameVersion::UpdateType), c.type);
        // initVars empties this before each post, so a value here comes from this answer.
        ASSERT_TRUE(GameVersion::RemoteVersion);
        EXPECT_EQ(GameVersion::RemoteVersion->String, c.target);
        EXPECT_EQ(Count(c.says), 1);
        // Without "preDownload" there is nothing to fetch ahead.
        EXPECT_TRUE(GameVersion::PreReleaseVersion.isZero());
        // The downloader is created for every applied answer, even when there is no version to
        // give it.
        ASSERT_TRUE(GameVersion::PreDownloader);
        // The store update and an unknown type leave the first-check mark; the others use it up.
        EXPECT_EQ(GameVersion::IsFirstCheck, c.type == 1 || c.type == 7);
        // The update routines this starts are not under test here.
        Main::RoutineHost().StopAllCoroutines();
        // The log, n and the requests are reset together: the wait counts log lines, the script
        // index counts requests, and both must start at zero for the next case.
        logged.clear();
        n = 0;
        std::lock_guard<std::mutex> g(lock);
        requests.clear();
    }
}

TEST_F(UpdateCheck, NoUpdateEntersTheGameAndSkipsThePreReleaseDownload) {
    GameVersion::CheckUpdate();
    RunUntilAnswered(1);
    EXPECT_EQ(Count("PreReleaseVersion is up to date"), 1);
    // No launcher in this world: the road says where it would have gone.
    EXPECT_EQ(Count("no launcher to enter the game"), 1);
}

TEST_F(UpdateCheck, OptionalMembersAndTheirDefaults) {
    // The second answer leaves out every optional member, which shows which fields return to a
    // default and which keep their value.
    Answer({Json(R"({"isWhiteDevice":"false","updateType":"0","target":"1.1.5","server":"s2",)"
                 R"("serverPrefix":"eu-","preDownload":"1.1.9","country":"JP"})"),
            Json(kNoUpdate)});
    GameVersion::CheckUpdate();
    RunUntilAnswered(1);
    EXPECT_EQ(GameVersion::FormalServer, "s2");
    EXPECT_EQ(GameVersion::ServerPrefix, "eu-");
    EXPECT_EQ(GameVersion::PreReleaseVersion.String, "1.1.9");
    EXPECT_EQ(GameVersion::Country, "JP");
    EXPECT_EQ(GateConfig::GetCountry(), "JP");
    EXPECT_EQ(Count("SetCountry: JP"), 1);

    GameVersion::CheckUpdate();
    RunUntilAnswered(2);
    EXPECT_EQ(GameVersion::FormalServer, "formal");
    EXPECT_EQ(GameVersion::ServerPrefix, "");
    EXPECT_EQ(GameVersion::PreReleaseVersion.String, "0.0.0");
    // ApplyAnswer writes the country only when the member is present and not empty, unlike the
    // server and prefix, which are assigned every time.
    EXPECT_EQ(GameVersion::Country, "JP") << "an absent country keeps the last one";
}

// Each case is refused by ApplyAnswer before it assigns any field, and then takes the same retry
// path as an HTTP error. A valid JSON array is refused too, and "1.1" fails for lacking a third
// part. An empty target is malformed here only because type 3 leads to a download.
TEST_F(UpdateCheck, MalformedAnswersCountAsFailedPosts) {
    struct {
        const char* body;
        const char* says;
    } cases[] = {
        {"<html>busy</html>", "not a JSON object"},
        {R"(["isWhiteDevice","updateType","target"])", "not a JSON object"},
        {R"({"isWhiteDevice":"false","target":"1.1.5"})", "no \"updateType\" member"},
        {R"({"isWhiteDevice":"false","updateType":"0"})", "no \"target\" member"},
        {R"({"updateType":"0","target":"1.1.5"})", "no \"isWhiteDevice\" member"},
        {R"({"isWhiteDevice":"false","updateType":"hot","target":"1.1.5"})", "\"updateType\" is not a number: hot"},
        // The target names folders on the content host.
        {R"({"isWhiteDevice":"false","updateType":"3","target":"../../../../x/evil"})",
         "\"target\" is not a version text: ../../../../x/evil"},
        {R"({"isWhiteDevice":"false","updateType":"3","target":"1.1.6.x/../../y"})", "\"target\" is not a version text"},
        {R"({"isWhiteDevice":"false","updateType":"3","target":["1.1.6"]})", "\"target\" is not a version text: [\"1.1.6\"]"},
        {R"({"isWhiteDevice":"false","updateType":"2","target":"1.1"})", "\"target\" is not a version text: 1.1"},
        {R"({"isWhiteDevice":"false","updateType":"3","target":""})", "\"target\" is not a version text"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        // Each case uses two posts, the bad answer and then the good one for its retry.
        Answer({Json(c.body), Json(kNoUpdate)});
        GameVersion::CheckUpdate();
        RunUntilAnswered(++n);
        // OnResult raises the count before it starts the retry, so 1 is visible while the retry
        // still waits.
        EXPECT_EQ(GameVersion::retryCount, 1);
        EXPECT_EQ(Count(c.says), 1);
        EXPECT_EQ(Count("不需要更新"), 0);
        // The retry's post then succeeds.
        RunUntilAnswered(++n);
        EXPECT_EQ(GameVersion::retryCount, 0);
        EXPECT_EQ(Count("不需要更新"), 1);
        logged.clear();
        n = 0;
        std::lock_guard<std::mutex> g(lock);
        // Puts the script index back to 0, so the next case gets its bad answer first and not the
        // repeated good one.
        requests.clear();
    }
}

TEST_F(UpdateCheck, HintsThatLeadToNoDownloadMayBeEmptyOrBadWithoutStoppingTheGame) {
    // Type 0 downloads nothing, so the empty target passes, though type 3 would make it malformed.
    // The bad "preDownload" is dropped with a warning and PreReleaseVersion becomes the zero
    // version.
    Answer({Json(R"({"isWhiteDevice":"false","updateType":"0","target":"","preDownload":"1.2/../../x"})")});
    GameVersion::CheckUpdate();
    RunUntilAnswered(1);
    EXPECT_EQ(GameVersion::retryCount, 0);
    EXPECT_EQ(Count("不需要更新"), 1);
    EXPECT_EQ(Count("\"preDownload\" is not a version text, ignored: 1.2/../../x"), 1);
    EXPECT_EQ(GameVersion::PreReleaseVersion.String, "0.0.0");
}

TEST_F(UpdateCheck, AHugeAnswerReachesTheLogCut) {
    // Not JSON, so this also counts as a failed post; the test ends before its retry matters.
    Answer({Json(std::string(200000, '<')), Json(kNoUpdate)});
    GameVersion::CheckUpdate();
    RunUntilAnswered(1);
    const auto it = std::find_if(logged.begin(), logged.end(),
                                 [](const Line& l) { return l.text.find("checkupdate answer: ") != std::string::npos; });
    ASSERT_NE(it, logged.end());
    // The line holds a shortened excerpt, and the full size is given in its text so the cut can be
    // seen.
    EXPECT_LT(it->text.size(), 1000u);
    EXPECT_THAT(it->text, HasSubstr("(200000 bytes)"));
}

TEST_F(UpdateCheck, AMissingNetworkManagerIsAFailedPost) {
    engine::Object::DestroyImmediate(engine::GameObject::Find("Net"));
    GameVersion::CheckUpdate();
    // With no manager the callback runs inside CheckUpdate itself, so the failure is already
    // counted without running a frame.
    EXPECT_EQ(GameVersion::retryCount, 1);
    EXPECT_EQ(Posts(), 0);
}

// A running game asks again: the answer fills the fields and reaches the callback, and nothing
// acts on it (no screen, no retry of a failure, no download).
TEST_F(UpdateCheck, AskingTheGateOnlyAppliesTheAnswer) {
    HULoading::Close();  // the class-wide screen may be left open by an earlier check
    // AskGate does not go through initVars, so the versions it posts are whatever was set last.
    GameVersion::LocalVersion = Version("1.1.5");
    GameVersion::InAppVersion = Version("1.1.5");
    struct Case {
        const char* name;
        TestHttpResponse answer;
        bool failed;
    };
    const Case cases[] = {
        {"a new version", Json(R"({"isWhiteDevice":"false","updateType":"3","target":"1.1.6"})"), false},
        {"a failed post", Status(500), true},
        {"a malformed answer", Json(R"({"updateType":"3"})"), true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Answer({c.answer});
        // Reset by hand because AskGate skips initVars; otherwise a value from an earlier check
        // could pass for this answer's.
        GameVersion::UpdateType = UpdateType::NoUpdate;
        GameVersion::RemoteVersion.reset();
        // Stays empty until the callback runs, which tells "never called" apart from "called with
        // no error".
        std::optional<std::string> heard;
        GameVersion::AskGate([&heard](const std::string& error) { heard = error; });
        RunUntilAnswered(++n);
        ASSERT_TRUE(heard);
        EXPECT_EQ(!heard->empty(), c.failed) << *heard;
        if (!c.failed) {
            EXPECT_EQ(GameVersion::UpdateType, UpdateType::HotUpdate);
            ASSERT_TRUE(GameVersion::RemoteVersion);
            EXPECT_EQ(GameVersion::RemoteVersion->String, "1.1.6");
        }
        // Longer than the one-second retry wait, so a retry would have posted by now.
        engine::Engine::Run({.gameSeconds = 2});
        EXPECT_EQ(Posts(), n) << "a failure is not retried";
        EXPECT_FALSE(HULoading::ins) << "no screen opens";
        EXPECT_EQ(Count("正常热更"), 0);
    }
    // A callback that fails (a script gone with a restart) is logged, and is no failure.
    Answer({Json(kNoUpdate)});
    // AskGate catches what the callback throws as a std::exception and logs its text, so the throw
    // does not reach the network code that delivered the answer.
    GameVersion::AskGate([](const std::string&) { throw std::runtime_error("the scripts are gone"); });
    RunUntilAnswered(++n);
    EXPECT_EQ(Count("GameVersion.AskGate: the callback failed: the scripts are gone"), 1);
}

}  // namespace
}  // namespace rook
