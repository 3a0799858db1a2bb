// The in-game web view on a real headless browser: web pages from a loopback HTTP server and
// pages packaged with the app, copied into the document root with their siblings.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "lua/ui/InGameWebView.h"
#include "lua/ui/WebPageUrl.h"
#include "platform/engine/device/Screen.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/time/Engine.h"
#include "platform/render/ImageWriter.h"
#include "platform/webview/Browser.h"
#include "platform/webview/WebViewObject.h"
#include "testing/BrowserTest.h"
#include "testing/ContentTest.h"
#include "testing/LuaTest.h"
#include "testing/ScriptFaceReference.h"
#include "testing/WebRequestTestServer.h"

namespace rook {
namespace {

namespace fs = std::filesystem;
using testing::RunFramesUntil;

// The second case shows most steps at once: outer spaces are trimmed, the default port 80 is
// dropped, "/x/./y/../z" folds to "/x/z" and the inner space becomes "%20". A valid escape such as
// "%41" is kept as it is, while the broken "%zz" gets its percent sign escaped. Refusals cover an
// empty host, a space in the host, and ports that are not numbers or exceed 65535.
TEST(WebPageUrl, AbsoluteFormsOfUrls) {
    const struct {
        const char* in;
        const char* out;  // nullptr: not a URL
    } cases[] = {
        {"https://Example.COM", "https://example.com/"},
        {"  http://a.b:80/x/./y/../z?q=a b#f  ", "http://a.b/x/z?q=a%20b#f"},
        {"https://a.b:443/", "https://a.b/"},
        {"http://a.b:8080/p q", "http://a.b:8080/p%20q"},
        {"HTTP://a.b/%41%zz", "http://a.b/%41%25zz"},
        {"http://user@a.b/", "http://user@a.b/"},
        {"http://a.b/\xE4\xB8\xAD", "http://a.b/%E4%B8%AD"},
        {"rook://close", "rook://close"},
        {"mailto:a@b.c", "mailto:a@b.c"},
        {"http://", nullptr},
        {"http://a b/", nullptr},
        {"http://a.b:x/", nullptr},
        {"http://a.b:99999/", nullptr},
        {"help/faq.html", nullptr},
        {"", nullptr},
        {"mailto:", nullptr},
    };
    for (const auto& c : cases) {
        const auto got = AbsoluteUrl(c.in);
        if (c.out) {
            EXPECT_EQ(got.value_or("<none>"), c.out) << c.in;
        } else {
            EXPECT_FALSE(got.has_value()) << c.in << " -> " << *got;
        }
    }
}

// The refused paths cover absolute paths, climbing out with either kind of slash, a drive letter,
// a wrong ending and a bare ".html" with no base name. The problem text is empty only for an
// acceptable path.
TEST(WebPageUrl, PackagedPagesAreRelativeHtmlPathsInsideTheirRoot) {
    EXPECT_EQ(PackagedPageProblem("help/faq.html"), "");
    for (const char* bad : {"", "/etc/x.html", "../x.html", "a/../../x.html", "faq.htm", ".html", "c:/x.html",
                            "a\\..\\x.html"}) {
        EXPECT_NE(PackagedPageProblem(bad), "") << bad;
    }
    // Slashes stay as separators, while the space, "#", "?" and "%" are escaped so that they
    // remain part of the file name.
    EXPECT_EQ(FileUrlPath("/d/a b/#1?%.html"), "/d/a%20b/%231%3F%25.html");
}

// The parameter serves only the TEST_P test, which runs once for each kind of root. The TEST_F
// tests have no parameter, so they must not call GetParam and rely on the default root of
// MakeView.
class InGameWebViewTest : public testing::ContentTest, public ::testing::WithParamInterface<testing::RootKind> {
protected:
    void SetUp() override {
        ContentTest::SetUp();
        engine::Engine::SetClockMode(engine::ClockMode::Virtual);
        // The callbacks of the view log at debug level, so the lines these tests wait for would be
        // missing at a higher level.
        Log::LogLevel = LogLevel::Debug;
        // Some tests point the browser at a path that does not exist, so the setting is kept here
        // and put back in TearDown.
        program = webview::Browser::program();
        hasBrowser = !webview::Browser::FindProgram().empty();
        server.Handle("GET", "/page", [](const engine::TestHttpRequest&, engine::TestHttpResponse& r) {
            r.headers.push_back({"Content-Type", "text/html"});
            r.body = "<html><body><script>rookCall('hi there')</script></body></html>";
        });
        server.Handle("GET", "/size", [](const engine::TestHttpRequest&, engine::TestHttpResponse& r) {
            r.headers.push_back({"Content-Type", "text/html"});
            // The message carries the event type along with the size, so a page loaded at the
            // right size can be told from one that was resized afterwards.
            r.body = "<html><body><script>const say = e => rookCall(e.type + ' ' + innerWidth + 'x' + innerHeight);"
                     "addEventListener('load', say); addEventListener('resize', say)</script></body></html>";
        });
        server.Handle("GET", "/hook", [](const engine::TestHttpRequest&, engine::TestHttpResponse& r) {
            r.headers.push_back({"Content-Type", "text/html"});
            r.body = "<html><body>hook</body></html>";
        });
        server.Start();
    }

    void TearDown() override {
        const int group = pgid;
        engine::Engine::Shutdown();
        server.Stop();
        webview::Browser::SetProgram(program);
        // Instance is a static shared pointer and would keep the component alive past its test.
        InGameWebView::Instance.reset();
        ContentTest::TearDown();
        // Browser processes may take a moment to disappear after the shutdown, so the check waits
        // for the group to empty before it calls anything left over a failure.
        const auto left = testing::WaitUntilGone([&] { return testing::LeftoverBrowserProcesses(group); });
        EXPECT_TRUE(left.empty()) << testing::Describe(left);
    }

    // The content written so far as the in-app root, the component on a started object.
    std::shared_ptr<InGameWebView> MakeView(testing::RootKind kind = testing::RootKind::WindowsFolder) {
        UseRoot(kind);
        KResourceModule::Instance(false);
        auto view = engine::GameObject::Create("web")->AddComponent<InGameWebView>();
        // One frame lets Start run, which sets Instance and makes the view. Only then can there be
        // a browser whose process id is worth noting for TearDown.
        engine::Engine::Frame();
        if (auto b = webview::Browser::Current()) pgid = b->pid();
        return view;
    }

    // Where `text` was first logged, -1 when not at all.
    int LineOf(const std::string& text) const {
        // Lines are stored in the order they were logged, so comparing two results of this
        // function tells which event came first.
        std::lock_guard<std::mutex> hold(linesLock);
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].second.find(text) != std::string::npos) return static_cast<int>(i);
        }
        return -1;
    }
    void ExpectLogged(const std::string& text) {
        // Page events arrive over later frames, so the wait has to keep the engine running; on a
        // timeout the whole log is printed.
        EXPECT_TRUE(RunFramesUntil([&] { return Logged(text); })) << "no \"" << text << "\" in\n" << AllLines();
    }

    engine::WebRequestTestServer server;
    bool hasBrowser = false;
    int pgid = 0;
    std::string program;
};

// Follows one page from start to close. The user agent is asked for in the loaded callback, so its
// message must come after "CallOnLoaded", which in turn follows "CallOnStarted".
TEST_F(InGameWebViewTest, StartsHiddenAsTheInstanceAndLogsAPagesLifeInOrder) {
    if (!hasBrowser) GTEST_SKIP() << testing::kNoBrowser;
    auto view = MakeView();
    EXPECT_EQ(InGameWebView::Instance, view);
    ASSERT_TRUE(view->webViewObject);
    EXPECT_EQ(view->webViewObject->gameObject()->name(), "WebViewObject");
    EXPECT_FALSE(view->webViewObject->GetVisibility());

    const std::string url = server.Url("/page");
    view->SetUrl(url);
    view->OpenUrl(false, 10, 20, 30, 40);
    EXPECT_TRUE(view->webViewObject->GetVisibility());
    EXPECT_EQ(view->webViewObject->marginTop(), 20);
    ExpectLogged("CallFromJS[ua=");
    ExpectLogged("CallFromJS[hi there]");
    const int started = LineOf("CallOnStarted[" + url + "]");
    const int loaded = LineOf("CallOnLoaded[" + url + "]");
    const int ua = LineOf("CallFromJS[ua=");
    EXPECT_GE(started, 0) << AllLines();
    EXPECT_LT(started, loaded) << AllLines();
    EXPECT_LT(loaded, ua) << AllLines();
    auto browser = webview::Browser::Current();
    ASSERT_TRUE(browser);
    ASSERT_FALSE(browser->userAgent().empty());
    // The text the page reports must equal what the browser itself states, which proves that the
    // script's answer came back whole.
    EXPECT_TRUE(Logged("CallFromJS[ua=" + browser->userAgent() + "]")) << AllLines();

    view->Close();
    EXPECT_FALSE(view->webViewObject->GetVisibility());
    // The same margins are passed again, but full screen overrides them, so the top margin goes
    // from 20 to 0.
    view->OpenUrl(true, 10, 20, 30, 40);
    EXPECT_EQ(view->webViewObject->marginTop(), 0);
}

// On a screen of 800x600 the first margins leave 800-100-20 = 680 by 600-50-30 = 520. The second
// ones leave the full width of 800 and 600-100 = 500 in height.
TEST_F(InGameWebViewTest, OpeningTheShownViewAgainWithOtherMarginsLoadsThePageAtThem) {
    if (!hasBrowser) GTEST_SKIP() << testing::kNoBrowser;
    engine::Screen::SetResolution(800, 600);
    auto view = MakeView();
    view->SetUrl(server.Url("/size"));
    view->OpenUrl(false, 100, 50, 20, 30);
    ExpectLogged("CallFromJS[load 680x520]");
    // The view is live and shown (its picture taken again and again) when a script opens it
    // again with other margins.
    {
        // Old lines are dropped so that only the second load can satisfy what follows. The block
        // releases the lock before OpenUrl and the next frames add lines.
        std::lock_guard<std::mutex> hold(linesLock);
        lines.clear();
    }
    view->OpenUrl(false, 0, 100, 0, 0);
    ExpectLogged("CallFromJS[load 800x500]");
    // A load at the old size would mean that the page was opened before the new margins took
    // effect.
    EXPECT_FALSE(Logged("CallFromJS[load 680x520]")) << AllLines();
}

TEST_F(InGameWebViewTest, APageAskingForAHookedUrlIsLoggedAndStays) {
    if (!hasBrowser) GTEST_SKIP() << testing::kNoBrowser;
    auto view = MakeView();
    view->SetUrl(server.Url("/hook"));
    view->OpenUrl(true, 0, 0, 0, 0);
    ExpectLogged("CallOnLoaded[" + server.Url("/hook") + "]");
    // The page navigates to a scheme the browser does not load. That must end in the hooked
    // callback alone: no started event for it, and the view's URL still the page from the server.
    view->webViewObject->EvaluateJS("location.href = 'rook://close?why=done'");
    ExpectLogged("CallOnHooked[rook://close?why=done]");
    EXPECT_FALSE(Logged("CallOnStarted[rook:")) << AllLines();
    EXPECT_EQ(view->webViewObject->url(), server.Url("/hook"));
}

// Each sibling proves itself from inside the page: the script reports the document title and the
// picture its natural size of 4x3. Both work only if the files lie next to the page in the
// document root.
TEST_P(InGameWebViewTest, APackagedPageIsCopiedWithItsPictureAndScriptAndRunsFromTheDocumentRoot) {
    if (!hasBrowser) GTEST_SKIP() << testing::kNoBrowser;
    const std::vector<engine::Color32> pixels(4 * 3, engine::Color32{200, 10, 10, 255});
    InApp("pages/faq.jpg", render::ImageWriter::EncodeJpg(4, 3, pixels));
    InApp("pages/faq.js", "rookCall('script ' + document.title);");
    InApp("pages/faq.html",
          "<html><head><title>FAQ</title><script src='faq.js'></script></head><body>"
          "<img src='faq.jpg' onload=\"rookCall('picture ' + this.naturalWidth + 'x' + this.naturalHeight)\">"
          "</body></html>");
    // The parameter picks the kind of app root, so both the plain folder and the Android package
    // go through the same expectations.
    auto view = MakeView(GetParam());
    view->SetUrl("pages/faq.html");
    EXPECT_EQ(view->Url, "pages/faq.html");
    view->OpenUrl(true, 0, 0, 0, 0);
    ExpectLogged("CallFromJS[script FAQ]");
    ExpectLogged("CallFromJS[picture 4x3]");
    const std::string target = "file://" + (doc / "pages" / "faq.html").string();
    ExpectLogged("CallOnLoaded[" + target + "]");
    for (const char* name : {"pages/faq.jpg", "pages/faq.js", "pages/faq.html"}) {
        EXPECT_TRUE(fs::exists(doc / name)) << name;
    }
    // Comparing the content shows that the copy is exact, beyond the mere existence of the file.
    EXPECT_EQ(Read(doc / "pages" / "faq.js"), "rookCall('script ' + document.title);");
}

INSTANTIATE_TEST_SUITE_P(Roots, InGameWebViewTest,
                         ::testing::Values(testing::RootKind::WindowsFolder, testing::RootKind::AndroidPackage),
                         testing::RootKindName);

// The picture is found and read before the missing page is noticed. As writing starts only after
// the page was read, not even the "pages" folder may appear. Nothing is loaded here, so the test
// runs without a browser.
TEST_F(InGameWebViewTest, AMissingPackagedPageIsAnErrorNamingItAndWritesNothing) {
    InApp("pages/gone.jpg", "not a picture, but there");
    auto view = MakeView();
    view->SetUrl("pages/gone.html");
    view->OpenUrl(true, 0, 0, 0, 0);
    ExpectLogged("CallOnError[packaged page not found: ");
    EXPECT_TRUE(Logged("pages/gone.html")) << AllLines();
    EXPECT_FALSE(fs::exists(doc / "pages")) << "something was written";
}

// A good address is stored first, so each refusal can be seen to leave it alone. It gains a
// trailing slash and a lower-case host on the way in.
TEST_F(InGameWebViewTest, TextsThatAreNoUrlLeaveUrlAsItWas) {
    auto view = MakeView();
    view->SetUrl("https://Example.com");
    EXPECT_EQ(view->Url, "https://example.com/");
    for (const char* bad : {"", "not a url", "http://", "../../etc/passwd.html", "/abs/page.html", "http://a b/"}) {
        // Without clearing, the error line of an earlier text would satisfy the check for the next
        // one.
        lines.clear();
        view->SetUrl(bad);
        EXPECT_EQ(view->Url, "https://example.com/") << bad;
        EXPECT_TRUE(Logged("InGameWebView.SetUrl: not a URL")) << bad;
    }
    // Set straight from a script, Url is still checked before anything is read or loaded.
    view->Url = "../outside.html";
    view->OpenUrl(true, 0, 0, 0, 0);
    ExpectLogged("CallOnError[cannot open \"../outside.html\"");
}

// Nothing listens on the chosen port, so the connection is refused at once. The failure must
// arrive as an error callback carrying the URL, with no loaded event beside it.
TEST_F(InGameWebViewTest, AnUnreachableUrlGivesTheErrorCallback) {
    if (!hasBrowser) GTEST_SKIP() << testing::kNoBrowser;
    auto view = MakeView();
    const std::string dead = "http://127.0.0.1:" + std::to_string(engine::WebRequestTestServer::ClosedPort()) + "/";
    view->SetUrl(dead);
    view->OpenUrl(true, 0, 0, 0, 0);
    ExpectLogged("CallOnError[net::ERR_CONNECTION_REFUSED: " + dead + "]");
    EXPECT_FALSE(Logged("CallOnLoaded[")) << AllLines();
}

// With the browser path pointing nowhere, loading has to fail through the error callback while
// navigation calls do no harm.
TEST_F(InGameWebViewTest, WithoutABrowserLoadsAreErrorsAndTheRunGoesOn) {
    webview::Browser::SetProgram((root / "no-such-browser").string());
    auto view = MakeView();
    view->SetUrl(server.Url("/page"));
    view->OpenUrl(true, 0, 0, 0, 0);
    ExpectLogged("CallOnError[no browser to load " + server.Url("/page") + "]");
    view->GoBack();
    view->Reload();
    view->OpenUrl(true, 0, 0, 0, 0);
    // The condition is never true, so frames run for the whole time limit and a repeated complaint
    // would have the chance to show up.
    RunFramesUntil([&] { return false; }, 0.3);
    int said = 0;
    // The colon matters: load errors say "no browser to load" and are not counted, so only the
    // general notice is, which must appear once despite two opens, a GoBack and a Reload.
    for (const auto& [type, line] : lines) said += line.find("no browser: ") != std::string::npos;
    EXPECT_EQ(said, 1) << AllLines();
}

// The view's scene object survives the kill, so OpenUrl does not build a new view; it is the load
// through the existing one that has to bring up another browser.
TEST_F(InGameWebViewTest, ABrowserKilledMidRunIsReplacedByTheNextOpen) {
    if (!hasBrowser) GTEST_SKIP() << testing::kNoBrowser;
    auto view = MakeView();
    view->SetUrl(server.Url("/page"));
    view->OpenUrl(true, 0, 0, 0, 0);
    ExpectLogged("CallFromJS[hi there]");
    // The process id doubles as the group id, so the negative value passed to kill below ends the
    // browser together with its child processes.
    const pid_t first = webview::Browser::Current()->pid();
    ::kill(-first, SIGKILL);
    // Opening before the loss has been noticed would test something else, so frames run until no
    // current browser is reported.
    ASSERT_TRUE(RunFramesUntil([] { return webview::Browser::Current() == nullptr; }));
    lines.clear();
    view->OpenUrl(true, 0, 0, 0, 0);
    ExpectLogged("CallFromJS[hi there]");
    ASSERT_TRUE(webview::Browser::Current());
    // TearDown looks for leftovers by this id and must now watch the new browser's group.
    pgid = webview::Browser::Current()->pid();
    EXPECT_NE(pgid, first);
    // The new browser is ours; nothing of the killed one's group is left.
    const auto left = testing::WaitUntilGone([&] { return testing::LeftoverBrowserProcesses(first, false); });
    EXPECT_TRUE(left.empty()) << testing::Describe(left);
}

// Destroying the object leaves webViewObject non-null but dead, the case HasView exists for;
// OpenUrl must then create a view before it sets margins on it.
TEST_F(InGameWebViewTest, OpenUrlMakesTheViewAgainWhenItsObjectIsGone) {
    if (!hasBrowser) GTEST_SKIP() << testing::kNoBrowser;
    auto view = MakeView();
    engine::Object::DestroyImmediate(view->webViewObject->gameObject());
    view->SetUrl(server.Url("/page"));
    view->OpenUrl(true, 0, 0, 0, 0);
    ASSERT_TRUE(engine::IsAlive(view->webViewObject));
    ExpectLogged("CallFromJS[hi there]");
    // The browser may have changed along with the view, so the id for TearDown is read again.
    pgid = webview::Browser::Current() ? webview::Browser::Current()->pid() : 0;
    // The view's object goes with its owner.
    auto object = view->webViewObject->gameObject();
    // The view's object was fetched beforehand because OnDestroy resets the pointer to it.
    // OnDestroy uses Destroy and not DestroyImmediate, so a frame is run before the object is
    // expected to be gone.
    engine::Object::DestroyImmediate(view->gameObject());
    engine::Engine::Frame();
    EXPECT_FALSE(engine::IsAlive(object));
    EXPECT_EQ(InGameWebView::Instance, nullptr);
}

class WebFaceWalk : public testing::LuaTest {};

// Each entry pairs a type name with a Lua expression that makes an instance, which the walk uses
// to compare the members scripts can reach with the reference.
TEST_F(WebFaceWalk, EveryMemberOfTheReferenceIsFoundWithItsKind) {
    // Without a browser the walk needs none: the view only says it has none.
    const std::string program = webview::Browser::program();
    webview::Browser::SetProgram((root / "no-such-browser").string());
    const auto problems = testing::WalkFamily(
        Env(), "web",
        {
            {"InGameWebView", "GameObject('walk web'):AddComponent('InGameWebView')"},
            {"WebViewObject", "GameObject('WebViewObject'):AddComponent('WebViewObject')"},
        });
    // Problems are added as non-fatal failures, so all of them are listed and the browser setting
    // below is still restored.
    for (const auto& p : problems) ADD_FAILURE() << p;
    webview::Browser::SetProgram(program);
}

}  // namespace
}  // namespace rook
