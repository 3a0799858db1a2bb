// Images downloaded for the UI, against a real HTTP server on loopback.

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "app/Main.h"
#include "lua/bind/LuaEnv.h"
#include "platform/engine/assets/Texture2D.h"
#include "platform/ui/NTexture.h"
#include "testing/BundleContentTest.h"
#include "testing/WebRequestTestServer.h"

namespace rook {
namespace {

using engine::TestHttpRequest;
using engine::TestHttpResponse;
using engine::WebRequestTestServer;

// The downloaded images are kept for the whole run, so every test asks under keys of its own.
class DownloadImageTest : public testing::BundleContentTest {
protected:
    void SetUp() override {
        BundleContentTest::SetUp();
        key = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    }
    void TearDown() override {
        Main::RoutineHost().StopAllCoroutines();
        server.Stop();
        BundleContentTest::TearDown();
    }
    void Serve(const std::string& path, TestHttpResponse answer) {
        server.Handle("GET", path, [answer](const TestHttpRequest&, TestHttpResponse& out) { out = answer; });
    }
    static TestHttpResponse Png(int width, int height) {
        TestHttpResponse r;
        r.headers = {{"Content-Type", "image/png"}};
        r.body = engine::SolidPng(width, height);
        return r;
    }
    // Runs the download to its end.
    void Download(const std::string& userId, const std::string& url) {
        auto routine = Main::RoutineHost().StartCoroutine(res.DownloadImage(userId, url));
        ASSERT_TRUE(WebRequestTestServer::RunFramesUntil([&] { return !routine.running(); })) << url;
    }
    int Width(const std::string& userId) {
        auto image = res.GetImage(userId);
        return image ? image->width() : -1;
    }

    WebRequestTestServer server;
    std::string key;
};

TEST_F(DownloadImageTest, AnImageIsKeptUnderItsKeyAndNotFetchedAgain) {
    Serve("/avatar.png", Png(3, 5));
    server.Start();
    EXPECT_EQ(res.GetImage(key), nullptr);
    Download(key, server.Url("/avatar.png"));
    auto image = res.GetImage(key);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), 3);  // the decoder gives the first 1200 x 1200 the image's size
    EXPECT_EQ(image->height(), 5);
    EXPECT_EQ(ResMgr::urlTextureList().at(key), image);

    Download(key, server.Url("/avatar.png"));
    EXPECT_EQ(server.served(), 1);
    EXPECT_EQ(res.GetImage(key), image);
}

// Whatever goes wrong, nothing is stored: the key answers null and one error line says why.
// The same key then downloads a good image, so a failure does not block the picture for good.
TEST_F(DownloadImageTest, BadAnswersStoreNothingAndSayWhy) {
    std::string damaged = engine::SolidPng(8, 8);
    damaged.resize(45);  // the header is whole, the pixels are cut short
    TestHttpResponse notFound = Png(2, 2);
    notFound.status = 404;
    TestHttpResponse text;
    text.body = "<html>no such user</html>";
    TestHttpResponse empty;
    TestHttpResponse huge;
    huge.body.assign(ResMgr::kMaxImageBytes + 1, 'x');
    TestHttpResponse damagedImage;
    damagedImage.body = damaged;
    struct Case {
        const char* path;
        TestHttpResponse answer;
        const char* why;
    } cases[] = {
        {"/missing.png", notFound, "404"},
        {"/page.png", text, "the answer is no PNG, JPEG or TGA image"},
        {"/empty.png", empty, "the answer is empty"},
        {"/huge.png", huge, "Response body larger than"},
        {"/wide.png", Png(ResMgr::kMaxImageSide + 1, 1), "more than 4096 pixels a side"},
        {"/damaged.png", damagedImage, "the image is damaged"},
    };
    for (const Case& c : cases) Serve(c.path, c.answer);
    Serve("/good.png", Png(4, 4));
    server.Start();
    for (const Case& c : cases) {
        const std::string userId = key + c.path;
        lines.clear();
        Download(userId, server.Url(c.path));
        EXPECT_EQ(res.GetImage(userId), nullptr) << c.path;
        EXPECT_TRUE(Logged("DownloadImage: " + server.Url(c.path))) << c.path << "\n" << AllLines();
        EXPECT_TRUE(Logged(c.why)) << c.path << "\n" << AllLines();
        Download(userId, server.Url("/good.png"));
        EXPECT_EQ(Width(userId), 4) << c.path;
    }
}

// Requests that never reach an image server: nobody listening, a protocol other than http
// and https (no local files through a URL), no URL at all.
TEST_F(DownloadImageTest, UrlsThatReachNoServerStoreNothing) {
    const std::string urls[] = {
        "http://127.0.0.1:" + std::to_string(WebRequestTestServer::ClosedPort()) + "/a.png",
        "file:///etc/hostname",
        "",
    };
    for (const std::string& url : urls) {
        lines.clear();
        const std::string userId = key + url;
        Download(userId, url);
        EXPECT_EQ(res.GetImage(userId), nullptr) << url;
        EXPECT_TRUE(Logged("DownloadImage: " + url + " failed for " + userId)) << url << "\n" << AllLines();
    }
}

// Two downloads of one key: the one that finishes first keeps its image.
TEST_F(DownloadImageTest, TheFirstImageToArriveStays) {
    std::atomic<bool> letSlowGo{false};
    TestHttpResponse slow = Png(7, 7);
    slow.holdAt = 10;
    slow.release = [&] { return letSlowGo.load(); };
    Serve("/slow.png", slow);
    Serve("/fast.png", Png(2, 2));
    server.Start();
    auto first = Main::RoutineHost().StartCoroutine(res.DownloadImage(key, server.Url("/slow.png")));
    Download(key, server.Url("/fast.png"));
    EXPECT_EQ(Width(key), 2);
    letSlowGo = true;
    ASSERT_TRUE(WebRequestTestServer::RunFramesUntil([&] { return !first.running(); }));
    EXPECT_EQ(Width(key), 2);
}

TEST_F(DownloadImageTest, ScriptsStartTheDownloadAndReadTheTexture) {
    Serve("/avatar.png", Png(6, 3));
    server.Start();
    lua::LuaEnv env;
    env.SetGlobal("key", key);
    env.SetGlobal("url", server.Url("/avatar.png"));
    env.DoString("ResMgr.Instance:DownloadImage(key, url)");
    EXPECT_TRUE(env.DoString("return ResMgr.Instance:GetImage(key) == nil")[0].As<bool>());
    ASSERT_TRUE(WebRequestTestServer::RunFramesUntil([&] { return res.GetImage(key) != nullptr; }));
    EXPECT_EQ(env.DoString("return ResMgr.Instance:GetImage(key).width")[0].As<int>(), 6);
    EXPECT_TRUE(env.DoString("return ResMgr.urlTextureList[key] == ResMgr.Instance:GetImage(key)")[0].As<bool>());
}

}  // namespace
}  // namespace rook
