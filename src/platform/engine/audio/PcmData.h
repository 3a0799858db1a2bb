#pragma once
// Decoded audio: interleaved float samples in [-1, 1], at the clip's own rate and channel count.

#include <cstdint>
#include <vector>

namespace rook::engine {

struct PcmData {
    int channels = 0;
    int frequency = 0;
    std::vector<float> samples;  // frames * channels values

    std::int64_t frames() const {
        return channels > 0 ? static_cast<std::int64_t>(samples.size()) / channels : 0;
    }
    double seconds() const { return frequency > 0 ? static_cast<double>(frames()) / frequency : 0.0; }
};

}  // namespace rook::engine
