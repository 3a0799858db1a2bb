/*
 * Checks how a bank file is read: each test builds a zip in memory with BankFile, hands its bytes
 * to SoundBank::Read and looks at the bank or at the error line that comes back. Main() is the
 * sound bank the tests start from, and the damage cases are that bank with one thing changed. A
 * last test covers the rule for bank names without reading a bank.
 */
#include "platform/sound/SoundBank.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "testing/SoundBankTest.h"

namespace rook::sound {
namespace {

using ::testing::HasSubstr;
using testing::BankFile;

// Three clips serve three events: 1001 and 1002 share the music clip, and 2001 chooses by the
// state of group 30, with 31 as its default. The damage cases reach the events by position, so
// events[0] is 1001, events[1] is 1002 and events[2] is 2001; a new order here would break them.
BankFile Main() {
    return BankFile("Main")
        .Clip("clips/music.wav", 220, 0.5)
        .Clip("clips/soft.wav", 300, 0.1)
        .Clip("clips/hard.wav", 900, 0.1)
        .Event(1001, "clips/music.wav", true, 0.8)
        .Event(1002, "clips/music.wav")
        .SwitchEvent(2001, 30, 31, {{31, "clips/soft.wav"}, {32, "clips/hard.wav"}});
}

TEST(SoundBank, ReadsEventsAndDecodesEachClipOnce) {
    std::string error;
    auto bank = SoundBank::Read(Main().Bytes(), "Main", &error);
    ASSERT_TRUE(bank) << error;
    EXPECT_EQ(bank->name(), "Main");
    EXPECT_EQ(bank->events().size(), 3u);
    EXPECT_EQ(bank->clipCount(), 3u) << "two events on one clip share its decoding";
    const BankEvent* music = bank->Find(1001);
    ASSERT_TRUE(music);
    EXPECT_TRUE(music->loop);
    EXPECT_FLOAT_EQ(music->volume, 0.8f);
    EXPECT_NEAR(music->ClipFor(0)->seconds(), 0.5, 1e-9);
    // Compares the pointers, not the samples: both events must hold the very same decoded clip.
    EXPECT_EQ(music->ClipFor(0), bank->Find(1002)->ClipFor(0));
    EXPECT_FALSE(bank->Find(9999));
}

TEST(SoundBank, ASwitchEventPicksItsClipByStateAndFallsBackToTheDefault) {
    // The error string is optional: null is passed here, for a bank that reads well.
    auto bank = SoundBank::Read(Main().Bytes(), "Main", nullptr);
    ASSERT_TRUE(bank);
    const BankEvent* hit = bank->Find(2001);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->switchGroup, 30u);
    auto soft = hit->ClipFor(31), hard = hit->ClipFor(32);
    EXPECT_NE(soft, hard);
    EXPECT_EQ(hit->ClipFor(0), soft) << "a state never set";
    EXPECT_EQ(hit->ClipFor(77), soft) << "a state without a clip";
}

// Every way a bank file can be damaged is refused whole, with a line that says which bank and what.
TEST(SoundBank, ADamagedBankIsRefusedWithWhatIsWrong) {
    // Edits a fresh copy of the manifest and packs it with Main()'s clips, so the edit is the one
    // thing wrong in the bytes.
    const auto manifest = [](const std::function<void(nlohmann::json&)>& edit) {
        nlohmann::json m = Main().Manifest();
        edit(m);
        return Main().Bytes(m.dump());
    };
    // Each row gives the damage, the bytes and a part of the message they must lead to. A zip
    // keeps its directory at the end, so the first 300 bytes alone are no archive. The id
    // 4294967296 is 2^32, one more than 32 bits can hold.
    struct Case {
        const char* what;
        std::string bytes;
        const char* says;
    } cases[] = {
        {"no zip", "just some bytes", "not a zip archive"},
        {"cut short", Main().Bytes().substr(0, 300), "not a zip archive"},
        {"no manifest", engine::ZipWriter().Add("clips/x.wav", testing::ToneWav(1, 8000, 200, 0.1)).Zip(), "no entry \"bank.json\""},
        {"manifest not JSON", Main().Bytes("{oops"), "bank.json is not JSON"},
        {"another format", manifest([](auto& m) { m["format"] = 2; }), "not of format 1"},
        {"another bank's manifest", manifest([](auto& m) { m["name"] = "Other"; }), "does not name the bank \"Main\""},
        {"no events", manifest([](auto& m) { m.erase("events"); }), "no \"events\" list"},
        {"event without id", manifest([](auto& m) { m["events"][0].erase("id"); }), "event #1 has no \"id\""},
        {"id out of range", manifest([](auto& m) { m["events"][0]["id"] = 4294967296ull; }), "not an id"},
        {"event twice", manifest([](auto& m) { m["events"][1]["id"] = 1001; }), "event 1001 is given twice"},
        {"volume past 1", manifest([](auto& m) { m["events"][0]["volume"] = 1.5; }), "\"volume\" is not a number from 0 to 1"},
        {"missing clip entry", manifest([](auto& m) { m["events"][0]["clip"] = "clips/gone.wav"; }), "no entry \"clips/gone.wav\""},
        {"clip of another kind", manifest([](auto& m) { m["events"][0]["clip"] = "clips/x.mp3"; }), "neither .wav nor .ogg"},
        {"length that lies", manifest([](auto& m) { m["events"][0]["seconds"] = 3.0; }), "not the \"seconds\""},
        {"default state without clip", manifest([](auto& m) { m["events"][2]["switch"]["default"] = 99; }),
         "default switch state 99 has no clip"},
        {"corrupt clip", BankFile("Main").RawClip("clips/bad.wav", "RIFF\x10\0\0\0WAVEjunk", 0.1).Event(1, "clips/bad.wav").Bytes(),
         "bad.wav"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(SoundBank::Read(c.bytes, "Main", &error));
        // The start of the line is the same for every kind of damage and names the bank that was
        // asked for.
        EXPECT_THAT(error, HasSubstr("the sound bank \"Main\" is damaged"));
        EXPECT_THAT(error, HasSubstr(c.says));
    }
}

TEST(SoundBank, AnEntryLargerThanItsCapIsRefusedBeforeItIsInflated) {
    // A manifest of 2 MiB of spaces deflates to a few KiB; its size alone refuses it.
    const std::string huge = Main().Manifest().dump() + std::string(2 << 20, ' ');
    // Spaces after the JSON leave it valid, so only the size can refuse it: 2097152 bytes and more
    // against a cap of 1048576.
    std::string error;
    EXPECT_FALSE(SoundBank::Read(Main().Bytes(huge), "Main", &error));
    EXPECT_THAT(error, HasSubstr("more than 1048576"));
}

TEST(SoundBank, NamesAreFileNamesOfTheirOwn) {
    for (const char* ok : {"Main", "ui_sfx", "Music-2", "v1.2"}) EXPECT_TRUE(SoundBank::IsValidName(ok)) << ok;
    // The explicit length 3 keeps the NUL inside "x\0y", which would otherwise end the string
    // after the x. The 65 letters are one more than a name may have.
    for (const std::string& bad : {std::string(), std::string(".hidden"), std::string("../Main"), std::string("a/b"),
                                  std::string("a\\b"), std::string("sp ace"), std::string("x\0y", 3), std::string(65, 'a')})
        EXPECT_FALSE(SoundBank::IsValidName(bad)) << bad;
}

}  // namespace
}  // namespace rook::sound
