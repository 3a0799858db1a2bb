/*
 * Passes funnel events on to InitSdk, leaving its last three text arguments empty.
 */
#include "app/LossTrack.h"

#include "sdk/InitSdk.h"

namespace rook {

void LossTrack::AddEvent(const std::string& category, const std::string& stepId, const std::string& stepValue) {
    InitSdk::TrackGameEvent(category, stepId, stepValue, "", "", "");
}

}  // namespace rook
