/*
 * Turns a list of notes into the bytes of a mono 16-bit WAV file. Problem checks a description
 * against the limits that Render relies on and does not check again. Render builds the samples
 * note by note, taking wave values from Shape and fading both ends of the note, and Wav then puts
 * a 44-byte header in front of them. The noise state lives in one Render call, so nothing carries
 * over to the next.
 */
#include "platform/sound/ToneWave.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace rook::sound {
namespace {

// Least significant byte first, whatever the host's byte order: 22050 (0x5622) in 2 bytes becomes
// 22 56.
void PutLE(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

double Shape(const std::string& wave, double phase, std::uint32_t& noise) {
    const double t = phase - std::floor(phase);
    if (wave == "square") return t < 0.5 ? 1.0 : -1.0;
    // Rises from -1 at t = 0 to 1 at t = 0.5, then falls back; t = 0.75 gives 0.
    if (wave == "triangle") return t < 0.5 ? 4.0 * t - 1.0 : 3.0 - 4.0 * t;
    if (wave == "saw") return 2.0 * t - 1.0;
    if (wave == "noise") {
        noise = noise * 1664525u + 1013904223u;  // fixed seed: the same bytes every build
        // The top 24 bits over 2^23 run from 0 to just under 2, so the result lies in [-1, 1).
        return static_cast<double>(noise >> 8) / static_cast<double>(1u << 23) - 1.0;
    }
    return std::sin(2.0 * std::numbers::pi * t);
}

}  // namespace

double ToneDescription::seconds() const {
    double total = 0;
    for (const auto& n : notes) total += n.seconds;
    return total;
}

std::string ToneDescription::Problem() const {
    static const char* const waves[] = {"sine", "square", "triangle", "saw", "noise"};
    if (std::find(std::begin(waves), std::end(waves), wave) == std::end(waves))
        return "the wave \"" + wave + "\" is none of sine, square, triangle, saw, noise";
    if (notes.empty()) return "it has no notes";
    // The range tests here are written as negations so that NaN, which fails every comparison, is
    // reported too.
    if (!(volume >= 0.0 && volume <= 1.0)) return "the volume is not from 0 to 1";
    // Must come before the loop, which uses the rate as the bound for frequencies.
    if (rate < 8000 || rate > kMaxRate) return "the rate is not from 8000 to " + std::to_string(kMaxRate) + " Hz";
    for (const auto& n : notes) {
        if (!(n.seconds > 0.0)) return "a note does not last a positive number of seconds";
        if (!(n.frequency >= 0.0 && n.frequency <= rate / 2.0)) return "a note's frequency is not from 0 to half the rate";
    }
    if (!(seconds() <= kMaxSeconds)) return "it lasts more than " + std::to_string(static_cast<int>(kMaxSeconds)) + " s";
    if (!(rampSeconds >= 0.0 && rampSeconds <= 1.0)) return "the ramp is not from 0 to 1 s";
    return "";
}

std::string ToneWave::Render(const ToneDescription& tone) {
    std::vector<float> samples;
    std::uint32_t noise = 12345;
    for (const auto& note : tone.notes) {
        const auto count = static_cast<std::int64_t>(std::llround(note.seconds * tone.rate));
        // At least 1, so a note's first and last samples are 0 even with no ramp set. The defaults
        // give 0.005 * 22050 = 110.25 samples.
        const double ramp = std::max(1.0, tone.rampSeconds * tone.rate);
        for (std::int64_t i = 0; i < count; ++i) {
            double v = note.frequency > 0 ? Shape(tone.wave, note.frequency * static_cast<double>(i) / tone.rate, noise) : 0.0;
            const double edge = std::min(static_cast<double>(i), static_cast<double>(count - 1 - i));
            if (edge < ramp) v *= edge / ramp;
            samples.push_back(static_cast<float>(v * tone.volume));
        }
    }
    return Wav(samples, tone.rate);
}

std::string ToneWave::Wav(const std::vector<float>& samples, int rate) {
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::string out = "RIFF";
    // The size field leaves out its own 8-byte chunk header: 4 bytes of "WAVE", 24 of format chunk
    // and 8 of data header make 36.
    PutLE(out, 36 + dataBytes, 4);
    out += "WAVEfmt ";
    PutLE(out, 16, 4);
    PutLE(out, 1, 2);  // PCM
    PutLE(out, 1, 2);  // mono
    PutLE(out, static_cast<std::uint32_t>(rate), 4);
    PutLE(out, static_cast<std::uint32_t>(rate) * 2, 4);
    PutLE(out, 2, 2);
    PutLE(out, 16, 2);
    out += "data";
    PutLE(out, dataBytes, 4);
    for (float s : samples) {
        // Scaling by 32767 keeps both ends in range: 1 gives 32767 and -1 gives -32767.
        const auto v = static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
        PutLE(out, static_cast<std::uint16_t>(v), 2);
    }
    return out;
}

}  // namespace rook::sound
