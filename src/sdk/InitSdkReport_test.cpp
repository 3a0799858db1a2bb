/*
 * Checks which body an event report gets and what happens to it on the way to the gate. The body
 * is first tested alone, then reports are posted to a local HTTP server whose address the fixture
 * writes into the gate configuration. The server's handler records the requests, and the tests run
 * frames until a request and its log line have both shown up. The last fixture has no server and
 * covers the reports that are dropped before sending.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <mutex>
#include <optional>

#include <nlohmann/json.hpp>

#include "app/LossTrack.h"
#include "lua/bind/LuaEnv.h"
#include "net/NetworkManager.h"
#include "platform/engine/device/SystemInfo.h"
#include "testing/WebRequestTestServer.h"
#include "sdk/InitSdk.h"
#include "testing/InitSdkTest.h"

namespace rook {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using engine::TestHttpRequest;
using engine::TestHttpResponse;
using engine::WebRequestTestServer;
using testing::RootKind;

// The expected id is empty for OpenApp with different keys and for the three listed SdkInit keys.
// The rows "success" and "openapp" show that both names are compared with their case, and
// "custom_loss" that the key "start" alone is not enough.
TEST(InitSdkReportBody, DeviceIdIsLeftOutOfStartUpEvents) {
    auto device = engine::SystemInfo::Device();
    device.uniqueIdentifier = "dev-123";
    engine::SystemInfo::SetDevice(device);
    const struct {
        const char* event;
        const char* key;
        const char* deviceId;
    } cases[] = {
        {"OpenApp", "start", ""},      {"OpenApp", "open_txt_end", ""}, {"SdkInit", "start", ""},
        {"SdkInit", "Success", ""},    {"SdkInit", "Fail", ""},         {"SdkInit", "other", "dev-123"},
        {"SdkInit", "success", "dev-123"}, {"openapp", "start", "dev-123"}, {"custom_loss", "start", "dev-123"},
    };
    for (const auto& c : cases) {
        const auto body = nlohmann::json::parse(InitSdk::EventReportBody(c.event, c.key, "v", "", "", ""));
        EXPECT_EQ(body.at("device_id"), c.deviceId) << c.event << "/" << c.key;
    }
}

// The facade against a real gate on loopback.
class InitSdkReport : public testing::InitSdkTest {
protected:
    // The server must run before its URL is put into configServer.json, and the stage must name
    // the entry that holds it, here Develop. Without the NetworkManager component TrackGameEvent
    // would log a warning and send nothing.
    void SetUp() override {
        InitSdkTest::SetUp();
        server.Handle("POST", "/auth/reportevent", [this](const TestHttpRequest& req, TestHttpResponse& res) {
            // The handler writes the list that AwaitRequests polls from the test's side, so both
            // take the lock.
            std::lock_guard<std::mutex> g(lock);
            seen.push_back(req);
            res.status = status;
        });
        server.Start();
        InApp("stage", "Develop");
        InApp("configServer.json", R"({"Develop": {"Gate": ")" + server.Url("") + R"("}})");
        UseRoot(RootKind::WindowsFolder);
        engine::GameObject::Create("Network")->AddComponent<NetworkManager>();
        auto device = engine::SystemInfo::Device();
        device.uniqueIdentifier = "dev-42";
        engine::SystemInfo::SetDevice(device);
        InitSdk::LocalVersion = "1.2.7";
        InitSdk::PkgVersion = "1.2.0";
    }
    // The server stops first, because its handler captures this fixture and writes to its members.
    void TearDown() override {
        server.Stop();
        InitSdkTest::TearDown();
    }
    // Waits for the request and for the log line of its callback. The request reaches the server
    // before the response has been handled, so its arrival alone would let a test look for the
    // line too early.
    bool AwaitRequests(std::size_t n) {
        return WebRequestTestServer::RunFramesUntil([&] {
            std::lock_guard<std::mutex> g(lock);
            return seen.size() >= n && Logged("Report Event: ");
        });
    }

    WebRequestTestServer server;
    std::mutex lock;
    std::vector<TestHttpRequest> seen;
    // The handler answers with this code; a test that wants a failing gate changes it before it
    // sends.
    int status = 200;
};

TEST_F(InitSdkReport, PostsTheMembersInOrderToTheGate) {
    InitSdk::TrackGameEvent("check_update_fail", "timeout", "3", "p-1", "s-2", "Android");
    ASSERT_TRUE(AwaitRequests(1));
    EXPECT_EQ(seen[0].path, "/auth/reportevent");
    EXPECT_EQ(seen[0].Header("Content-Type"), "application/json;charset=utf-8");
    // Compared as text and not parsed, so a changed order of the members fails the test too.
    EXPECT_EQ(seen[0].body,
              R"({"device_id":"dev-42","app_version":"1.2.7","pkg_version":"1.2.0","player_id":"p-1",)"
              R"("server_id":"s-2","event":"check_update_fail","key":"timeout","value":"3","device_os":"Android"})");
    EXPECT_TRUE(Logged("Report Event: check_update_fail ,deviceOS: Android"));
}

TEST_F(InitSdkReport, FailedReportIsLoggedAndTrackedOnce) {
    InstallLayer("ChinaQA");  // waits for "onInit", which the Develop stage never sends
    AddFacade();              // installs the network manager's failure tracking
    status = 500;
    InitSdk::TrackGameEvent("OpenApp", "start", "1700000000_42", "", "", "");
    ASSERT_TRUE(AwaitRequests(1));
    // The fixture's device has the id "dev-42", yet an OpenApp report must leave it empty.
    EXPECT_EQ(nlohmann::json::parse(seen[0].body).at("device_id"), "");
    EXPECT_TRUE(Logged("Report Event: OpenApp ,deviceOS: "));
    EXPECT_THAT(JavaCalls(), Contains(Call(R"(track("CheckUpdatePostFail", "", ""))")));
    // A second attempt would need some frames to arrive, so they are run before the count is
    // checked.
    Frames(5);
    std::lock_guard<std::mutex> g(lock);
    EXPECT_EQ(seen.size(), 1u);  // no retry
}

// The script adds two marks, one of them with the number 99, and one event. Just the event may
// become a request, so the single body seen must be that of "connect_gate".
TEST_F(InitSdkReport, FunnelEventsFromScriptsBecomeReports) {
    lua::LuaEnv env;
    env.DoString(R"(
        LossTrack.Add(LossReason.launchgame, "1")
        LossTrack.Add(99, "outside the enumeration")
        LossTrack.AddEvent("connect_gate", "gate.example.com", "")
    )",
                 "funnel");
    ASSERT_TRUE(AwaitRequests(1));
    Frames(5);
    ASSERT_EQ(seen.size(), 1u);  // marks send nothing
    const auto body = nlohmann::json::parse(seen[0].body);
    EXPECT_EQ(body.at("event"), "connect_gate");
    EXPECT_EQ(body.at("key"), "gate.example.com");
    EXPECT_EQ(body.at("value"), "");
    // The script call gives an event, a key and a value; the remaining texts are expected to be
    // present and empty.
    EXPECT_EQ(body.at("player_id"), "");
    EXPECT_EQ(body.at("server_id"), "");
    EXPECT_EQ(body.at("device_os"), "");
}

class InitSdkReportWithoutGate : public testing::InitSdkTest {};

// Covers two ways to have no gate: no configuration at all, and a configuration that has an entry
// for Develop while the stage is ChinaQA. The manager is created first, so the gate is what each
// report lacks.
TEST_F(InitSdkReportWithoutGate, ReportsThatCannotBeSentAreLogged) {
    engine::GameObject::Create("Network")->AddComponent<NetworkManager>();
    InitSdk::TrackGameEvent("OpenApp", "start", "x", "", "", "");  // no configServer.json at all
    EXPECT_TRUE(Logged("event OpenApp not reported"));
    InApp("stage", "ChinaQA");
    InApp("configServer.json", R"({"Develop": {"Gate": "http://127.0.0.1:1"}})");
    UseRoot(RootKind::WindowsFolder);
    InitSdk::TrackGameEvent("SdkInit", "start", "x", "", "", "");
    EXPECT_TRUE(Logged("event SdkInit not reported: the stage ChinaQA has no gate"));
}

}  // namespace
}  // namespace rook
