#pragma once
// Shared by the engine's tests: a virtual clock, a console that keeps what it prints, a
// journal for test components to write in, and a fresh world after every test.

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/device/Console.h"
#include "platform/engine/time/Engine.h"

namespace rook::engine {

// What the tests' components did, in order.
inline std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
}

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        Journal().clear();
        Engine::SetClockMode(ClockMode::Virtual);
        Console::SetWriter([this](LogType type, std::string_view text) {
            std::lock_guard<std::mutex> g(lock_);
            lines_.emplace_back(type, std::string(text));
        });
    }

    void TearDown() override {
        Engine::Shutdown();
        Console::SetWriter({});
    }

    static void RunFrames(int n) {
        for (int i = 0; i < n; ++i) Engine::Frame();
    }

    // Console lines of `type` that contain `fragment`.
    int CountLogged(LogType type, std::string_view fragment) const {
        std::lock_guard<std::mutex> g(lock_);
        int n = 0;
        for (const auto& [t, text] : lines_) n += t == type && text.find(fragment) != std::string::npos;
        return n;
    }

    std::vector<std::string> Logged(LogType type) const {
        std::lock_guard<std::mutex> g(lock_);
        std::vector<std::string> out;
        for (const auto& [t, text] : lines_) {
            if (t == type) out.push_back(text);
        }
        return out;
    }

private:
    mutable std::mutex lock_;
    std::vector<std::pair<LogType, std::string>> lines_;
};

}  // namespace rook::engine
