#pragma once
// The stored form of a CameraSetting: one JSON object whose members are the setting's fields
// by name. Numbers are JSON numbers, vectors [x, y, z], curves arrays of keys, each key
// [time, value] or [time, value, inTangent, outTangent]. A field left out keeps its default.
// Anything else (an unknown name, a value of the wrong kind, a number that is not finite) is
// refused with a message naming the field, so a typo in a tuning file is not silently lost.

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "camera/CameraSetting.h"
#include "platform/engine/math/AnimationCurve.h"

namespace rook {

// The setting, or nothing with `error` set.
std::optional<CameraSetting> ReadCameraSetting(const nlohmann::json& json, std::string& error);
// The same from the file's text.
std::optional<CameraSetting> ParseCameraSetting(std::string_view text, std::string& error);
nlohmann::json WriteCameraSetting(const CameraSetting& setting);

// A curve's keys, in the key form above; `what` names the field in the error.
std::optional<engine::AnimationCurve> ReadCurve(const nlohmann::json& json, std::string_view what, std::string& error);
nlohmann::json WriteCurve(const engine::AnimationCurve& curve);

}  // namespace rook
