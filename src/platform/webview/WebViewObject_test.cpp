// The web view on a real headless browser against a real loopback HTTP server.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/device/Screen.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Renderer.h"
#include "platform/webview/Browser.h"
#include "platform/webview/DevToolsFramer.h"
#include "platform/webview/WebViewObject.h"
#include "testing/BrowserTest.h"
#include "testing/EngineTest.h"
#include "testing/WebRequestTestServer.h"

namespace rook::webview {
namespace {

using engine::TestHttpRequest;
using engine::TestHttpResponse;
using testing::RunFramesUntil;

// Feeds three reads to a framer with a cap of 8 bytes. The first holds only the start of a message
// and so gives nothing back; the second ends that message, carries another whole one and leaves
// the start of a third, which then outgrows the cap.
TEST(DevToolsFramer, CutsMessagesAtNulAcrossReadsAndDropsOversizedOnesWhole) {
    DevToolsFramer framer(8);
    EXPECT_TRUE(framer.Feed("{\"a\"").empty());
    // The length is spelled out because the text holds NULs; a view built from the bare literal
    // would end at the first one. These 10 bytes complete {"a":1}, 7 bytes and so under the cap,
    // bring {} whole and leave the three bytes {"b waiting.
    EXPECT_EQ(framer.Feed(std::string_view(":1}\0{}\0{\"b", 10)), (std::vector<std::string>{"{\"a\":1}", "{}"}));
    // Past the cap the message is skipped up to its NUL; the next one is whole again.
    EXPECT_EQ(framer.Feed(std::string("\":22222222}\0[]\0", 15)), (std::vector<std::string>{"[]"}));
    // The three waiting bytes and the eleven before the next NUL make a message of 14 bytes. It
    // counts as one drop although it came in two reads.
    EXPECT_EQ(framer.dropped(), 1u);
}

TEST(WebViewObjectUrls, HookedUrlsAreThoseOfSchemesTheBrowserDoesNotLoad) {
    const struct {
        const char* url;
        bool hooked;
    } cases[] = {
        {"rook://close", true},       {"ROOK:bye", true},         {"mailto:a@b.c", true},
        {"weixin://pay?x=1", true},   {"http://a/", false},       {"HTTPS://a/", false},
        {"file:///x.html", false},    {"data:text/html,x", false}, {"about:blank", false},
        {"javascript:void(0)", false}, {"chrome-error://chromewebdata/", false},
        {"no scheme here", false},    {"", false},                {"1abc:x", false},
    };
    for (const auto& c : cases) EXPECT_EQ(WebViewObject::IsHookedUrl(c.url), c.hooked) << c.url;
}

// Runs each test against its own HTTP server and records what a view tells its owner as
// "kind:text" strings in one list, so order and counts can be checked by searching it. The
// callbacks hold a pointer to the fixture, and TearDown takes the engine down while the fixture
// still exists.
class WebViewTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Saved before the skip below, because gtest calls TearDown after a skipped SetUp too, and
        // TearDown puts this program back.
        program = Browser::program();
        if (Browser::FindProgram().empty()) GTEST_SKIP() << testing::kNoBrowser;
        // The sizes and pixel positions expected in the margin and screenshot tests are worked out
        // from this 800x600 screen.
        engine::Screen::SetResolution(800, 600);
        // The handler keeps its own copy of the body, since the server calls it long after this
        // function has returned.
        auto page = [](std::string body) {
            return [body](const TestHttpRequest&, TestHttpResponse& r) {
                r.headers.push_back({"Content-Type", "text/html; charset=utf-8"});
                r.body = "<!doctype html><html><body>" + body + "</body></html>";
            };
        };
        // The script runs while the page is being parsed, so its message does not depend on the
        // load event.
        server.Handle("GET", "/a", page("<p>a</p><script>rookCall('hello from a')</script>"));
        server.Handle("GET", "/b", page("<p>b</p>"));
        server.Handle("GET", "/red", page("<style>html, body { margin: 0; background: #ff0000; }</style>"));
        server.Handle("GET", "/hook", page("<a id=h href='rook://close?x=1'>close</a>"));
        // The page reports its inner size on load and at every resize, which lets a test tell a
        // reload laid out at the new size from a live resize.
        server.Handle("GET", "/size",
                      page("<script>const say = () => rookCall(innerWidth + 'x' + innerHeight);"
                           "addEventListener('load', say); addEventListener('resize', say)</script>"));
        server.Start();
    }

    void TearDown() override {
        // The group and the profile folder are noted before the engine goes down; afterwards there
        // is no current browser left to ask.
        const pid_t group = pgid;
        std::string profile;
        if (auto b = Browser::Current()) profile = b->userDataDir();
        EngineTest::TearDown();  // the engine's Shutdown stops the browser
        server.Stop();
        // A test may have pointed the browser at another program; without this the next test would
        // start that one.
        Browser::SetProgram(program);
        const auto left = testing::WaitUntilGone([&] { return testing::LeftoverBrowserProcesses(group); });
        EXPECT_TRUE(left.empty()) << testing::Describe(left);
        if (!profile.empty()) {
            EXPECT_FALSE(std::filesystem::exists(profile)) << profile;
            // A second look, by profile path instead of process group, for processes the first
            // search did not list.
            const auto helpers = testing::WaitUntilGone([&] { return testing::ProcessesMentioning(profile); });
            EXPECT_TRUE(helpers.empty()) << testing::Describe(helpers);
        }
    }

    // Init is called here with all five callbacks set, so a test can ask for a page straight away
    // and miss nothing. Each view made in a test writes to the same event list.
    std::shared_ptr<WebViewObject> MakeView() {
        auto view = engine::GameObject::Create("WebViewObject")->AddComponent<WebViewObject>();
        WebViewCallbacks c;
        c.message = [this](const std::string& t) { events.push_back("message:" + t); };
        c.error = [this](const std::string& t) { events.push_back("error:" + t); };
        c.started = [this](const std::string& t) { events.push_back("started:" + t); };
        c.loaded = [this](const std::string& t) { events.push_back("loaded:" + t); };
        c.hooked = [this](const std::string& t) { events.push_back("hooked:" + t); };
        view->Init(std::move(c));
        // Init has already tried to start the browser, so its pid is known now. It doubles as the
        // process group TearDown searches; a test that gets its browser any other way has to set
        // pgid itself.
        if (auto b = Browser::Current()) pgid = b->pid();
        return view;
    }

    bool Saw(const std::string& event) const { return std::find(events.begin(), events.end(), event) != events.end(); }
    bool SawPrefix(const std::string& prefix) const {
        // rfind with position 0 tries a match only at the start of the string, so a prefix further
        // inside an event does not count.
        return std::any_of(events.begin(), events.end(), [&](const std::string& e) { return e.rfind(prefix, 0) == 0; });
    }
    // Waits for `event`.
    void Expect(const std::string& event) {
        // Searches everything recorded since the last clear, so an event that came earlier
        // satisfies it at once. A test that waits for the same text twice must clear the list in
        // between. A miss is not fatal: the test goes on after it.
        EXPECT_TRUE(RunFramesUntil([&] { return Saw(event); })) << "no " << event << "; saw:\n" << Events();
    }
    // What came from the view so far, and what it said in the log (why a page did not come).
    std::string Events() const {
        std::string out;
        for (const auto& e : events) out += "  " + e + "\n";
        for (auto type : {engine::LogType::Error, engine::LogType::Warning}) {
            for (const auto& line : Logged(type)) out += "  log: " + line + "\n";
        }
        return out;
    }

    engine::WebRequestTestServer server;
    std::vector<std::string> events;
    // Process group TearDown expects to find empty; it has to follow the browser when a test
    // replaces it.
    pid_t pgid = 0;
    // The browser program configured before the test, put back afterwards.
    std::string program;
};

TEST_F(WebViewTest, StartedThenLoadedThenThePagesMessageAndTheBrowsersOwnUserAgent) {
    auto view = MakeView();
    const std::string url = server.Url("/a");
    view->LoadURL(url);
    Expect("loaded:" + url);
    // Only the arrival of the message is checked, not its place among the other events.
    Expect("message:hello from a");
    const auto started = std::find(events.begin(), events.end(), "started:" + url);
    const auto loaded = std::find(events.begin(), events.end(), "loaded:" + url);
    // Fatal, because the order check below would mean nothing with a start that was never
    // recorded.
    ASSERT_NE(started, events.end()) << Events();
    EXPECT_LT(started, loaded) << Events();
    EXPECT_EQ(std::count(events.begin(), events.end(), "loaded:" + url), 1) << Events();
    EXPECT_EQ(view->url(), url);

    view->EvaluateJS("rookCall(navigator.userAgent)");
    // The browser's user agent is empty until it is known, so frames are run until it is there.
    // The page's own answer may come first; Expect finds it in the list all the same.
    ASSERT_TRUE(RunFramesUntil([&] { return !Browser::Current()->userAgent().empty(); }));
    const std::string agent = Browser::Current()->userAgent();
    EXPECT_NE(agent.find("Chrome/"), std::string::npos) << agent;
    Expect("message:" + agent);
}

TEST_F(WebViewTest, BackForwardAndReloadWalkTheHistory) {
    auto view = MakeView();
    const std::string a = server.Url("/a"), b = server.Url("/b");
    view->LoadURL(a);
    Expect("loaded:" + a);
    view->LoadURL(b);
    Expect("loaded:" + b);
    // The list already holds "loaded:" for the first page from its first visit; left in, it would
    // satisfy the next wait before the step back had happened.
    events.clear();
    view->GoBack();
    Expect("loaded:" + a);
    EXPECT_TRUE(Saw("started:" + a)) << Events();
    // The blank page the view began on is not a step back.
    events.clear();
    view->GoBack();
    // Nothing can be waited for when nothing should happen, so half a second of frames gives an
    // unwanted navigation time to show itself.
    testing::RunFramesFor(0.5);
    EXPECT_FALSE(SawPrefix("started:")) << Events();
    EXPECT_EQ(view->url(), a);
    view->GoForward();
    Expect("loaded:" + b);
    events.clear();
    view->Reload();
    Expect("loaded:" + b);
    EXPECT_TRUE(Saw("started:" + b)) << Events();
}

TEST_F(WebViewTest, AnUnreachablePageIsAnErrorOnceAndNeverLoaded) {
    auto view = MakeView();
    // Nothing listens on this port, so the connection is refused at once and the test need not
    // wait for a timeout.
    const std::string dead = "http://127.0.0.1:" + std::to_string(engine::WebRequestTestServer::ClosedPort()) + "/x";
    view->LoadURL(dead);
    ASSERT_TRUE(RunFramesUntil([&] { return SawPrefix("error:"); })) << Events();
    // The first error ends the wait above. These extra frames let a second report, or a "loaded"
    // for the error page the browser puts up, arrive before the counts are taken.
    testing::RunFramesFor(0.5);
    EXPECT_TRUE(Saw("error:net::ERR_CONNECTION_REFUSED: " + dead)) << Events();
    EXPECT_EQ(std::count_if(events.begin(), events.end(), [](const std::string& e) { return e.rfind("error:", 0) == 0; }), 1)
        << Events();
    EXPECT_FALSE(SawPrefix("loaded:")) << Events();

    // A link the page follows to nowhere fails the same way.
    view->LoadURL(server.Url("/b"));
    Expect("loaded:" + server.Url("/b"));
    events.clear();
    // The page's own script starts this navigation, so there is no LoadURL call whose answer could
    // carry the failure.
    view->EvaluateJS("location.href = '" + dead + "'");
    ASSERT_TRUE(RunFramesUntil([&] { return SawPrefix("error:"); })) << Events();
    EXPECT_FALSE(SawPrefix("loaded:")) << Events();
}

TEST_F(WebViewTest, AHookedUrlIsHandedOverAndThePageStays) {
    auto view = MakeView();
    const std::string url = server.Url("/hook");
    view->LoadURL(url);
    Expect("loaded:" + url);
    events.clear();
    // Follows the link from inside the page, as a user's tap would, instead of passing the URL to
    // LoadURL.
    view->EvaluateJS("document.getElementById('h').click()");
    Expect("hooked:rook://close?x=1");
    // The hand-over has been seen by now; the extra frames would bring to light a navigation
    // started alongside it.
    testing::RunFramesFor(0.3);
    EXPECT_FALSE(SawPrefix("started:")) << Events();
    EXPECT_EQ(view->url(), url);
}

TEST_F(WebViewTest, MarginsLeaveTheRestOfTheScreenToThePage) {
    auto view = MakeView();
    const std::string url = server.Url("/size");
    // Set before the load, so the very first layout must already use them: 800 - 100 - 20 = 680
    // wide and 600 - 50 - 30 = 520 high.
    view->SetMargins(100, 50, 20, 30);
    view->LoadURL(url);
    Expect("message:680x520");
    // Past the screen or below zero a margin is cut to what there is.
    view->SetMargins(-5, 0, 0, 10000);
    EXPECT_EQ(view->marginLeft(), 0);
    // The bottom margin of 10000 is cut to the screen's height of 600, and the -5 on the left to
    // 0.
    EXPECT_EQ(view->marginBottom(), 600);
    // New margins on a live page: the page hears its new size as a resize, and a reload after
    // it is laid out at it and stays at it. A shown view's picture is taken again and again,
    // so new margins meet a picture on its way (and one is on its way right after each load).
    view->SetVisibility(true);
    // Each row gives the margins and the page size they leave, such as 800 - 10 - 30 = 760. The
    // third leaves a page one pixel high, and the last returns to the size the page first had.
    const struct {
        int left, top, right, bottom;
        int width, height;
    } cases[] = {
        {0, 100, 0, 0, 800, 500},
        {10, 0, 30, 0, 760, 600},
        {0, 0, 0, 599, 800, 1},
        {100, 50, 20, 30, 680, 520},
    };
    for (const auto& c : cases) {
        const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
        SCOPED_TRACE(size);
        // Without this the last row would pass on the 680x520 message from the first load.
        events.clear();
        view->SetMargins(c.left, c.top, c.right, c.bottom);
        Expect("message:" + size);
        // Drops the size heard as a resize, so the one looked for after the reload can only come
        // from the reloaded page.
        events.clear();
        view->Reload();
        Expect("loaded:" + url);
        // Looks without waiting: the page sends its size from its own load listener, so the
        // message has to be in the list by the time "loaded" is.
        EXPECT_TRUE(Saw("message:" + size)) << Events();
        // The picture taken after the load is in once it has the page's size; a picture of the
        // old size put back afterwards would show in the page's own answer.
        EXPECT_TRUE(RunFramesUntil([&] {
            return view->picture().width == c.width && view->picture().height == c.height;
        })) << view->picture().width << "x" << view->picture().height;
        // The word "now" sets this answer apart from the bare size messages already in the list,
        // so Expect has to wait for a fresh measurement.
        view->EvaluateJS("rookCall('now ' + innerWidth + 'x' + innerHeight)");
        Expect("message:now " + size);
    }
}

TEST_F(WebViewTest, AShownViewIsInTheScreenshotAtItsMargins) {
    auto view = MakeView();
    view->SetMargins(100, 50, 20, 30);
    view->SetVisibility(true);
    view->LoadURL(server.Url("/red"));
    Expect("loaded:" + server.Url("/red"));
    // The first picture may be taken before the page's first paint; a shown view's picture
    // follows the page.
    auto centreIsRed = [&] {
        // Before the first picture the width is 0 and there are no pixels to index, hence the test
        // on the width first. At 680x520 the centre is row 260, column 340, index 260 * 680 + 340
        // = 177140.
        const auto& p = view->picture();
        return p.width > 0 && p.pixels[static_cast<size_t>(p.height / 2) * p.width + p.width / 2] ==
                                  engine::Color32{255, 0, 0, 255};
    };
    ASSERT_TRUE(RunFramesUntil(centreIsRed));
    EXPECT_EQ(view->picture().width, 680);
    EXPECT_EQ(view->picture().height, 520);
    // Takes positions counted from the top of the screen, while the texture's rows count from the
    // bottom: on 600 rows, top 50 is row 600 - 1 - 50 = 549.
    auto pixelAt = [](const render::RenderTexture& shot, int x, int top) {
        return shot.Texel(x, shot.height() - 1 - top).To32();
    };
    // Taken only once the view's picture is red, since the screenshot shows the last picture and
    // not the live page.
    auto shot = render::Renderer::CaptureScreen();
    const engine::Color32 red{255, 0, 0, 255};
    // The page covers columns 100 to 779 and rows 50 to 569. These two are its opposite corners,
    // and the four checks after them each lie one pixel past a different edge.
    EXPECT_EQ(pixelAt(*shot, 100, 50), red);
    EXPECT_EQ(pixelAt(*shot, 779, 569), red);
    EXPECT_NE(pixelAt(*shot, 99, 50), red);   // the margins show the game
    EXPECT_NE(pixelAt(*shot, 100, 49), red);
    EXPECT_NE(pixelAt(*shot, 780, 300), red);
    EXPECT_NE(pixelAt(*shot, 300, 570), red);
    // A hidden view is not on the screen.
    view->SetVisibility(false);
    EXPECT_NE(pixelAt(*render::Renderer::CaptureScreen(), 300, 300), red);
}

TEST_F(WebViewTest, TextZoomScalesThePagesTextAndHoldsAcrossLoads) {
    auto view = MakeView();
    const std::string probe = "rookCall(getComputedStyle(document.body).fontSize)";
    view->LoadURL(server.Url("/b"));
    Expect("loaded:" + server.Url("/b"));
    view->EvaluateJS(probe);
    Expect("message:16px");
    view->SetTextZoom(150);
    // Sent right after the zoom without waiting, so the zoom has to reach the page before the
    // script does. 150 percent of the 16px measured above is 24px.
    view->EvaluateJS(probe);
    Expect("message:24px");
    // Makes the later waits need new answers: both 24px and 16px are already in the list by now.
    events.clear();
    view->Reload();
    Expect("loaded:" + server.Url("/b"));
    view->EvaluateJS(probe);
    Expect("message:24px");
    // Going back to 100 has to reach the page as well; skipping it as the default would leave the
    // text at 24px.
    view->SetTextZoom(100);
    view->EvaluateJS(probe);
    Expect("message:16px");
    EXPECT_EQ(view->GetTextZoom(), 100);
}

TEST_F(WebViewTest, ABrowserKilledMidRunIsReplacedByTheNextLoad) {
    auto view = MakeView();
    view->LoadURL(server.Url("/a"));
    Expect("loaded:" + server.Url("/a"));
    const pid_t first = Browser::Current()->pid();
    // A negative pid signals the whole process group, so the browser's helpers in that group die
    // with it and it gets no chance to shut down in order.
    ASSERT_EQ(::kill(-first, SIGKILL), 0);
    // The loss is noticed while frames run, so the current browser does not become null the moment
    // the signal is sent.
    ASSERT_TRUE(RunFramesUntil([] { return Browser::Current() == nullptr; })) << "the dead browser was not noticed";
    // The old group is checked here because TearDown will look only at the new one.
    const auto left = testing::WaitUntilGone([&] { return testing::LeftoverBrowserProcesses(first); });
    EXPECT_TRUE(left.empty()) << testing::Describe(left);
    EXPECT_EQ(CountLogged(engine::LogType::Warning, "the browser exited"), 1);

    events.clear();
    // The same view is used again without another Init; the load alone must bring up a new browser
    // and page.
    view->LoadURL(server.Url("/b"));
    Expect("loaded:" + server.Url("/b"));
    ASSERT_NE(Browser::Current(), nullptr);
    EXPECT_NE(Browser::Current()->pid(), first);
    pgid = Browser::Current()->pid();
}

// Covers a program that cannot be run and one that runs but ends at once. Each load must report
// its own error to the view, while the log tells the cause a single time.
TEST_F(WebViewTest, WithoutABrowserEveryLoadIsAnErrorAndItIsSaidOnce) {
    const struct {
        const char* program;
        const char* said;
    } cases[] = {
        {"/nonexistent/chromium", "is not installed or not runnable"},
        {"/bin/true", "exited before it answered"},  // runs, but is no browser
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        Browser::SetProgram(c.program);
        events.clear();
        auto view = MakeView();
        view->LoadURL("http://example.invalid/one");
        ASSERT_TRUE(RunFramesUntil([&] { return SawPrefix("error:"); })) << Events();
        view->LoadURL("http://example.invalid/two");
        // Neither call has a page to act on; they must get through quietly and add no second log
        // line to the one counted below.
        view->GoBack();
        view->EvaluateJS("1");
        ASSERT_TRUE(RunFramesUntil([&] { return Saw("error:no browser to load http://example.invalid/two"); }))
            << Events();
        // Each row looks for its own wording, so the line logged for the first program does not
        // count towards the second.
        EXPECT_EQ(CountLogged(engine::LogType::Error, c.said), 1);
        EXPECT_EQ(Browser::Current(), nullptr);
        // Both rounds write to one event list, so the first view must be gone before the second
        // round begins.
        engine::Object::DestroyImmediate(view->gameObject());
    }
}

// The run that ARunThatIsKilledTakesItsBrowserWithIt kills: this test program again, started
// with ROOK_WEBVIEW_KILLED_RUN naming a file, starts a browser, writes its profile folder into
// the file and waits to be killed. Run otherwise it does nothing.
TEST(WebViewKilledRun, StartsABrowserAndWaits) {
    // Set only by the test that starts this one as a child; in an ordinary run the variable is
    // missing and the test skips.
    const char* report = std::getenv("ROOK_WEBVIEW_KILLED_RUN");
    if (!report) GTEST_SKIP() << "the other half of WebViewTest.ARunThatIsKilledTakesItsBrowserWithIt";
    auto browser = Browser::Instance();
    ASSERT_TRUE(browser);
    {
        // Written under another name and renamed once the stream is closed. The parent waits for
        // the final name to exist, so it can never read a half-written path.
        std::ofstream out(std::string(report) + ".part");
        out << browser->userDataDir();
    }
    std::filesystem::rename(std::string(report) + ".part", report);
    // Never returns, so no teardown runs here: the process ends only when the parent kills it.
    for (;;) ::pause();
}

// Runs this test program again as a child, kills it with a signal it cannot catch and checks that
// its browser goes too. The report file tells the parent which profile folder to look for.
TEST_F(WebViewTest, ARunThatIsKilledTakesItsBrowserWithIt) {
    const std::string report =
        (std::filesystem::temp_directory_path() / ("rook-webview-run-" + std::to_string(::getpid()))).string();
    // A file left by an earlier process with the same pid would be taken for the child's report.
    std::filesystem::remove(report);
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=WebViewKilledRun.StartsABrowserAndWaits";
    std::string env = "ROOK_WEBVIEW_KILLED_RUN=" + report;
    char* argv[] = {self.data(), filter.data(), nullptr};
    // Arguments and environment are put together before the fork. In a process with several
    // threads the child may call only async-signal-safe functions until it execs, and building
    // strings or vectors is not among them.
    std::vector<char*> envp;
    for (char** e = environ; *e; ++e) envp.push_back(*e);
    envp.push_back(env.data());
    envp.push_back(nullptr);
    const pid_t run = ::fork();
    if (run == 0) {
        ::execve(argv[0], argv, envp.data());
        ::_exit(127);
    }
    ASSERT_GT(run, 0);
    const bool reported = RunFramesUntil([&] { return std::filesystem::exists(report); });
    std::string profile;
    if (reported) {
        std::ifstream in(report);
        std::getline(in, profile);
    }
    std::filesystem::remove(report);
    // Wait for the browser itself to be up before the run is killed.
    const bool up = !profile.empty() && RunFramesUntil([&] { return !testing::ProcessesMentioning(profile).empty(); });
    ::kill(run, SIGKILL);
    ::waitpid(run, nullptr, 0);
    // Checked only after the child has been killed and reaped, so a failure here does not leave it
    // running.
    ASSERT_TRUE(up) << "the killed run did not start a browser";
    EXPECT_TRUE(RunFramesUntil([&] { return testing::ProcessesMentioning(profile).empty(); }))
        << testing::Describe(testing::ProcessesMentioning(profile));
    // The next run's browser removes what the killed one left. (Another test process that
    // starts a browser meanwhile may have removed it already: the cleanup is machine-wide.)
    auto next = Browser::Instance();
    ASSERT_TRUE(next);
    // This browser was not started through MakeView, so TearDown has to be told its group.
    pgid = next->pid();
    EXPECT_FALSE(std::filesystem::exists(profile)) << profile;
}

TEST_F(WebViewTest, DestroyingTheViewClosesItsPageAndShutdownStopsTheBrowser) {
    auto view = MakeView();
    view->LoadURL(server.Url("/b"));
    Expect("loaded:" + server.Url("/b"));
    engine::Object::DestroyImmediate(view->gameObject());
    // Cleared after the destruction: what came before does not matter, but a single event from
    // here on is a failure.
    events.clear();
    // Nothing more comes from a destroyed view, and the browser stays for the next one.
    testing::RunFramesFor(0.2);
    EXPECT_TRUE(events.empty()) << Events();
    ASSERT_NE(Browser::Current(), nullptr);
    // The same pid as MakeView noted shows that the browser kept running and was not stopped and
    // started again. That it stops in the end is checked by TearDown.
    EXPECT_EQ(Browser::Current()->pid(), pgid);
}

}  // namespace
}  // namespace rook::webview
