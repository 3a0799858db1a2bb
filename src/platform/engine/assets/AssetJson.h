#pragma once
// Reading the JSON descriptions inside bundles (templates, materials, sprites, atlases,
// animations, controllers, the manifest). Malformed values are warned about, naming the asset,
// and the documented default is used, so one bad field never loses the whole asset.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/math/Math.h"

namespace rook::engine {

class AssetJson {
public:
    using Json = nlohmann::json;

    // The top-level object of `bytes`; nullopt, with an error naming `what`, when the text is
    // not JSON or not an object.
    static std::optional<Json> Parse(std::string_view bytes, std::string_view what);

    // The values at `key` of `object`: `fallback` when the key is absent or null; a warning
    // naming `what` and `fallback` when the value has the wrong shape.
    static float Number(const Json& object, std::string_view key, float fallback, std::string_view what);
    static int Integer(const Json& object, std::string_view key, int fallback, std::string_view what);
    static bool Flag(const Json& object, std::string_view key, bool fallback, std::string_view what);
    static std::string Text(const Json& object, std::string_view key, std::string fallback, std::string_view what);
    static Vector2 Vec2(const Json& object, std::string_view key, Vector2 fallback, std::string_view what);
    static Vector3 Vec3(const Json& object, std::string_view key, Vector3 fallback, std::string_view what);
    static Vector4 Vec4(const Json& object, std::string_view key, Vector4 fallback, std::string_view what);

    // The array at `key` (empty when absent; a warning when not an array).
    static const Json& List(const Json& object, std::string_view key, std::string_view what);
    // The object at `key` (empty when absent; a warning when not an object).
    static const Json& Map(const Json& object, std::string_view key, std::string_view what);

    // A finite number that fits a float; nullopt for anything else.
    static std::optional<float> AsFloat(const Json& value);
    // `n` such numbers from an array value; nullopt when it is anything else.
    static std::optional<std::vector<float>> Floats(const Json& value, std::size_t n);

    static void Warn(std::string_view what, std::string_view key, std::string_view expected);
};

}  // namespace rook::engine
