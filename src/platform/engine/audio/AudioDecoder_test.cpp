/*
 * Checks DecodeAudio on generated files: each supported WAV sample format, unusual but valid WAV
 * layouts, damaged files, and Ogg Vorbis. Most damaged inputs start from a good file and change a
 * few bytes at fixed offsets, so each one fails for a single known reason. The WAV offsets assume
 * the plain 44-byte header of EncodeWav: "fmt " at 12, "data" at 36, samples from 44. The Ogg
 * tests need an external encoder and are skipped without it.
 */
#include "platform/engine/audio/AudioDecoder.h"

#include <gtest/gtest.h>

#include "testing/AudioTest.h"

namespace rook::engine {
namespace {

using testing::EncodeWav;
using testing::TonePcm;
using testing::WavSample;

// The fixed name "sfx/test" is what the error prefix check further down looks for.
std::shared_ptr<const PcmData> Decode(const std::string& bytes, const char* ext, std::string& error) {
    return DecodeAudio(bytes, ext, "sfx/test", &error);
}

TEST(AudioDecoder, WavSampleFormatsDecodeToTheSameSignal) {
    // Two channels at 22050 Hz with a 441 Hz tone, 0.2 seconds long, at half amplitude.
    const PcmData source = TonePcm(2, 22050, 441, 0.2, 0.5f);
    struct Case {
        const char* label;
        WavSample format;
        float tolerance;
    };
    // Tolerances follow the step size of each format: 1/128 is about 0.0078 for 8 bits, below
    // 0.01, and 1/32768 is below 1/30000 for 16 bits.
    const Case cases[] = {
        {"8-bit unsigned", WavSample::U8, 1.0f / 100}, {"16-bit", WavSample::S16, 1.0f / 30000},
        {"24-bit", WavSample::S24, 1e-6f},            {"32-bit", WavSample::S32, 1e-6f},
        {"32-bit float", WavSample::F32, 1e-7f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string error;
        auto pcm = Decode(EncodeWav(source, c.format), "wav", error);
        ASSERT_TRUE(pcm) << error;
        EXPECT_EQ(pcm->channels, 2);
        EXPECT_EQ(pcm->frequency, 22050);
        ASSERT_EQ(pcm->samples.size(), source.samples.size());
        // Keeping only the largest difference gives one failure per format instead of one per
        // sample.
        float worst = 0;
        for (std::size_t i = 0; i < source.samples.size(); ++i) {
            worst = std::max(worst, std::abs(pcm->samples[i] - source.samples[i]));
        }
        EXPECT_LE(worst, c.tolerance);
        EXPECT_NEAR(pcm->seconds(), 0.2, 1e-4);
    }
}

TEST(AudioDecoder, WavLayoutsThatAreStillSound) {
    const PcmData source = TonePcm(1, 8000, 200, 0.1);
    const std::string wav = EncodeWav(source);
    // An odd-sized chunk before "fmt " is padded and stepped over.
    std::string extraChunk = wav;
    // Offset 12 is right after the RIFF header. The chunk is 4 bytes of id, 4 of size, 3 of
    // content and 1 of padding: 12 in all, though its size field says 3.
    extraChunk.insert(12, std::string("LIST\x03\0\0\0abc\0", 12));
    // A streaming writer leaves the data size unset; the bytes present count.
    std::string unsetSize = wav;
    // Bytes 40 to 43 are the size field of the "data" chunk.
    unsetSize.replace(40, 4, "\xff\xff\xff\xff");
    // The extensible format with the PCM sub-format.
    std::string extensible = wav.substr(0, 12) + "fmt " + std::string("\x28\0\0\0", 4) + wav.substr(20, 16) +
                             std::string("\x16\0\x10\0\x04\0\0\0\x01\0\0\0\0\0\x10\0\x80\0\0\xaa\0\x38\x9b\x71", 24) +
                             wav.substr(36);
    // The format tag at offset 20 must change as well, or the chunk would still declare itself
    // plain PCM.
    extensible.replace(20, 2, std::string("\xfe\xff", 2));
    for (const auto& [label, bytes] : {std::pair{"extra chunk", extraChunk}, std::pair{"unset data size", unsetSize},
                                       std::pair{"extensible", extensible}}) {
        SCOPED_TRACE(label);
        std::string error;
        auto pcm = Decode(bytes, "wav", error);
        ASSERT_TRUE(pcm) << error;
        EXPECT_EQ(pcm->frames(), source.frames());
    }
}

TEST(AudioDecoder, DamagedOrUnsupportedFilesGiveNullAndOneClearLine) {
    const std::string wav = EncodeWav(TonePcm(1, 8000, 200, 0.1));
    // The single-field edits below use the header's little-endian fields: format tag at 20,
    // channels at 22, sample rate at 24, block size at 32 and bits per sample at 34.
    std::string noRate = wav;
    noRate.replace(24, 4, std::string(4, '\0'));
    std::string adpcm = wav;
    adpcm.replace(20, 2, std::string("\x02\0", 2));
    std::string twelveBits = wav;
    twelveBits.replace(34, 2, std::string("\x0c\0", 2));
    std::string badAlign = wav;
    // One channel of 16 bits needs a block of 2 bytes, so 7 contradicts the other fields.
    badAlign.replace(32, 2, std::string("\x07\0", 2));
    std::string nineChannels = wav;
    nineChannels.replace(22, 2, std::string("\x09\0", 2));
    std::string hourLong = wav.substr(0, 44);
    hourLong.replace(40, 4, "\xff\xff\xff\xff");
    // 601 seconds of 16-bit mono at 8000 Hz is 9,616,000 bytes: one second over the length cap but
    // far under the byte cap of 67,108,864, so the length check is the one that answers.
    hourLong += std::string(8000 * 2 * 601, '\0');
    struct Case {
        const char* label;
        std::string bytes;
        const char* extension;
        const char* says;
    };
    // The cuts follow the chunk borders: 20 bytes end inside "fmt ", 36 end right after it. "Data
    // before fmt" swaps the two chunks by joining the pieces from 36 and from 12.
    const Case cases[] = {
        {"empty", "", "wav", "not a WAV file"},
        {"header only", wav.substr(0, 20), "wav", "truncated inside its \"fmt \" chunk"},
        {"no data chunk", wav.substr(0, 36), "wav", "no \"data\" chunk"},
        {"data cut short", wav.substr(0, wav.size() - 100), "wav", "truncated: its \"data\" chunk holds"},
        {"rate 0", noRate, "wav", "sample rate 0 Hz is out of range"},
        {"ADPCM", adpcm, "wav", "sample format 2 is not supported"},
        {"12-bit", twelveBits, "wav", "12 bits are not supported"},
        {"block size wrong", badAlign, "wav", "block size 7"},
        {"nine channels", nineChannels, "wav", "9 channels"},
        {"over the length cap", hourLong, "wav", "longer than the 600 s cap"},
        {"data before fmt", wav.substr(0, 12) + wav.substr(36) + wav.substr(12, 24), "wav", "before its \"fmt \""},
        {"binary chunk id cut", wav.substr(0, 12) + std::string("\x01\x02\x03\x04\xff\0\0\0", 8), "wav",
         "truncated inside a damaged chunk"},
        {"a WAV named .ogg", wav, "ogg", "not an Ogg file"},
        {"mp3", "ID3", "mp3", "not an audio format the engine decodes"},
        {"too big", std::string(kMaxAudioBytes + 1, 'x'), "wav", "byte cap"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string error;
        EXPECT_EQ(Decode(c.bytes, c.extension, error), nullptr);
        // rfind with position 0 can only match at the start, so this tests for a prefix.
        EXPECT_EQ(error.rfind("audio 'sfx/test': ", 0), 0u) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        // The damaged chunk id holds control bytes; the message must still be a single line.
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

class AudioDecoderOgg : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so the bodies can rely on ogg_
        // being filled.
        if (!testing::HaveOggenc()) GTEST_SKIP() << testing::kNoOggenc;
        auto ogg = testing::OggFromWav(EncodeWav(TonePcm(2, 44100, 660, 1.0, 0.5f)));
        ASSERT_TRUE(ogg);
        ogg_ = *ogg;
    }
    std::string ogg_;
};

TEST_F(AudioDecoderOgg, DecodesTheToneAtItsRateAndLength) {
    std::string error;
    auto pcm = Decode(ogg_, "ogg", error);
    ASSERT_TRUE(pcm) << error;
    EXPECT_EQ(pcm->channels, 2);
    EXPECT_EQ(pcm->frequency, 44100);
    // frames() counts one per moment, not one per channel: 1.0 second at 44100 Hz is 44100 even in
    // stereo.
    EXPECT_EQ(pcm->frames(), 44100);
    for (int channel : {0, 1}) {
        // The level is measured from 0.2 to 0.8 seconds, away from both ends. Vorbis is lossy,
        // hence the margin of 0.03 around the amplitude of 0.5.
        EXPECT_NEAR(testing::ToneLevel(*pcm, channel, 0.2, 0.8, 660), 0.5, 0.03);
        // 440 Hz was never in the source, so a low level there shows that the energy sits at the
        // right pitch.
        EXPECT_LT(testing::ToneLevel(*pcm, channel, 0.2, 0.8, 440), 0.02);
    }
}

TEST_F(AudioDecoderOgg, TruncatedOrCorruptOggIsRefused) {
    std::string flipped = ogg_;
    // XOR with a nonzero value always changes the byte, whatever the encoder wrote there.
    flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x55);
    std::string secondPageBroken = ogg_;
    // The search starts at 4 to step over the "OggS" that opens the first page.
    const std::size_t second = ogg_.find("OggS", 4);
    ASSERT_NE(second, std::string::npos);
    secondPageBroken[second + 1] = 'x';
    struct Case {
        const char* label;
        std::string bytes;
        const char* says;
    };
    // Cutting at the last "OggS" removes exactly the final page, so the remaining pages are whole
    // and only the end-of-stream mark is gone.
    const Case cases[] = {
        {"cut in half", ogg_.substr(0, ogg_.size() / 2), "truncated"},
        {"cut at a page boundary", ogg_.substr(0, ogg_.rfind("OggS")), "without an end-of-stream page"},
        {"a byte flipped", flipped, "fails its checksum"},
        {"a page header broken", secondPageBroken, "no page header at byte"},
        {"first bytes only", ogg_.substr(0, 10), "truncated inside page 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string error;
        EXPECT_EQ(Decode(c.bytes, "ogg", error), nullptr);
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    // Bytes after the end of the stream are not part of it.
    std::string error;
    auto pcm = Decode(ogg_ + "trailing", "ogg", error);
    ASSERT_TRUE(pcm) << error;
    // The same frame count as for the untouched file: the extra bytes add no sound and cause no
    // error.
    EXPECT_EQ(pcm->frames(), 44100);
}

}  // namespace
}  // namespace rook::engine
