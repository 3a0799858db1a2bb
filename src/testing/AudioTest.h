#pragma once
// Synthesized sound for the audio tests: tones, silence and clicks as WAV files of any sample
// format, Ogg Vorbis made from them by oggenc (Debian's vorbis-tools) when it is installed, and
// the measures that check a rendered stream window by window (RMS level, a tone's amplitude by
// the Goertzel filter).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>

#include "platform/engine/audio/AudioMixer.h"
#include "platform/engine/audio/AudioOutput.h"
#include "platform/engine/audio/PcmData.h"
#include "platform/engine/audio/WavDecoder.h"

namespace rook::testing {

using engine::PcmData;

// A sine of `hz` on every channel (0 Hz: silence).
inline PcmData TonePcm(int channels, int frequency, double hz, double seconds, float amplitude = 0.5f) {
    PcmData pcm;
    pcm.channels = channels;
    pcm.frequency = frequency;
    const auto frames = static_cast<std::int64_t>(std::llround(seconds * frequency));
    pcm.samples.reserve(static_cast<std::size_t>(frames * channels));
    for (std::int64_t i = 0; i < frames; ++i) {
        const float v = hz > 0 ? amplitude * static_cast<float>(std::sin(2 * std::numbers::pi * hz * i / frequency)) : 0.0f;
        for (int c = 0; c < channels; ++c) pcm.samples.push_back(v);
    }
    return pcm;
}

// Single full-scale samples every `period` seconds, silence between.
inline PcmData ClicksPcm(int frequency, double seconds, double period) {
    PcmData pcm = TonePcm(1, frequency, 0, seconds);
    const auto every = static_cast<std::int64_t>(period * frequency);
    for (std::int64_t i = 0; i < pcm.frames(); i += every) pcm.samples[static_cast<std::size_t>(i)] = 1.0f;
    return pcm;
}

enum class WavSample { U8, S16, S24, S32, F32 };

inline std::string EncodeWav(const PcmData& pcm, WavSample format = WavSample::S16) {
    const int bits = format == WavSample::U8 ? 8 : format == WavSample::S16 ? 16 : format == WavSample::S24 ? 24 : 32;
    const auto put = [](std::string& out, std::uint32_t v, int size) {
        for (int i = 0; i < size; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    std::string data;
    for (float s : pcm.samples) {
        const double c = std::clamp(static_cast<double>(s), -1.0, 1.0);
        switch (format) {
            case WavSample::U8: put(data, static_cast<std::uint32_t>(std::lround(c * 127.0) + 128), 1); break;
            case WavSample::S16: put(data, static_cast<std::uint32_t>(std::lround(c * 32767.0)), 2); break;
            case WavSample::S24: put(data, static_cast<std::uint32_t>(std::lround(c * 8388607.0)), 3); break;
            case WavSample::S32: put(data, static_cast<std::uint32_t>(std::llround(c * 2147483647.0)), 4); break;
            case WavSample::F32: {
                float f = static_cast<float>(c);
                std::uint32_t u;
                std::memcpy(&u, &f, 4);
                put(data, u, 4);
                break;
            }
        }
    }
    std::string w = "RIFF";
    put(w, static_cast<std::uint32_t>(36 + data.size()), 4);
    w += "WAVEfmt ";
    put(w, 16, 4);
    put(w, format == WavSample::F32 ? 3 : 1, 2);
    put(w, static_cast<std::uint32_t>(pcm.channels), 2);
    put(w, static_cast<std::uint32_t>(pcm.frequency), 4);
    put(w, static_cast<std::uint32_t>(pcm.frequency * pcm.channels * bits / 8), 4);
    put(w, static_cast<std::uint32_t>(pcm.channels * bits / 8), 2);
    put(w, static_cast<std::uint32_t>(bits), 2);
    w += "data";
    put(w, static_cast<std::uint32_t>(data.size()), 4);
    return w + data;
}

inline std::string ToneWav(int channels, int frequency, double hz, double seconds, float amplitude = 0.5f) {
    return EncodeWav(TonePcm(channels, frequency, hz, seconds, amplitude));
}

inline std::string ReadFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Reads a WAV file back; a test failure when it is not one.
inline PcmData ReadWav(const std::string& bytes) {
    std::string error;
    auto pcm = engine::DecodeWav(bytes, error);
    EXPECT_TRUE(pcm) << error;
    return pcm ? *pcm : PcmData{};
}

// Whether oggenc is on the PATH; tests that need Ogg skip with this reason otherwise.
inline bool HaveOggenc() { return std::system("command -v oggenc >/dev/null 2>&1") == 0; }
inline constexpr const char* kNoOggenc = "oggenc is not installed (Debian package vorbis-tools); Ogg fixtures need it";

// Ogg Vorbis of a WAV, by oggenc; nullopt when it is missing or fails.
inline std::optional<std::string> OggFromWav(const std::string& wav) {
    if (!HaveOggenc()) return std::nullopt;
    char folder[] = "/tmp/rook-oggXXXXXX";
    if (!mkdtemp(folder)) return std::nullopt;
    const std::filesystem::path dir(folder);
    WriteFileBytes(dir / "in.wav", wav);
    const std::string cmd = "oggenc -Q -q 4 --serial 1 -o '" + (dir / "out.ogg").string() + "' '" +
                            (dir / "in.wav").string() + "' >/dev/null 2>&1";
    std::optional<std::string> ogg;
    if (std::system(cmd.c_str()) == 0) ogg = ReadFileBytes(dir / "out.ogg");
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return ogg;
}

// An output that keeps the whole stream, for reading it back window by window.
class CaptureOutput final : public engine::AudioOutput {
public:
    explicit CaptureOutput(std::shared_ptr<PcmData> into) : into_(std::move(into)) {
        into_->channels = 2;
        into_->frequency = engine::AudioMixer::kMixRate;
    }
    void Write(std::span<const float> stereo) override { into_->samples.insert(into_->samples.end(), stereo.begin(), stereo.end()); }
    bool Close(std::string&) override { return true; }

private:
    std::shared_ptr<PcmData> into_;
};

// The mixer with a capturing output for one test; the mixer is left empty and without output.
class MixerCapture {
public:
    MixerCapture() : stream(std::make_shared<PcmData>()) {
        engine::AudioMixer::Instance().Reset();
        engine::AudioMixer::Instance().SetOutput(std::make_unique<CaptureOutput>(stream));
    }
    ~MixerCapture() {
        engine::AudioMixer::Instance().Reset();
        engine::AudioMixer::Instance().SetOutput(nullptr);
    }
    // Seconds into the capture: the stream's start is when the capture began.
    std::shared_ptr<PcmData> stream;
};

// The RMS level of one channel over [from, to) seconds.
inline double Rms(const PcmData& pcm, int channel, double from, double to) {
    const auto a = static_cast<std::int64_t>(from * pcm.frequency);
    const auto b = std::min<std::int64_t>(static_cast<std::int64_t>(to * pcm.frequency), pcm.frames());
    double sum = 0;
    for (std::int64_t i = a; i < b; ++i) {
        const double v = pcm.samples[static_cast<std::size_t>(i * pcm.channels + channel)];
        sum += v * v;
    }
    return b > a ? std::sqrt(sum / static_cast<double>(b - a)) : 0.0;
}

// The amplitude of the `hz` component of one channel over [from, to) seconds (Goertzel).
inline double ToneLevel(const PcmData& pcm, int channel, double from, double to, double hz) {
    const auto a = static_cast<std::int64_t>(from * pcm.frequency);
    const auto b = std::min<std::int64_t>(static_cast<std::int64_t>(to * pcm.frequency), pcm.frames());
    if (b <= a) return 0.0;
    const double w = 2 * std::numbers::pi * hz / pcm.frequency;
    const double coeff = 2 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (std::int64_t i = a; i < b; ++i) {
        const double s = pcm.samples[static_cast<std::size_t>(i * pcm.channels + channel)] + coeff * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
    return 2 * std::sqrt(std::max(power, 0.0)) / static_cast<double>(b - a);
}

}  // namespace rook::testing
