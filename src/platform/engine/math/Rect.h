#pragma once
// An axis-aligned rectangle: its bottom-left corner and its size.

namespace rook::engine {

struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace rook::engine
