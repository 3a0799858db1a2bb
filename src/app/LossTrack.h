#pragma once
// The one place where the shell and the scripts mark launch-funnel steps and report funnel
// events to the gate.

#include <string>

#include "app/LossReason.h"

namespace rook {

class LossTrack {
public:
    // Marks a funnel step. Marks are not recorded anywhere: the call exists so that the
    // funnel's steps stay visible in code and scripts.
    static void Add(LossReason /*reason*/, const std::string& /*value*/) {}
    // Reports a funnel event as a gate event report of the SDK facade.
    static void AddEvent(const std::string& category, const std::string& stepId, const std::string& stepValue);
};

}  // namespace rook
