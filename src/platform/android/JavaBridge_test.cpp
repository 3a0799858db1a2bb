#include "platform/android/JavaBridge.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/android/AndroidJavaClass.h"
#include "platform/android/JavaJournal.h"
#include "platform/engine/scene/Behaviour.h"
#include "testing/EngineTest.h"
#include "platform/engine/scene/GameObject.h"

namespace rook::android {
namespace {

class JavaBridgeTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The bridge's classes and journal are process-wide: each test starts from none.
        JavaBridge::Reset();
        auto echo = std::make_shared<JavaStandIn>("test.Echo");
        // Returns its first argument as it came, or an empty value without arguments, so a test
        // can choose the type of the answer through what it passes.
        echo->Define("echo", {"value"}, [](const JavaArgs& args) { return args.empty() ? JavaValue{} : args[0]; });
        // Serves the masking test by its parameter names: "password" and "authToken" contain
        // secret words, "user" and "note" do not.
        echo->Define("login", {"user", "password", "authToken", "note"}, nullptr);
        // Sends a message before it throws, so that a test can see how the journal orders a call,
        // its message and its error.
        echo->Define("fail", {}, [](const JavaArgs&) -> JavaValue {
            JavaBridge::SendMessage("SDK", "JavaCallLua", "bye");
            throw std::runtime_error("boom");
        });
        echo->SetField("VERSION", std::int32_t{7});
        JavaBridge::RegisterClass(echo);

        // The activity is not registered as a class; it can be reached only through the player's
        // static field.
        auto activity = std::make_shared<JavaStandIn>("test.Activity");
        activity->Define("greet", {"name"}, [](const JavaArgs& args) {
            return JavaValue("hi " + std::get<std::string>(args.at(0)));
        });
        auto player = std::make_shared<JavaStandIn>(std::string(JavaBridge::PlayerClass));
        player->SetField("currentActivity", JavaRef(activity));
        JavaBridge::RegisterClass(player);
    }

    void TearDown() override {
        JavaBridge::Reset();
        EngineTest::TearDown();
    }

    static std::vector<std::string> Lines() {
        std::vector<std::string> lines;
        for (const JavaCall& c : JavaJournal::Entries()) lines.push_back(JavaJournal::Format(c));
        return lines;
    }
};

// Each argument kind makes the round trip and is journalled the way the line shows it.
TEST_F(JavaBridgeTest, EveryArgumentKindMakesTheRoundTrip) {
    AndroidJavaClass echo("test.Echo");
    struct Case {
        std::function<bool()> roundTrip;
        std::string shown;
    };
    // Each case pairs a call with the argument text expected in the journal. The notation tells
    // the kinds apart: a 64-bit number ends in L, so 1 << 40 shows as 1099511627776L, a float ends
    // in f, and a byte array shows only its length.
    const std::vector<Case> cases = {
        {[&] { return echo.CallStatic<std::string>("echo", "a\"b") == "a\"b"; }, R"("a\"b")"},
        {[&] { return echo.CallStatic<std::string>("echo", std::string("text")) == "text"; }, R"("text")"},
        {[&] { return echo.CallStatic<bool>("echo", true); }, "true"},
        {[&] { return echo.CallStatic<std::int32_t>("echo", -5) == -5; }, "-5"},
        {[&] { return echo.CallStatic<std::int64_t>("echo", std::int64_t{1} << 40) == std::int64_t{1} << 40; },
         "1099511627776L"},
        {[&] { return echo.CallStatic<float>("echo", 1.5f) == 1.5f; }, "1.5f"},
        {[&] { return echo.CallStatic<JavaStrings>("echo", JavaStrings{"x", "y"}) == JavaStrings{"x", "y"}; },
         R"(["x", "y"])"},
        {[&] { return echo.CallStatic<JavaBytes>("echo", JavaBytes{1, 2, 3}) == JavaBytes{1, 2, 3}; }, "byte[3]"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Leaves the journal with just this case's call, so the comparison below can ask for
        // exactly one line.
        JavaJournal::Clear();
        EXPECT_TRUE(cases[i].roundTrip()) << "case " << i;
        EXPECT_EQ(Lines(), std::vector<std::string>{"test.Echo::echo(" + cases[i].shown + ")"}) << "case " << i;
    }
}

TEST_F(JavaBridgeTest, AnswersWidenOrFailWithTheMemberNamed) {
    AndroidJavaClass echo("test.Echo");
    // The echo answers with a 32-bit 3, which may be read as a wider integer or as a float. Text
    // read as a number is refused further down.
    EXPECT_EQ(echo.CallStatic<std::int64_t>("echo", 3), 3);
    EXPECT_FLOAT_EQ(echo.CallStatic<float>("echo", 3), 3.0f);
    EXPECT_EQ(echo.CallStatic<std::string>("echo"), "");  // null text reads as empty
    // Without arguments the echo gives an empty value, which reads as a null object here and as
    // empty text above.
    EXPECT_TRUE(echo.CallStatic<AndroidJavaObject>("echo").IsNull());
    EXPECT_EQ(echo.GetStatic<std::int32_t>("VERSION"), 7);
    try {
        echo.CallStatic<std::int32_t>("echo", "seven");
        FAIL() << "no exception";
    } catch (const JavaException& e) {
        EXPECT_EQ(e.member(), "echo");
        EXPECT_NE(std::string(e.what()).find("String cannot be read as int"), std::string::npos) << e.what();
    }
}

TEST_F(JavaBridgeTest, UnknownClassMethodAndFieldAreErrorsNamingThem) {
    try {
        // The class is looked up on construction, so the exception comes before any call is made.
        AndroidJavaClass missing("com.example.Missing");
        FAIL() << "no exception";
    } catch (const JavaException& e) {
        EXPECT_EQ(e.className(), "com.example.Missing");
        EXPECT_NE(std::string(e.what()).find("ClassNotFoundException"), std::string::npos);
    }
    AndroidJavaClass echo("test.Echo");
    try {
        echo.CallStatic("nope", 1);
        FAIL() << "no exception";
    } catch (const JavaException& e) {
        EXPECT_EQ(e.className(), "test.Echo");
        EXPECT_EQ(e.member(), "nope");
        EXPECT_STREQ(e.what(), "java.lang.NoSuchMethodError: test.Echo.nope: no such method");
    }
    // Neither this field read nor the call on a null object below adds a journal entry, so the
    // last line is still the failed call.
    EXPECT_THROW(echo.GetStatic<int>("NOPE"), JavaException);
    EXPECT_THROW(AndroidJavaObject().Call("anything"), JavaException);
    // The failed call is in the journal with its error.
    EXPECT_EQ(Lines().back(), "test.Echo::nope(1) !! java.lang.NoSuchMethodError: test.Echo.nope: no such method");
}

TEST_F(JavaBridgeTest, JavaSideExceptionsReachTheCallerAndTheJournal) {
    AndroidJavaClass echo("test.Echo");
    EXPECT_THROW(echo.CallStatic("fail"), std::runtime_error);
    // The error stands on the first line although it was raised after the message was sent,
    // because it is added to the entry made when the call began.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"test.Echo::fail() !! boom", R"(-> SDK.JavaCallLua("bye"))"}));
}

TEST_F(JavaBridgeTest, CurrentActivityIsReachedThroughThePlayerClass) {
    AndroidJavaClass player{std::string(JavaBridge::PlayerClass)};
    auto activity = player.GetStatic<AndroidJavaObject>("currentActivity");
    ASSERT_FALSE(activity.IsNull());
    EXPECT_EQ(activity.className(), "test.Activity");
    EXPECT_EQ(activity.Call<std::string>("greet", "Ann"), "hi Ann");
    // Reading the field leaves no line. The dot marks a call on an object, where static calls show
    // "::".
    EXPECT_EQ(Lines(), std::vector<std::string>{R"(test.Activity.greet("Ann"))"});
}

TEST_F(JavaBridgeTest, JournalKeepsOrderAndMasksSecrets) {
    // Must follow the fixture's reset, which clears the known secrets along with the entries.
    JavaJournal::AddSecret("0123456789abcdef0123456789abcdef");
    AndroidJavaClass echo("test.Echo");
    // Three ways of masking meet here: the password and the token are masked for their parameter
    // names, "hunter22" becoming "****22", while the key inside the note is found by its value.
    // The note's other text stays readable.
    echo.CallStatic("login", "ann", "hunter22", "tok-123456789", R"({"key":"0123456789abcdef0123456789abcdef"})");
    // The parameter name "value" is not a secret one, so the array is masked by the registered
    // secret alone.
    echo.CallStatic("echo", JavaStrings{"0123456789abcdef0123456789abcdef"});
    JavaBridge::SendMessage("SDK", "JavaCallLua", "appKey=0123456789abcdef0123456789abcdef");
    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           R"(test.Echo::login("ann", "****22", "****89", "{\"key\":\"****ef\"}"))",
                           R"(test.Echo::echo(["****ef"]))",
                           R"(-> SDK.JavaCallLua("appKey=****ef"))",
                       }));
}

TEST(JavaJournalMask, ShortSecretsShowNothingAndNamesMatchLoosely) {
    EXPECT_EQ(JavaJournal::Mask("abc"), "****");
    // Seven characters are still hidden whole; from eight on the last two are shown.
    EXPECT_EQ(JavaJournal::Mask("1234567"), "****");
    EXPECT_EQ(JavaJournal::Mask("12345678"), "****78");
    // Names match in any case and anywhere within the name, as "TOKEN" and "userPassword" show.
    for (const char* name : {"appKey", "TOKEN", "userPassword", "passwd", "clientSecret", "sign"}) {
        EXPECT_TRUE(JavaJournal::IsSecretName(name)) << name;
    }
    for (const char* name : {"gameId", "roleName", "url", ""}) EXPECT_FALSE(JavaJournal::IsSecretName(name)) << name;
}

// A scene component that keeps what it receives; the method name it registers is the one the
// messages are addressed to.
class Inbox : public engine::Behaviour {
    ROOK_COMPONENT(Inbox)

public:
    Inbox() {
        RegisterMethod("JavaCallLua", [this](const std::string& arg) { received.push_back(arg); });
    }
    std::vector<std::string> received;
};

TEST_F(JavaBridgeTest, MessagesReachTheComponentAtTheNextFrame) {
    auto inbox = engine::GameObject::Create("SDK")->AddComponent<Inbox>();
    JavaBridge::SendMessage("SDK", "JavaCallLua", R"({"luaFun":"x"})");
    // The message is only queued so far; running one frame delivers it.
    EXPECT_TRUE(inbox->received.empty());
    RunFrames(1);
    EXPECT_EQ(inbox->received, std::vector<std::string>{R"({"luaFun":"x"})"});
}

}  // namespace
}  // namespace rook::android
