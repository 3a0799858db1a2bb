/*
 * Reads typed values out of parsed JSON without throwing on malformed content. Parse yields the
 * top-level object, and the keyed readers then share one path: Find fetches the value, a shape
 * check follows, and a mismatch goes through Warn before the fallback is returned. The vector
 * readers build on Floats, which builds on AsFloat, so the same finite and range checks apply to
 * each component. List and Map return references instead of copies, which ties their results to
 * the life of the parsed document.
 */
#include "platform/engine/assets/AssetJson.h"

#include <cmath>
#include <limits>

#include "platform/engine/device/Console.h"

namespace rook::engine {
namespace {

// Absent and null both mean "use the default".
const AssetJson::Json* Find(const AssetJson::Json& object, std::string_view key) {
    // Asking a non-object for a key counts as absent, so a reader given a wrong-shaped parent
    // returns its default without a warning.
    if (!object.is_object()) return nullptr;
    auto it = object.find(std::string(key));
    if (it == object.end() || it->is_null()) return nullptr;
    // Points into the caller's document, so it is valid only while that document lives and is not
    // modified.
    return &*it;
}

// The type test must come first, because get<double> throws on a value that is not a number.
bool IsFinite(const AssetJson::Json& v) { return v.is_number() && std::isfinite(v.get<double>()); }

}  // namespace

std::optional<AssetJson::Json> AssetJson::Parse(std::string_view bytes, std::string_view what) {
    // The last argument turns exceptions off; a syntax error then comes back as a discarded value,
    // which the next check catches.
    Json parsed = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (parsed.is_discarded()) {
        Console::Error(std::string(what) + ": the description is not valid JSON");
        return std::nullopt;
    }
    if (!parsed.is_object()) {
        Console::Error(std::string(what) + ": the description is not a JSON object");
        return std::nullopt;
    }
    return parsed;
}

void AssetJson::Warn(std::string_view what, std::string_view key, std::string_view expected) {
    Console::Warning(std::string(what) + ": \"" + std::string(key) + "\" is not " + std::string(expected) +
                     "; the default is used");
}

float AssetJson::Number(const Json& object, std::string_view key, float fallback, std::string_view what) {
    const Json* v = Find(object, key);
    if (!v) return fallback;
    auto f = AsFloat(*v);
    if (!f) {
        Warn(what, key, "a number");
        return fallback;
    }
    return *f;
}

int AssetJson::Integer(const Json& object, std::string_view key, int fallback, std::string_view what) {
    const Json* v = Find(object, key);
    if (!v) return fallback;
    // Judged by value and not by JSON type, so 3.0 is accepted as 3 while 3.5 is refused. The
    // magnitude limit keeps the cast below defined: 3000000000 is whole but does not fit an int,
    // so it gives the fallback.
    if (!IsFinite(*v) || std::trunc(v->get<double>()) != v->get<double>() ||
        std::fabs(v->get<double>()) > std::numeric_limits<int>::max()) {
        Warn(what, key, "a whole number");
        return fallback;
    }
    return static_cast<int>(v->get<double>());
}

bool AssetJson::Flag(const Json& object, std::string_view key, bool fallback, std::string_view what) {
    const Json* v = Find(object, key);
    if (!v) return fallback;
    if (!v->is_boolean()) {
        Warn(what, key, "true or false");
        return fallback;
    }
    return v->get<bool>();
}

std::string AssetJson::Text(const Json& object, std::string_view key, std::string fallback, std::string_view what) {
    const Json* v = Find(object, key);
    if (!v) return fallback;
    if (!v->is_string()) {
        Warn(what, key, "a string");
        return fallback;
    }
    return v->get<std::string>();
}

std::optional<float> AssetJson::AsFloat(const Json& value) {
    // The range is checked as a double before narrowing, since a value such as 1e39 is finite as a
    // double but does not fit a float.
    if (!IsFinite(value) || std::fabs(value.get<double>()) > std::numeric_limits<float>::max()) return std::nullopt;
    return value.get<float>();
}

std::optional<std::vector<float>> AssetJson::Floats(const Json& value, std::size_t n) {
    // The length must match exactly; an array of 3 is refused when 2 are wanted, not cut short.
    if (!value.is_array() || value.size() != n) return std::nullopt;
    std::vector<float> out;
    out.reserve(n);
    for (const Json& item : value) {
        auto f = AsFloat(item);
        // One bad component rejects the whole array, so [1, "x"] read as a Vec2 gives the complete
        // fallback and never a mix of both.
        if (!f) return std::nullopt;
        out.push_back(*f);
    }
    return out;
}

Vector2 AssetJson::Vec2(const Json& object, std::string_view key, Vector2 fallback, std::string_view what) {
    const Json* v = Find(object, key);
    if (!v) return fallback;
    auto f = Floats(*v, 2);
    if (!f) {
        Warn(what, key, "an array of 2 numbers");
        return fallback;
    }
    return {(*f)[0], (*f)[1]};
}

Vector3 AssetJson::Vec3(const Json& object, std::string_view key, Vector3 fallback, std::string_view what) {
    const Json* v = Find(object, key);
    if (!v) return fallback;
    auto f = Floats(*v, 3);
    if (!f) {
        Warn(what, key, "an array of 3 numbers");
        return fallback;
    }
    return {(*f)[0], (*f)[1], (*f)[2]};
}

Vector4 AssetJson::Vec4(const Json& object, std::string_view key, Vector4 fallback, std::string_view what) {
    const Json* v = Find(object, key);
    if (!v) return fallback;
    auto f = Floats(*v, 4);
    if (!f) {
        Warn(what, key, "an array of 4 numbers");
        return fallback;
    }
    return {(*f)[0], (*f)[1], (*f)[2], (*f)[3]};
}

const AssetJson::Json& AssetJson::List(const Json& object, std::string_view key, std::string_view what) {
    // Shared by all calls and never changed, so the returned reference stays valid when the key is
    // absent or has the wrong shape. Otherwise the reference points into `object`, which the
    // caller must keep alive while using it.
    static const Json empty = Json::array();
    const Json* v = Find(object, key);
    if (!v) return empty;
    if (!v->is_array()) {
        Warn(what, key, "an array");
        return empty;
    }
    return *v;
}

const AssetJson::Json& AssetJson::Map(const Json& object, std::string_view key, std::string_view what) {
    // Serves the same purpose as the empty array in List, but as an object, so callers can iterate
    // or look up keys without a check.
    static const Json empty = Json::object();
    const Json* v = Find(object, key);
    if (!v) return empty;
    if (!v->is_object()) {
        Warn(what, key, "an object");
        return empty;
    }
    return *v;
}

}  // namespace rook::engine
