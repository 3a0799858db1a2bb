#include "platform/engine/device/Application.h"

#include "platform/engine/scene/Lifecycle.h"

namespace rook::engine {
namespace {

struct State {
    int targetFrameRate = -1;
    bool quit = false;
    bool playing = true;
    bool focused = true;
    bool paused = false;
};

State& S() {
    static State s;
    return s;
}

}  // namespace

int Application::targetFrameRate() { return S().targetFrameRate; }
void Application::SetTargetFrameRate(int fps) { S().targetFrameRate = fps; }

void Application::Quit() { S().quit = true; }
bool Application::isQuitRequested() { return S().quit; }
bool Application::isPlaying() { return S().playing; }

bool Application::isFocused() { return S().focused; }
void Application::SetFocus(bool focused) {
    if (S().focused == focused) return;
    S().focused = focused;
    Lifecycle::BroadcastFocus(focused);
}

bool Application::isPaused() { return S().paused; }
void Application::SetPause(bool paused) {
    if (S().paused == paused) return;
    S().paused = paused;
    Lifecycle::BroadcastPause(paused);
}

void Application::SetPlaying(bool playing) { S().playing = playing; }
void Application::Reset() { S() = State{}; }

}  // namespace rook::engine
