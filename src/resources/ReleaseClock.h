#pragma once
// The clock of timed bundle releases, in seconds. The Lua behaviours advance it by their frame
// time and run the periodic release pass from it; release deadlines are set on it. It starts
// at 0 and only moves when behaviours run, so a paused script world releases nothing.

namespace rook {

class ReleaseClock {
public:
    static inline float currentTimer = 0.0f;
};

}  // namespace rook
