#include "platform/engine/device/Screen.h"

#include <optional>

namespace rook::engine {
namespace {
struct State {
    int width = 1080, height = 1920;
    std::optional<Rect> safe;
    int sleep = Screen::SystemSetting;
};
State& S() {
    static State s;
    return s;
}
}  // namespace

int Screen::width() { return S().width; }
int Screen::height() { return S().height; }
void Screen::SetResolution(int width, int height) {
    S().width = width > 0 ? width : 1;
    S().height = height > 0 ? height : 1;
}
Rect Screen::safeArea() {
    const State& s = S();
    return s.safe ? *s.safe : Rect{0, 0, static_cast<float>(s.width), static_cast<float>(s.height)};
}
void Screen::SetSafeArea(Rect area) { S().safe = area; }
int Screen::sleepTimeout() { return S().sleep; }
void Screen::SetSleepTimeout(int value) { S().sleep = value; }
float Screen::dpi() { return 440.0f; }

}  // namespace rook::engine
