// Vector2, Color and Rect for scripts: values (copied on every read), with their fields and the
// few operations the shell's members take or give.

#include <glm/geometric.hpp>

#include <cstdio>
#include <optional>
#include <string>

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "platform/engine/math/Color.h"
#include "platform/engine/math/Math.h"
#include "platform/engine/math/Rect.h"

namespace {

using rook::engine::Color;
using rook::engine::Rect;
using rook::engine::Vector2;

template <class T, float T::*Field>
float Get(const T& v) {
    return v.*Field;
}

template <class T, float T::*Field>
void Set(T& v, float value) {
    v.*Field = value;
}

std::string Show(const char* format, double a, double b, double c, double d) {
    char text[128];
    std::snprintf(text, sizeof text, format, a, b, c, d);
    return text;
}

}  // namespace

ROOK_SCRIPT_FACE(Vector2) {
    using rook::lua::ClassBuilder;
    ClassBuilder<Vector2>(env, "Vector2")
        .Constructor([] { return Vector2(0.0f); })
        .Constructor([](float x, float y) { return Vector2(x, y); })
        .Property("x", &Get<Vector2, &Vector2::x>, &Set<Vector2, &Vector2::x>)
        .Property("y", &Get<Vector2, &Vector2::y>, &Set<Vector2, &Vector2::y>)
        .Property("magnitude", [](const Vector2& v) { return glm::length(v); })
        .StaticProperty("zero", [] { return Vector2(0.0f); })
        .StaticProperty("one", [] { return Vector2(1.0f); })
        .Function("Distance", [](const Vector2& a, const Vector2& b) { return glm::distance(a, b); })
        .Meta("__add", [](const Vector2& a, const Vector2& b) { return a + b; })
        .Meta("__sub", [](const Vector2& a, const Vector2& b) { return a - b; })
        .Meta("__mul", [](const Vector2& v, float k) { return v * k; })
        .Meta("__mul", [](float k, const Vector2& v) { return v * k; })
        .Meta("__unm", [](const Vector2& v) { return -v; })
        .ToString([](const Vector2& v) { return Show("(%.2f, %.2f)", v.x, v.y, 0, 0); });
}

ROOK_SCRIPT_FACE(Color) {
    using rook::lua::ClassBuilder;
    ClassBuilder<Color>(env, "Color")
        .Constructor([] { return Color{}; })
        .Constructor([](float r, float g, float b, std::optional<float> a) { return Color{r, g, b, a.value_or(1.0f)}; })
        .Property("r", &Get<Color, &Color::r>, &Set<Color, &Color::r>)
        .Property("g", &Get<Color, &Color::g>, &Set<Color, &Color::g>)
        .Property("b", &Get<Color, &Color::b>, &Set<Color, &Color::b>)
        .Property("a", &Get<Color, &Color::a>, &Set<Color, &Color::a>)
        .StaticProperty("white", [] { return Color{1, 1, 1, 1}; })
        .StaticProperty("black", [] { return Color{0, 0, 0, 1}; })
        .StaticProperty("clear", [] { return Color{0, 0, 0, 0}; })
        .StaticProperty("red", [] { return Color{1, 0, 0, 1}; })
        .StaticProperty("green", [] { return Color{0, 1, 0, 1}; })
        .StaticProperty("blue", [] { return Color{0, 0, 1, 1}; })
        .ToString([](const Color& c) { return Show("RGBA(%.3f, %.3f, %.3f, %.3f)", c.r, c.g, c.b, c.a); });
}

ROOK_SCRIPT_FACE(Rect) {
    using rook::lua::ClassBuilder;
    ClassBuilder<Rect>(env, "Rect")
        .Constructor([] { return Rect{}; })
        .Constructor([](float x, float y, float width, float height) { return Rect{x, y, width, height}; })
        .Property("x", &Get<Rect, &Rect::x>, &Set<Rect, &Rect::x>)
        .Property("y", &Get<Rect, &Rect::y>, &Set<Rect, &Rect::y>)
        .Property("width", &Get<Rect, &Rect::width>, &Set<Rect, &Rect::width>)
        .Property("height", &Get<Rect, &Rect::height>, &Set<Rect, &Rect::height>)
        .Property("xMax", &Rect::xMax)
        .Property("yMax", &Rect::yMax)
        .ToString([](const Rect& r) {
            return Show("(x:%.2f, y:%.2f, width:%.2f, height:%.2f)", r.x, r.y, r.width, r.height);
        });
}
