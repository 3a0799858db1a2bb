#include "sdk/InitSdk.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include <nlohmann/json.hpp>

#include "app/AppSettings.h"
#include "lua/LuaModule.h"
#include "lua/ZeluaEvent.h"
#include "lua/bind/LuaEnv.h"
#include "platform/android/JavaStandIn.h"
#include "platform/engine/assets/ImageCodec.h"
#include "platform/engine/assets/Sprite.h"
#include "platform/engine/assets/Texture2D.h"
#include "platform/engine/camera/Camera.h"
#include "platform/engine/device/Screen.h"
#include "platform/engine/device/SystemInfo.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/scene/SpriteRenderer.h"
#include "platform/engine/scene/Transform.h"
#include "platform/ui/GRoot.h"
#include "testing/InitSdkTest.h"
#include "util/Util/UtilError.h"

namespace rook {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using testing::RootKind;
namespace fs = std::filesystem;

class InitSdkCalls : public testing::InitSdkTest {};

// Each facade operation, the one Java call it makes, and its arguments.
TEST_F(InitSdkCalls, EachOperationCallsItsJavaMethod) {
    // No facade object is added here: the operations are static and find the layer by themselves.
    InstallLayer();
    // Each row holds an operation and the one journal entry it should leave. Some rows also check
    // the returned value inside their lambda.
    const struct {
        const char* name;
        std::function<void()> run;
        const char* call;
    } cases[] = {
        {"trackGameEventVq", [] { InitSdk::trackGameEventVq("OpenAppStart", "d", "v"); },
         R"(track("OpenAppStart", "d", "v"))"},
        {"AutoLogin", [] { InitSdk::AutoLogin(); }, "autoLogin()"},
        {"GusetLogin", [] { InitSdk::GusetLogin(); }, "gusetLogin()"},
        {"KxSDKLogin", [] { InitSdk::KxSDKLogin("3"); }, R"(kxSDKLogin("3"))"},
        {"StartSDKLoginView", [] { InitSdk::StartSDKLoginView(); }, "startSDKLoginView()"},
        {"Login drops the channel", [] { InitSdk::Login("google"); }, "onLogin()"},
        {"ChangeAccount", [] { InitSdk::ChangeAccount(); }, "onChangeAccount()"},
        {"ExitLogin", [] { InitSdk::ExitLogin(); }, "exitLogin()"},
        {"ReportServerCode", [] { InitSdk::ReportServerCode("s7", "r9", "Hero"); },
         R"(reportServerCode("s7", "r9", "Hero"))"},
        {"ReportRoleLevel", [] { InitSdk::ReportRoleLevel("31"); }, R"(reportRoleLevel("31"))"},
        {"OnRoleInfo", [] { InitSdk::OnRoleInfo("{}"); }, R"(onRoleInfo("{}"))"},
        {"RequestSDKUserProfile", [] { InitSdk::RequestSDKUserProfile(); }, "requestSDKUserProfile()"},
        {"RequestSDKRcharge", [] { InitSdk::RequestSDKRcharge("r", "n", "l", "s", "p", "o", "e"); },
         R"(requestSDKRcharge("r", "n", "l", "s", "p", "o", "e"))"},
        {"Pay", [] { InitSdk::Pay("pay-1"); }, R"(onPay("pay-1"))"},
        {"BindPlatform", [] { InitSdk::BindPlatform("fb"); }, R"(BindPlatform("fb"))"},
        {"UnbindPlatform", [] { InitSdk::UnbindPlatform("fb"); }, R"(UnbindPlatform("fb"))"},
        {"ShowExitDailog", [] { InitSdk::ShowExitDailog(); }, "onShowExitDailog()"},
        {"GetAppConfig", [] { InitSdk::GetAppConfig(); }, "getAppConfig()"},
        {"ShowPersonal", [] { InitSdk::ShowPersonal(); }, "onShowPersonal()"},
        {"Share", [] { InitSdk::Share("INV42", "img3"); }, R"(onShare("INV42", "img3"))"},
        {"ShowUA", [] { InitSdk::ShowUA(); }, "onShowUA()"},
        {"AgeAppropriate", [] { InitSdk::AgeAppropriate(); }, "onAge_Appropriate()"},
        {"ShowAgeAppropriate", [] { InitSdk::ShowAgeAppropriate(); }, "onShowAgeAppropriate()"},
        {"OpenBrowser drops isBrowser", [] { InitSdk::OpenBrowser("https://x.example", true); },
         R"(onShowKXWebDialog("https://x.example"))"},
        {"OnJoinCommunity", [] { EXPECT_TRUE(InitSdk::OnJoinCommunity("https://c.example")); },
         R"(onJoinCommunity("https://c.example"))"},
        {"JoinLiveRadioRoom", [] { InitSdk::JoinLiveRadioRoom(); }, "joinLiveRadioRoom()"},
        {"LeaveLiveRadioRoom", [] { InitSdk::LeaveLiveRadioRoom(); }, "leaveLiveRadioRoom()"},
        {"JoinLiveShowRoom", [] { InitSdk::JoinLiveShowRoom(); }, "joinLiveShowRoom()"},
        {"LeaveLiveShowRoom", [] { InitSdk::LeaveLiveShowRoom(); }, "leaveLiveShowRoom()"},
        {"PerformShowFeature(true)", [] { InitSdk::PerformShowFeature(true); }, R"(performLiveShowFeature("true"))"},
        {"PerformShowFeature(false)", [] { InitSdk::PerformShowFeature(false); },
         R"(performLiveShowFeature("false"))"},
        {"SelectPic(camera)", [] { InitSdk::SelectPic(true); }, R"(selectImage("1"))"},
        {"SelectPic(album)", [] { InitSdk::SelectPic(false); }, R"(selectImage("2"))"},
        {"CheckStoragePermission", [] { InitSdk::CheckStoragePermission(); }, "canAccessStorage()"},
        {"RequestStorage", [] { InitSdk::RequestStorage(); }, "requestStorage()"},
        {"RequestPermissions", [] { InitSdk::RequestPermissions({"CAMERA", "RECORD_AUDIO", "STORAGE"}); },
         R"(reqPermissions("CAMERA", "RECORD_AUDIO", "STORAGE"))"},
        {"IsHavePermissions", [] { EXPECT_TRUE(InitSdk::IsHavePermissions({"B", "A"})); },
         R"(isHavePermissions("B", "A"))"},
        {"DonotDialogPermissions", [] { InitSdk::DonotDialogPermissions({"CAMERA"}); },
         R"(donotDialogPermissions("CAMERA"))"},
        {"RequestPermissions with none", [] { InitSdk::RequestPermissions({}); }, "reqPermissions()"},
    };
    for (const auto& c : cases) {
        // The journal keeps growing over the rows, so each one compares just the entries after
        // this mark. An operation that made a second Java call would fail its row.
        const std::size_t from = JournalSize();
        c.run();
        // A call that does not fit the layer's signature is journalled with " !! " and the error.
        EXPECT_THAT(JavaCalls(from), ElementsAre(Call(c.call))) << c.name;
    }
}

// The layer is installed with permissions refused, so false here is its real answer and not the
// fallback for a failed call.
TEST_F(InitSdkCalls, AnswersComeFromTheLayer) {
    InstallLayer("Develop", /*permissionsGranted=*/false);
    EXPECT_FALSE(InitSdk::IsHavePermissions({"CAMERA"}));
    auto device = engine::SystemInfo::Device();
    device.country = "BR";
    engine::SystemInfo::SetDevice(device);
    // The chain in GetCountry has four steps but leaves three entries, since the locale is read as
    // a field and not called.
    const std::size_t from = JournalSize();
    EXPECT_EQ(InitSdk::GetCountry(), "BR");
    EXPECT_THAT(JavaCalls(from), ElementsAre(Call("getResources()"), "android.content.res.Resources.getConfiguration()",
                                             "java.util.Locale.getCountry()"));
}

TEST_F(InitSdkCalls, WithoutAJavaLayerCallsAreSkipped) {
    auto device = engine::SystemInfo::Device();
    device.country = "NZ";
    engine::SystemInfo::SetDevice(device);
    auto facade = AddFacade();
    // The line is there as soon as the facade has been added, before the test calls an operation.
    EXPECT_TRUE(Logged("no Java layer"));
    InitSdk::AutoLogin();
    EXPECT_FALSE(InitSdk::IsHavePermissions({"CAMERA"}));
    EXPECT_EQ(InitSdk::GetCountry(), "NZ");  // the device's own locale
    EXPECT_THAT(JavaCalls(), IsEmpty());
}

// A layer that lacks a method, answers the wrong kind or throws: logged, neutral answers.
TEST_F(InitSdkCalls, JavaFailuresAreLoggedNotRaised) {
    // This activity defines two methods. It has no autoLogin, answers isHavePermissions with a
    // String and throws from getResources, which gives one case for each kind of failure.
    auto activity = std::make_shared<android::JavaStandIn>("com.example.OldActivity");
    activity->Define("isHavePermissions", {}, [](const android::JavaArgs&) { return android::JavaValue(std::string("yes")); });
    activity->Define("getResources", {}, [](const android::JavaArgs&) -> android::JavaValue {
        throw android::JavaException("java.lang.SecurityException", "com.example.OldActivity", "getResources", "denied");
    });
    // ResolveJava looks up this class and reads its currentActivity field, so registering the
    // class with that field is enough to put the activity above in place.
    auto player = std::make_shared<android::JavaStandIn>(std::string(android::JavaBridge::PlayerClass));
    player->SetField("currentActivity", android::JavaRef(activity));
    android::JavaBridge::RegisterClass(player);

    EXPECT_NO_THROW(InitSdk::AutoLogin());
    EXPECT_TRUE(Logged("the Java call autoLogin failed"));
    EXPECT_FALSE(InitSdk::IsHavePermissions({"CAMERA"}));
    EXPECT_TRUE(Logged("isHavePermissions answered a String"));
    // A layer exists but its chain throws, so the answer is empty. The device's country would be
    // returned just without a layer.
    EXPECT_EQ(InitSdk::GetCountry(), "");
    EXPECT_TRUE(Logged("denied"));
}

// A layer installed (or replaced) after the facade woke is found at the next call.
TEST_F(InitSdkCalls, FollowsALayerInstalledLater) {
    // The first call finds no player class and leaves nothing cached, so the call after
    // InstallLayer looks again and reaches the new layer.
    auto facade = AddFacade();
    InitSdk::AutoLogin();
    EXPECT_THAT(JavaCalls(), IsEmpty());
    InstallLayer();
    InitSdk::AutoLogin();
    EXPECT_THAT(JavaCalls(), ElementsAre(Call("autoLogin()")));
    // With the layer gone the third call must be skipped. The journal still holds the entry of the
    // second call, so an unchanged list of one proves it.
    layer.reset();
    InitSdk::AutoLogin();
    EXPECT_THAT(JavaCalls(), ElementsAre(Call("autoLogin()")));
}

// --- Start-up by stage.

struct StageCase {
    // Also becomes the last part of the test's name, so it has to be unique and made of letters,
    // digits and underscores.
    const char* name;
    // Without a value no stage file is written, which differs from a file with empty text.
    std::optional<std::string> stageFile;
    std::string layerStage;
    // The value expected in InitSdk::Stage, after blanks and line breaks around the file's text
    // are gone.
    std::string stage;
    std::vector<std::string> calls;  // after the start-up has settled
};

// GoogleTest finds this overload by its argument type and shows the name in failure messages;
// otherwise it would print the bytes of the struct.
void PrintTo(const StageCase& c, std::ostream* os) { *os << c.name; }

class InitSdkStages : public testing::InitSdkTest, public ::testing::WithParamInterface<StageCase> {};

// Compares the whole list of Java calls in order, so an extra onInit in a stage whose layer starts
// itself fails as well as a lacking one.
TEST_P(InitSdkStages, StartUpFollowsTheStageFile) {
    const StageCase& c = GetParam();
    if (c.stageFile) InApp("stage", *c.stageFile);
    UseRoot(RootKind::WindowsFolder);
    // The report comes a few frames later, as a device's would: after the facade's start.
    InstallLayer(c.layerStage, true, 0.2);
    AddFacade();
    // Enough frames for the delayed report to arrive and be handled; with fewer, SdkInitSuccess
    // could still be outstanding.
    Frames(12);
    EXPECT_EQ(InitSdk::Stage, c.stage);
    std::vector<std::string> expected;
    for (const std::string& call : c.calls) expected.push_back(Call(call));
    EXPECT_THAT(JavaCalls(), ElementsAreArray(expected));
    EXPECT_EQ(InitSdk::chinaInitStatus, 1);
    // Two runs of digits joined by an underscore, such as 1700000000_42. The digits vary, so just
    // the form is checked.
    EXPECT_THAT(InitSdk::playerId_Login, ::testing::MatchesRegex("[0-9]+_[0-9]+"));
}

// The second argument is the masked form of the app key: four stars and two characters.
const std::string kOnInit = R"(onInit("20481", "****20"))";

// The rows differ in what precedes SdkInitSuccess: nothing when the layer starts itself, onInit
// for ChinaQA, and SdkInitStart followed by onInit for ChinaProduction. Two of the files carry
// blanks or line breaks that must not become part of the stage, and a lacking file must give
// Develop.
INSTANTIATE_TEST_SUITE_P(
    Stages, InitSdkStages,
    ::testing::Values(
        // The layer starts itself; the facade only hears of it.
        StageCase{"MissingFile", std::nullopt, "Develop", "Develop", {R"(track("SdkInitSuccess", "", ""))"}},
        StageCase{"ChinaQAWithLineBreak", "ChinaQA\n", "ChinaQA", "ChinaQA",
                  {kOnInit, R"(track("SdkInitSuccess", "", ""))"}},
        StageCase{"ChinaProduction", " ChinaProduction\r\n", "ChinaProduction", "ChinaProduction",
                  {R"(track("SdkInitStart", "", ""))", kOnInit, R"(track("SdkInitSuccess", "", ""))"}},
        StageCase{"SelfStartingRelease", "KoreaProduction", "KoreaProduction", "KoreaProduction",
                  {R"(track("SdkInitSuccess", "", ""))"}}),
    [](const ::testing::TestParamInfo<StageCase>& info) { return info.param.name; });

// A layer that starts itself as it is installed reports in the first frame, before the
// facade's start phase.
class InitSdkStartUp : public testing::InitSdkTest {};

// The layer is installed without a delay. If the facade's start phase set the status back or
// cleared the login id, the values from the early report would be lost and the two checks after
// the frames would fail.
TEST_F(InitSdkStartUp, ReportBeforeTheFirstStartIsKept) {
    InstallLayer("Develop");
    AddFacade();
    Frames(2);
    EXPECT_EQ(InitSdk::chinaInitStatus, 1);
    EXPECT_THAT(InitSdk::playerId_Login, ::testing::MatchesRegex("[0-9]+_[0-9]+"));
    EXPECT_THAT(JavaCalls(), ElementsAre(Call(R"(track("SdkInitSuccess", "", ""))")));
}

class InitSdkSecrets : public testing::InitSdkTest {};

TEST_F(InitSdkSecrets, TheAppKeyNeverShowsInClear) {
    // A made-up key whose last two letters, "zq", occur nowhere else in it, so the masked form
    // "****zq" can only come from its end.
    const std::string key = "K3y0fTh1sBu1ldK3y0fTh1sBu1ldK3zq";
    // Stops at once if the sample no longer has the length the settings define, before a later
    // check fails for that reason.
    ASSERT_EQ(key.size(), AppSettings::AppKeyLength);
    InApp("stage", "ChinaQA");
    InApp("appSettings.json", R"({"sdkGameId": "777", "sdkAppKey": ")" + key + R"("})");
    UseRoot(RootKind::WindowsFolder);
    // The settings have to be loaded after the file and root are in place and before the facade is
    // added, so that its onInit call can use this game id and key.
    AppSettings::Load();  // as the boot does
    InstallLayer("ChinaQA");  // the layer is not told the key: the facade's own masking must hold
    AddFacade();
    Frames(2);
    EXPECT_THAT(JavaCalls(), ::testing::Contains(Call(R"(onInit("777", "****zq"))")));
    // First makes sure that onInit was called at all, then searches the arguments of each journal
    // entry and the captured log lines for the full key. Without the check before it, an empty
    // journal would pass too.
    for (const auto& entry : android::JavaJournal::Entries()) {
        for (const std::string& arg : entry.args) EXPECT_THAT(arg, Not(HasSubstr(key)));
    }
    EXPECT_THAT(AllLines(), Not(HasSubstr(key)));
}

// The Lua host reports its start to the SDK layer once per process, when it is first made.
TEST_F(InitSdkCalls, TheLuaHostsFirstStartIsReported) {
    // Another test in the same process may already have made the Lua host, and its two reports
    // would then not appear again. The test therefore runs just when it is the only one selected.
    if (::testing::UnitTest::GetInstance()->test_to_run_count() > 1) GTEST_SKIP() << "needs a process of its own";
    InstallLayer();
    const std::size_t from = JournalSize();
    LuaModule::Instance();
    EXPECT_THAT(JavaCalls(from), ::testing::ElementsAre(Call(R"(track("StartLuaEnv", "", ""))"),
                                                       Call(R"(track("LuaEnvRegisterAll", "", ""))")));
}

// --- Messages from the layer.

class InitSdkMessages : public testing::InitSdkTest {
protected:
    // The root and the layer are in place before the facade is added, so it starts with the layer
    // present. Messages sent by the tests then meet a journal without start-up entries.
    void SetUp() override {
        InitSdkTest::SetUp();
        UseRoot(RootKind::WindowsFolder);
        InstallLayer("ChinaQA");  // waits for "onInit", so no start-up report interferes
        facade = AddFacade();
    }
    std::shared_ptr<InitSdk> facade;
};

TEST_F(InitSdkMessages, UnknownEventsReachTheScriptsUnchanged) {
    lua::LuaEnv env;
    // The script returns a function, taken as the first result and registered as listener. It
    // stores its argument in a global, from which the test reads back what the scripts received.
    ZeluaEvent::AddEvent("onOrvelLoginSuccess", env.DoString("return function(json) received = json end", "t")[0]);
    InitSdk::AutoLogin();  // the layer answers with a message at the next frame
    Frames(1);
    const std::string received = env.Global("received").As<std::string>();
    EXPECT_EQ(nlohmann::json::parse(received).at("luaFun"), "onOrvelLoginSuccess");
    EXPECT_THAT(AllLines(), HasSubstr(received));  // the marker line carries the text

    // The uneven blanks matter: parsing the message and writing it out again would change them, so
    // equality shows that the scripts get the original text. The name differs from "onInitSuccess"
    // by one letter, and the init status must stay 0.
    const std::string odd = R"({ "luaFun" : "onInitsuccess", "x": [1, 2] })";  // case matters
    ZeluaEvent::AddEvent("onInitsuccess", env.DoString("return function(json) odd = json end", "t")[0]);
    InitSdk::JavaCallLua(odd);
    EXPECT_EQ(env.Global("odd").As<std::string>(), odd);
    EXPECT_EQ(InitSdk::chinaInitStatus, 0);
}

TEST_F(InitSdkMessages, MalformedMessagesDispatchNothing) {
    // A valid object without "luaFun" is logged and otherwise ignored; its notch height is not
    // taken although the member is there.
    InitSdk::JavaCallLua(R"({"topNotchHeight": 40})");
    EXPECT_TRUE(Logged(R"(========luaFun id not found ==============={"topNotchHeight": 40})"));
    EXPECT_EQ(InitSdk::topNotchHeight, 0);

    // Text that is not JSON, JSON that is not an object, and empty text are errors for a direct
    // caller, with the method's name in the message.
    for (const char* text : {"not json", "[1, 2]", ""}) {
        try {
            InitSdk::JavaCallLua(text);
            ADD_FAILURE() << text;
        } catch (const std::runtime_error& e) {
            EXPECT_THAT(e.what(), HasSubstr("InitSdk.JavaCallLua")) << text;
        }
    }
    // Through the engine, the error is reported and the next message still arrives.
    android::JavaBridge::SendMessage("SDK", "JavaCallLua", "{broken");
    // Both messages are queued before the frame runs. The broken one must not keep this one from
    // being handled, which the height of 7 shows.
    android::JavaBridge::SendMessage("SDK", "JavaCallLua", R"({"luaFun": "NotchHeightInfo", "topNotchHeight": 7})");
    Frames(1);
    EXPECT_TRUE(Logged("the message is not JSON"));
    EXPECT_EQ(InitSdk::topNotchHeight, 7);
}

TEST_F(InitSdkMessages, NotchHeightsAreTakenWherePresent) {
    InitSdk::JavaCallLua(R"({"luaFun": "NotchHeightInfo", "topNotchHeight": 88, "bottomNotchHeight": 34})");
    EXPECT_EQ(InitSdk::topNotchHeight, 88);
    EXPECT_EQ(InitSdk::bottomNotchHeight, 34);
    // A member that is absent leaves its height alone, so the top stays 88, while 0 is a real
    // value and replaces 34.
    InitSdk::JavaCallLua(R"({"luaFun": "NotchHeightInfo", "bottomNotchHeight": 0})");
    EXPECT_EQ(InitSdk::topNotchHeight, 88);
    EXPECT_EQ(InitSdk::bottomNotchHeight, 0);
    // A number inside quotes is not accepted, and 1e12 is beyond the 32-bit limit of 2147483647.
    // Both heights keep their earlier values, 88 and 0.
    InitSdk::JavaCallLua(R"({"luaFun": "NotchHeightInfo", "topNotchHeight": "12", "bottomNotchHeight": 1e12})");
    EXPECT_EQ(InitSdk::topNotchHeight, 88);
    EXPECT_EQ(InitSdk::bottomNotchHeight, 0);
    EXPECT_TRUE(Logged("\"topNotchHeight\" is not a 32-bit integer"));
}

TEST_F(InitSdkMessages, NewScreenResolutionResizesTheUiRoot) {
    auto root = ui::GRoot::inst();
    root->SetSize(750, 1334);
    // The message names just a width, so the height stays at the 1334 set before. The notch height
    // in the same message is taken as well.
    InitSdk::JavaCallLua(R"({"luaFun": "setNewScreenResolution", "newWidth": 900, "topNotchHeight": 20})");
    EXPECT_EQ(root->width(), 900);
    EXPECT_EQ(root->height(), 1334);
    EXPECT_EQ(InitSdk::topNotchHeight, 20);
    // Both sizes are given, with the height first: the members are found by name, not by position.
    InitSdk::JavaCallLua(R"({"luaFun": "setNewScreenResolution", "newHeight": 1600, "newWidth": 720})");
    EXPECT_EQ(root->width(), 720);
    EXPECT_EQ(root->height(), 1600);
}

TEST_F(InitSdkMessages, InitResultsAreTracked) {
    // With status 2 the first success triggers one onLogin and sets the status to 1. The second
    // success finds 1 and is tracked without a login, so four calls are expected in all: success,
    // login, success, fail.
    InitSdk::chinaInitStatus = 2;  // scripts asked for a login before the SDK was ready
    InitSdk::JavaCallLua(R"({"luaFun": "onInitSuccess"})");
    EXPECT_EQ(InitSdk::chinaInitStatus, 1);
    InitSdk::JavaCallLua(R"({"luaFun": "onInitSuccess"})");  // no second login
    const std::string fail = R"({"luaFun": "onInitFail", "code": -1})";
    InitSdk::JavaCallLua(fail);
    EXPECT_THAT(JavaCalls(), ElementsAre(Call(R"(track("SdkInitSuccess", "", ""))"), Call("onLogin()"),
                                         Call(R"(track("SdkInitSuccess", "", ""))"),
                                         Call(R"(track("SdkInitFail", "", ""))")));
    EXPECT_TRUE(Logged("初始化失败 ： " + fail));
}

// --- Images.

class InitSdkImages : public testing::InitSdkTest {};

TEST_F(InitSdkImages, AvatarIsWrittenOncePerName) {
    // The decoded bytes are written as they are, without a check that they form an image, which
    // lets a short text stand for one.
    const std::string path = InitSdk::Base64ToImg("aGVsbG8=", "player_9");  // "hello"
    EXPECT_EQ(path, (doc / "Avatar" / "player_9.jpg").string());
    EXPECT_EQ(Read(path), "hello");
    // The name is already known, so the new data is not written and the path of the first file
    // comes back. The map keeps the first Base64 text under the name with its ".jpg".
    EXPECT_EQ(InitSdk::Base64ToImg("d29ybGQ=", "player_9"), path);  // "world"
    EXPECT_EQ(Read(path), "hello");
    EXPECT_EQ(InitSdk::convertedImg->at("player_9.jpg"), "aGVsbG8=");
    EXPECT_EQ(Read(InitSdk::Base64ToImg("d29ybGQ=", "player_10")), "world");
}

TEST_F(InitSdkImages, BadNamesAndDataAreRefused) {
    // The names cover an empty one, the parent folder and both kinds of slash; each is refused
    // before a path is built from it.
    for (const char* name : {"", "..", "../escape", "a/b", "a\\b"}) {
        EXPECT_THROW(InitSdk::Base64ToImg("aGVsbG8=", name), std::invalid_argument) << name;
    }
    // "Avatar/../escape.jpg" would end up here, one folder above the avatars.
    EXPECT_FALSE(fs::exists(doc / "escape.jpg"));
    // Decoding throws before the name is entered in the map, so the next call with "p1" writes its
    // file instead of returning a path to nothing.
    EXPECT_THROW(InitSdk::Base64ToImg("not base64!", "p1"), UtilError);
    // The failed name is not taken: good data later is written.
    EXPECT_EQ(Read(InitSdk::Base64ToImg("aGVsbG8=", "p1")), "hello");
}

TEST_F(InitSdkImages, ScreenshotIsAnRgbPngOfTheScreenAtTheEndOfTheFrame) {
    engine::Screen::SetResolution(64, 48);
    std::optional<android::JavaBytes> sent;
    auto activity = std::make_shared<android::JavaStandIn>("com.example.Activity");
    activity->Define("SendScreenshotData", {"png"}, [&sent](const android::JavaArgs& args) {
        sent = std::get<android::JavaBytes>(args.at(0));
        return android::JavaValue{};
    });
    auto player = std::make_shared<android::JavaStandIn>(std::string(android::JavaBridge::PlayerClass));
    player->SetField("currentActivity", android::JavaRef(activity));
    android::JavaBridge::RegisterClass(player);
    auto facade = AddFacade();
    // A camera that sees a white sprite over the screen's left half.
    auto eye = engine::GameObject::Create("eye");
    eye->transform()->SetPosition({0, 0, -10});
    auto camera = eye->AddComponent<engine::Camera>();
    camera->SetOrthographic(true);
    // The size is half the visible height: 24 gives 48 units for 48 pixels, so one unit is one
    // pixel and x runs from -32 to 32 over the 64 pixels.
    camera->SetOrthographicSize(24);
    auto white = std::make_shared<engine::Texture2D>(1, 1);
    white->SetPixels32({{255, 255, 255, 255}});
    auto board = engine::GameObject::Create("board");
    // The sprite is one unit wide and high and is scaled to 32 by 48. Centred at x = -16 it covers
    // x from -32 to 0, which is columns 0 to 31 at full height.
    board->transform()->SetPosition({-16, 0, 0});
    board->transform()->SetLocalScale({32, 48, 1});
    board->AddComponent<engine::SpriteRenderer>()->SetSprite(engine::Sprite::Create(white, {0, 0, 1, 1}, {0.5f, 0.5f}, 1));

    InitSdk::CaputureImage();
    // CaptureRoutine waits for the end of the frame, so nothing may have been sent directly after
    // the call; the frame that follows draws the scene and completes it.
    EXPECT_FALSE(sent.has_value());
    Frames(1);
    ASSERT_TRUE(sent.has_value());
    const std::string png(sent->begin(), sent->end());
    std::string error;
    auto image = engine::ImageCodec::Decode(png, error);
    ASSERT_TRUE(image) << error;
    EXPECT_EQ(image->width, 64);
    EXPECT_EQ(image->height, 48);
    // Byte 25 is read next. A PNG starts with 8 signature bytes, 4 of length and 4 of chunk type,
    // then 4 each for width and height and 1 for the bit depth, which puts the colour type at
    // offset 25.
    ASSERT_GT(png.size(), 25u);
    EXPECT_EQ(png[25], 2) << "PNG colour type: 8-bit RGB";
    // Pixels lie row by row, so 24 * 64 + 10 is column 10 of row 24, within the white half. Column
    // 50 in the next check lies right of the sprite and shows the black background. The sprite
    // fills the full height, so the result does not depend on whether rows count from the top or
    // the bottom.
    EXPECT_EQ(image->pixels[static_cast<std::size_t>(24 * 64 + 10)], (engine::Color32{255, 255, 255, 255}));
    EXPECT_EQ(image->pixels[static_cast<std::size_t>(24 * 64 + 50)], (engine::Color32{0, 0, 0, 255}));
}

}  // namespace
}  // namespace rook
