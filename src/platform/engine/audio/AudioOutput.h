#pragma once
// Where the mixer's stream goes. A device backend would play it; the headless ones (headless/)
// drop it or write it to a file. The backend is chosen once, at start-up, by whoever runs the
// engine.

#include <cstddef>
#include <span>
#include <string>

namespace rook::engine {

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // One rendered block: interleaved stereo frames (left, right) at the mixer's rate.
    virtual void Write(std::span<const float> stereo) = 0;
    // Ends the stream; false with `error` when what was written could not be kept.
    virtual bool Close(std::string& error) = 0;
};

}  // namespace rook::engine
