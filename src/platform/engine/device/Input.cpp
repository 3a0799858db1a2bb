#include "platform/engine/device/Input.h"

#include <bitset>
#include <mutex>

namespace rook::engine {
namespace {

constexpr int kSlots = 512;  // above every key code

struct State {
    std::mutex lock;                // guards `pressed`: presses come from any thread
    std::bitset<kSlots> pressed;    // waiting for the next frame
    std::bitset<kSlots> down;       // this frame's; main thread only
};

State& S() {
    static State s;
    return s;
}

bool Valid(KeyCode key) {
    const int code = static_cast<int>(key);
    return code > 0 && code < kSlots;
}

}  // namespace

bool Input::GetKeyDown(KeyCode key) { return Valid(key) && S().down.test(static_cast<size_t>(key)); }

void Input::PressKey(KeyCode key) {
    if (!Valid(key)) return;
    std::lock_guard<std::mutex> guard(S().lock);
    S().pressed.set(static_cast<size_t>(key));
}

void Input::BeginFrame() {
    std::lock_guard<std::mutex> guard(S().lock);
    S().down = S().pressed;
    S().pressed.reset();
}

void Input::EndFrame() { S().down.reset(); }

void Input::Reset() {
    std::lock_guard<std::mutex> guard(S().lock);
    S().pressed.reset();
    S().down.reset();
}

}  // namespace rook::engine
