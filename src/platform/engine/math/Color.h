#pragma once
// Colours as game scripts know them: `Color` with float channels in [0, 1], `Color32` with one
// byte per channel. Textures store Color32; the conversion rounds to the nearest byte.

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace rook::engine {

struct Color32 {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(const Color32&, const Color32&) = default;
};

struct Color {
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 1.0f;
    friend bool operator==(const Color&, const Color&) = default;

    static Color From(Color32 c) { return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f}; }
    Color32 To32() const { return {Byte(r), Byte(g), Byte(b), Byte(a)}; }

private:
    static std::uint8_t Byte(float v) {
        if (!(v > 0.0f)) return 0;  // also NaN
        return static_cast<std::uint8_t>(std::lround(std::min(v, 1.0f) * 255.0f));
    }
};

}  // namespace rook::engine
