/*
 * Checks that a clip built by FromFile carries the channels, rate and sample count of its headers,
 * and that damaged input gives null plus an error naming the clip. Valid files are made by the Wav
 * and Ogg helpers and then altered at fixed byte offsets. The edits therefore depend on the layout
 * those helpers write, with "fmt " at byte 12 and "data" at byte 36.
 */
#include "platform/engine/assets/AudioClip.h"

#include <gtest/gtest.h>

#include "platform/engine/assets/AudioHeader.h"
#include "testing/BundleTest.h"

namespace rook::engine {
namespace {

using AudioClipTest = EngineTest;

TEST_F(AudioClipTest, ReadsLengthChannelsAndRateFromTheHeaders) {
    struct Case {
        const char* label;
        std::string bytes;
        const char* extension;
        int channels;
        int frequency;
        std::int64_t samples;
    };
    // The inserted chunk takes 4 + 4 + 3 + 1 = 12 bytes, so "fmt " moves from byte 12 to 24, where
    // the reader must land after adding the pad byte.
    std::string padded = Wav(2, 8000, 4000);
    // A chunk before "fmt " (odd-sized, so padded) must be stepped over.
    padded.insert(12, std::string("LIST\x03\0\0\0abc\0", 12));
    std::string streamed = Wav(1, 16000, 1600);
    streamed.replace(40, 4, "\xff\xff\xff\xff");  // a data size left unset by a streaming writer
    const Case cases[] = {
        {"mono WAV", Wav(1, 22050, 11025), "wav", 1, 22050, 11025},
        {"WAV with an extra chunk", padded, "wav", 2, 8000, 4000},
        {"WAV with an unset data size", streamed, "wav", 1, 16000, 1600},
        {"stereo Ogg Vorbis", Ogg(2, 44100, 132300), "ogg", 2, 44100, 132300},
        {"Ogg with trailing bytes", Ogg(1, 48000, 24000) + "junk", "ogg", 1, 48000, 24000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto clip = AudioClip::FromFile(c.bytes, c.extension, "clip");
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->channels(), c.channels);
        EXPECT_EQ(clip->frequency(), c.frequency);
        EXPECT_EQ(clip->samples(), c.samples);
        EXPECT_FLOAT_EQ(clip->length(), static_cast<float>(c.samples) / c.frequency);
    }
    // Odd but readable files must load without an error, not merely load.
    EXPECT_TRUE(Logged(LogType::Error).empty());
}

TEST_F(AudioClipTest, DamagedFilesGiveNullAndAnError) {
    const std::string wav = Wav(1, 22050, 100);
    std::string noRate = wav;
    // Byte 24 is the sample rate: the "fmt " body starts at 20 and the rate lies 4 bytes into it.
    noRate.replace(24, 4, std::string(4, '\0'));
    // Keeps the 12-byte RIFF header, then puts everything from byte 36 before the 24-byte "fmt "
    // chunk.
    std::string dataFirst = wav.substr(0, 12) + wav.substr(36) + wav.substr(12, 24);
    const std::string ogg = Ogg(2, 44100, 1000);
    std::string opus = ogg;
    // The replacement is also 7 bytes long, so only the signature changes and no offset moves.
    opus.replace(opus.find("\x01vorbis"), 7, "OpusHea");
    struct Case {
        const char* label;
        std::string bytes;
        const char* extension;
        const char* says;
    };
    const Case cases[] = {
        {"empty", "", "wav", "not a WAV file"},
        {"an Ogg named .wav", ogg, "wav", "not a WAV file"},
        {"header only", wav.substr(0, 20), "wav", "no complete \"fmt \" chunk"},
        {"no data chunk", wav.substr(0, 36), "wav", "no \"data\" chunk"},
        {"rate 0", noRate, "wav", "damaged"},
        {"data before fmt", dataFirst, "wav", "before its \"fmt \" chunk"},
        {"a WAV named .ogg", wav, "ogg", "not an Ogg file"},
        {"first page cut", ogg.substr(0, 40), "ogg", "cut short"},
        {"not Vorbis", opus, "ogg", "not a Vorbis stream"},
        {"mp3", "ID3", "mp3", "not an audio format"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(AudioClip::FromFile(c.bytes, c.extension, c.label), nullptr);
        EXPECT_EQ(CountLogged(LogType::Error, "AudioClip '" + std::string(c.label) + "'"), 1);
        // Two cases expect "not a WAV file" and the loop does not clear the log, so the count may
        // exceed one.
        EXPECT_GE(CountLogged(LogType::Error, c.says), 1) << Logged(LogType::Error).back();
    }
    EXPECT_EQ(AudioClip::Create("bad", 10, 0, 44100), nullptr);
    EXPECT_EQ(CountLogged(LogType::Error, "AudioClip.Create of 'bad'"), 1);
}

}  // namespace
}  // namespace rook::engine
