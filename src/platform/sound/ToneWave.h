#pragma once
// Synthesized sound as a 16-bit PCM WAV file: a sequence of notes, each a tone of one
// frequency (0 Hz is a rest) and wave shape, with short ramps at both ends so that notes do
// not click. The content build makes bank clips from such descriptions, so the example game
// ships sound without recorded files.

#include <string>
#include <string_view>
#include <vector>

namespace rook::sound {

struct ToneNote {
    double frequency = 440.0;  // Hz; 0 is silence
    double seconds = 0.25;
};

struct ToneDescription {
    static constexpr int kMaxRate = 48000;
    static constexpr double kMaxSeconds = 60.0;

    std::vector<ToneNote> notes;
    std::string wave = "sine";  // "sine", "square", "triangle", "saw", "noise"
    double volume = 0.5;        // peak, 0..1
    int rate = 22050;
    double rampSeconds = 0.005;

    double seconds() const;
    // Empty when the description is fine, else what is wrong with it.
    std::string Problem() const;
};

class ToneWave {
public:
    // The WAV bytes (mono). The description must have no Problem().
    static std::string Render(const ToneDescription& tone);
    // 16-bit PCM WAV bytes of the given mono samples in [-1, 1].
    static std::string Wav(const std::vector<float>& samples, int rate);
};

}  // namespace rook::sound
