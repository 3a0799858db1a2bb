#include "sdk/InitSdk.h"

#include "platform/engine/SystemInfo.h"

namespace rook {

// Until the facade talks to the SDK layer, the device stand-in answers.
std::string InitSdk::GetCountry() { return engine::SystemInfo::country(); }

void InitSdk::trackGameEventVq(const std::string&, const std::string&, const std::string&) {}

void InitSdk::TrackGameEvent(const std::string&, const std::string&, const std::string&, const std::string&,
                             const std::string&, const std::string&) {}

}  // namespace rook
