#include "camera/CameraSettingJson.h"

#include <cmath>
#include <functional>
#include <map>

#include <nlohmann/json.hpp>

namespace rook {

using nlohmann::json;

namespace {

bool ReadNumber(const json& j, std::string_view what, float& out, std::string& error) {
    if (!j.is_number() || !std::isfinite(j.get<double>())) {
        error = "CameraSetting: " + std::string(what) + " is not a finite number";
        return false;
    }
    out = j.get<float>();
    if (!std::isfinite(out)) {
        error = "CameraSetting: " + std::string(what) + " is out of range";
        return false;
    }
    return true;
}

bool ReadVector(const json& j, std::string_view what, engine::Vector3& out, std::string& error) {
    if (!j.is_array() || j.size() != 3) {
        error = "CameraSetting: " + std::string(what) + " is not [x, y, z]";
        return false;
    }
    engine::Vector3 v;
    for (int i = 0; i < 3; ++i) {
        if (!ReadNumber(j[i], what, v[i], error)) return false;
    }
    out = v;
    return true;
}

}  // namespace

std::optional<engine::AnimationCurve> ReadCurve(const json& j, std::string_view what, std::string& error) {
    if (!j.is_array()) {
        error = "CameraSetting: " + std::string(what) + " is not an array of keys";
        return std::nullopt;
    }
    std::vector<engine::Keyframe> keys;
    for (std::size_t i = 0; i < j.size(); ++i) {
        const json& k = j[i];
        const std::string where = std::string(what) + " key " + std::to_string(i);
        if (!k.is_array() || (k.size() != 2 && k.size() != 4)) {
            error = "CameraSetting: " + where + " is not [time, value] or [time, value, inTangent, outTangent]";
            return std::nullopt;
        }
        float f[4] = {0, 0, 0, 0};
        for (std::size_t n = 0; n < k.size(); ++n) {
            if (!ReadNumber(k[n], where, f[n], error)) return std::nullopt;
        }
        for (const auto& other : keys) {
            if (other.time == f[0]) {
                error = "CameraSetting: " + where + " repeats the time " + k[0].dump();
                return std::nullopt;
            }
        }
        keys.emplace_back(f[0], f[1], f[2], f[3]);
    }
    return engine::AnimationCurve(keys);
}

json WriteCurve(const engine::AnimationCurve& curve) {
    json keys = json::array();
    for (const auto& k : curve.keys()) keys.push_back({k.time, k.value, k.inTangent, k.outTangent});
    return keys;
}

namespace {

using Reader = std::function<bool(const json&, CameraSetting&, std::string&)>;

Reader Number(float CameraSetting::*field, const char* name) {
    return [field, name](const json& j, CameraSetting& s, std::string& e) { return ReadNumber(j, name, s.*field, e); };
}
Reader Vector(engine::Vector3 CameraSetting::*field, const char* name) {
    return [field, name](const json& j, CameraSetting& s, std::string& e) { return ReadVector(j, name, s.*field, e); };
}
Reader Curve(engine::AnimationCurve CameraSetting::*field, const char* name) {
    return [field, name](const json& j, CameraSetting& s, std::string& e) {
        auto curve = ReadCurve(j, name, e);
        if (curve) s.*field = std::move(*curve);
        return curve.has_value();
    };
}

const std::map<std::string, Reader, std::less<>>& Readers() {
    static const std::map<std::string, Reader, std::less<>> readers = {
        {"TweenTime", Number(&CameraSetting::TweenTime, "TweenTime")},
        {"TouchTweenTime", Number(&CameraSetting::TouchTweenTime, "TouchTweenTime")},
        {"MoveSpeed", Number(&CameraSetting::MoveSpeed, "MoveSpeed")},
        {"Threshold", Number(&CameraSetting::Threshold, "Threshold")},
        {"TweenCurve", Curve(&CameraSetting::TweenCurve, "TweenCurve")},
        {"ZoomFactor", Number(&CameraSetting::ZoomFactor, "ZoomFactor")},
        {"ZoomSpeed", Number(&CameraSetting::ZoomSpeed, "ZoomSpeed")},
        {"MaxRotation", Vector(&CameraSetting::MaxRotation, "MaxRotation")},
        {"MinRotation", Vector(&CameraSetting::MinRotation, "MinRotation")},
        {"ZoomRotationCurve", Curve(&CameraSetting::ZoomRotationCurve, "ZoomRotationCurve")},
        {"MaxPosition", Vector(&CameraSetting::MaxPosition, "MaxPosition")},
        {"MinPosition", Vector(&CameraSetting::MinPosition, "MinPosition")},
        {"ZoomPositionCurve", Curve(&CameraSetting::ZoomPositionCurve, "ZoomPositionCurve")},
        {"MaxZoomSize", Number(&CameraSetting::MaxZoomSize, "MaxZoomSize")},
        {"MinZoomSize", Number(&CameraSetting::MinZoomSize, "MinZoomSize")},
        {"FocusHeight", Number(&CameraSetting::FocusHeight, "FocusHeight")},
    };
    return readers;
}

}  // namespace

std::optional<CameraSetting> ReadCameraSetting(const json& j, std::string& error) {
    if (!j.is_object()) {
        error = "CameraSetting: the asset is not a JSON object";
        return std::nullopt;
    }
    CameraSetting setting;
    for (const auto& [name, value] : j.items()) {
        auto it = Readers().find(name);
        if (it == Readers().end()) {
            error = "CameraSetting: unknown field \"" + name + "\"";
            return std::nullopt;
        }
        if (!it->second(value, setting, error)) return std::nullopt;
    }
    return setting;
}

std::optional<CameraSetting> ParseCameraSetting(std::string_view text, std::string& error) {
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        error = "CameraSetting: the asset is not valid JSON";
        return std::nullopt;
    }
    return ReadCameraSetting(j, error);
}

json WriteCameraSetting(const CameraSetting& s) {
    auto vec = [](const engine::Vector3& v) { return json::array({v.x, v.y, v.z}); };
    return json{
        {"TweenTime", s.TweenTime},
        {"TouchTweenTime", s.TouchTweenTime},
        {"MoveSpeed", s.MoveSpeed},
        {"Threshold", s.Threshold},
        {"TweenCurve", WriteCurve(s.TweenCurve)},
        {"ZoomFactor", s.ZoomFactor},
        {"ZoomSpeed", s.ZoomSpeed},
        {"MaxRotation", vec(s.MaxRotation)},
        {"MinRotation", vec(s.MinRotation)},
        {"ZoomRotationCurve", WriteCurve(s.ZoomRotationCurve)},
        {"MaxPosition", vec(s.MaxPosition)},
        {"MinPosition", vec(s.MinPosition)},
        {"ZoomPositionCurve", WriteCurve(s.ZoomPositionCurve)},
        {"MaxZoomSize", s.MaxZoomSize},
        {"MinZoomSize", s.MinZoomSize},
        {"FocusHeight", s.FocusHeight},
    };
}

}  // namespace rook
