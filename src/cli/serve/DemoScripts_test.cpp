// The demo game's scripts, packed as the shell installs them, against the demo game server:
// the steps "Init" logs for `rook demo`.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <cstdio>
#include <thread>

#include "testing/PackedGameTest.h"
#include "cli/serve/DemoSchema.h"
#include "cli/serve/GameServer.h"
#include "lua/LuaModule.h"
#include "net/SocketClient.h"
#include "platform/engine/device/Console.h"
#include "platform/engine/time/Engine.h"
#include "testing/WebRequestTestServer.h"

namespace rook::serve {
namespace {

class DemoScripts : public pack::PackedGameTest {
protected:
    void SetUp() override {
        PackedGameTest::SetUp();
        // A fresh environment: "Init" runs again only in one that has not imported it yet.
        LuaModule::ReCreate();
        // The socket's I/O thread logs too: keep the console lines under a lock.
        engine::Console::SetWriter([this](engine::LogType, std::string_view text) {
            std::lock_guard<std::mutex> g(consoleLock);
            console.emplace_back(text);
        });
        serverLog = std::fopen("/dev/null", "w");
        log = std::make_unique<ServeLog>(serverLog);
        server = std::make_unique<GameServer>(std::make_shared<GameSchema>(DemoSchemaBytes(), "demo"), *log);
        port = server->Start("127.0.0.1", 0);
    }
    void TearDown() override {
        SocketClient::Shutdown();
        server->Stop();
        std::fclose(serverLog);
        PackedGameTest::TearDown();
    }
    // Runs "Init" as the framework does, with the gate's server hint as given.
    void RunInit(const std::string& hint) {
        auto& env = LuaModule::Instance().luaEnv();
        env.SetGlobal("hint", hint);
        env.DoString("GameVersion.FormalServer = hint");
        LuaModule::Instance().Import("Init");
    }
    // Frames until the demo has finished one way or the other (or a generous bound passes).
    bool RunUntilFinished() {
        auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!Said("demo: done") && !Said("demo: failed")) {
            if (std::chrono::steady_clock::now() > giveUp) return false;
            engine::Engine::Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    bool Said(std::string_view fragment) {
        std::lock_guard<std::mutex> g(consoleLock);
        for (const auto& text : console)
            if (text.find(fragment) != std::string::npos) return true;
        return false;
    }
    std::string Console() {
        std::lock_guard<std::mutex> g(consoleLock);
        std::string all;
        for (const auto& text : console) all += text;
        return all;
    }
    // The "demo: " lines, in order.
    std::vector<std::string> DemoLines() {
        std::lock_guard<std::mutex> g(consoleLock);
        std::vector<std::string> out;
        for (const auto& text : console) {
            const auto at = text.find("demo: ");
            if (at == std::string::npos) continue;
            std::string line = text.substr(at);
            out.push_back(line.substr(0, line.find('\n')));
        }
        return out;
    }

    std::mutex consoleLock;
    std::vector<std::string> console;
    std::FILE* serverLog = nullptr;
    std::unique_ptr<ServeLog> log;
    std::unique_ptr<GameServer> server;
    int port = 0;
};

TEST_F(DemoScripts, InitLogsInEchoesAndTakesThePushStepByStep) {
    const std::string address = "127.0.0.1:" + std::to_string(port);
    RunInit(address);
    ASSERT_TRUE(RunUntilFinished()) << Console();
    EXPECT_THAT(DemoLines(), ::testing::ElementsAre(
                                 "demo: content examples/game", "demo: connecting to " + address,
                                 "demo: connected to " + address,
                                 "demo: login ok, player 10001",
                                 "demo: push ok, 4 messages in packet 2: welcome, demo-player, gold 1000, wood 500, stone 250",
                                 "demo: echo ok \"hello from the demo\"", "demo: done"));
    EXPECT_EQ(server->received().Summary(), "2 (demo.EchoRequest 1, demo.LoginRequest 1)");
}

TEST_F(DemoScripts, WithoutAServerHintOrAServerTheDemoSaysSo) {
    RunInit("formal");
    EXPECT_EQ(DemoLines(), (std::vector<std::string>{"demo: content examples/game",
                                                     "demo: no game server: the gate's server hint is formal"}));

    const int closed = engine::WebRequestTestServer::ClosedPort();
    LuaModule::Instance().luaEnv().DoString("require('demo/democlient').Start('127.0.0.1:" + std::to_string(closed) +
                                            "')");
    ASSERT_TRUE(RunUntilFinished());
    EXPECT_EQ(DemoLines().back(), "demo: failed: disconnected");
}

}  // namespace
}  // namespace rook::serve
