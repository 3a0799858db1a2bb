/*
 * Packs throwaway copies of the example game and checks what becomes of their sound banks. A test
 * changes files of its copy and runs the whole ContentPacker on it through Pack(). It then reads
 * the resulting bank back with sound::SoundBank::Read, or compares the message of the exception
 * that stopped the build, or looks at the warnings. The bank report is a text asset within a
 * bundle, so it has to be searched for in the packed bundles.
 */
#include "cli/pack/SoundBankBuilder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include "cli/pack/ContentPacker.h"
#include "platform/engine/assets/AssetBundle.h"
#include "platform/engine/assets/TextAsset.h"
#include "platform/engine/device/Console.h"
#include "platform/sound/SoundBank.h"
#include "testing/AudioTest.h"
#include "util/Util/Util.h"

namespace rook::pack {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

const fs::path kExample = fs::path(ROOK_SOURCE_DIR) / "examples" / "game";

class BankPacker : public ::testing::Test {
protected:
    // The process id in the folder name keeps test processes that run at the same time apart.
    // Working on a copy lets a test damage files while kExample stays as it is.
    void SetUp() override {
        dir = fs::temp_directory_path() / ("rook-bankpack-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::copy(kExample, dir / "project", fs::copy_options::recursive);
        project = dir / "project";
        engine::Console::SetWriter([](engine::LogType, std::string_view) {});
    }
    void TearDown() override {
        engine::AssetBundle::UnloadAllAssetBundles(true);
        engine::Console::SetWriter({});
        fs::remove_all(dir);
    }
    // Reads the project from disk again on each call, so edits made since the last call count. The
    // platform is fixed, which is why the tests look below Bundles/Android/.
    PackResult Pack() { return ContentPacker(ContentProject::Read(project), "Android").Run(); }
    static void Write(const fs::path& file, const std::string& bytes) { testing::WriteFileBytes(file, bytes); }
    // Edits the parsed source and writes it back, so a case differs from the working example only
    // in the part it touches.
    void EditBank(const std::function<void(nlohmann::json&)>& edit) {
        const fs::path file = project / "Sound" / "Main" / "bank.json";
        nlohmann::json j = nlohmann::json::parse(testing::ReadFileBytes(file));
        edit(j);
        Write(file, j.dump());
    }
    // The bank report as packed: the text asset in whichever bundle holds it.
    static std::string PackedReport(const PackResult& r) {
        for (const auto& [name, file] : r.files) {
            if (name.rfind("Bundles/Android/", 0) != 0) continue;
            const std::string bundleName = name.substr(std::string("Bundles/Android/").size());
            // The bundle does not start at the first byte of the file: it is loaded from behind as
            // many bytes as NameBytes gives for its name.
            const size_t offset = Util::NameBytes(bundleName).size();
            auto bundle = engine::AssetBundle::LoadFromMemory(file.bytes, offset);
            // The version_list lies under the same prefix, so a file that yields no bundle is
            // passed over instead of failing the test.
            if (!bundle) continue;
            auto text = bundle->LoadAsset<engine::TextAsset>("soundbanksinfo");
            // Copied into a string of its own before the bundle is unloaded, so the result does
            // not depend on the asset afterwards.
            std::string out = text ? text->text() : "";
            bundle->Unload(true);
            if (!out.empty()) return out;
        }
        return "";
    }

    fs::path dir, project;
};

TEST_F(BankPacker, TheExampleBankIsPackedWithItsReport) {
    const PackResult r = Pack();
    ASSERT_TRUE(r.files.count("Main.bnk"));
    std::string error;
    auto bank = sound::SoundBank::Read(r.files.at("Main.bnk").bytes, "Main", &error);
    ASSERT_TRUE(bank) << error;
    EXPECT_EQ(bank->events().size(), 3u);
    EXPECT_TRUE(bank->Find(1001)->loop);
    EXPECT_NEAR(bank->Find(1001)->ClipFor(0)->seconds(), 1.6, 1e-3) << "the four notes of the tone";
    // Event 2002 chooses its clip by the value passed in, so 3101 and 3102 must lead to different
    // clips.
    EXPECT_NE(bank->Find(2002)->ClipFor(3101), bank->Find(2002)->ClipFor(3102));

    pugi::xml_document report;
    // PackedReport gives "" when no bundle holds the report, and pugixml refuses an empty
    // document, so a report that was not packed fails here.
    ASSERT_TRUE(report.load_string(PackedReport(r).c_str()));
    auto main = report.select_node("//SoundBank[ShortName='Main']").node();
    ASSERT_TRUE(main);
    std::vector<std::string> ids;
    for (auto e : main.child("IncludedEvents").children("Event")) ids.push_back(e.attribute("Id").value());
    // The ids are compared in document order, so this holds the order of the events in the report
    // as well as their presence.
    EXPECT_EQ(ids, (std::vector<std::string>{"1001", "2001", "2002"}));

    // The version list is packed compressed and has to be unzipped before its text can be
    // searched.
    const std::string list = Util::Unzip(r.files.at("Bundles/Android/version_list").bytes);
    EXPECT_THAT(list, HasSubstr("Main.bnk=")) << "a bank is content a hot update can bring";
    EXPECT_EQ(Pack().files.at("Main.bnk").bytes, r.files.at("Main.bnk").bytes) << "the same bytes every build";
}

TEST_F(BankPacker, ClipFilesOfTheFolderGoInAsTheyAre) {
    // The last argument is the length in seconds, which the packed clip must still have when the
    // bank is read back.
    const std::string wav = testing::ToneWav(1, 8000, 440, 0.25);
    Write(project / "Sound" / "Main" / "sfx" / "bell.wav", wav);
    EditBank([](auto& j) { j["events"].push_back({{"id", 2003}, {"clip", "sfx/bell.wav"}}); });
    const PackResult r = Pack();
    auto bank = sound::SoundBank::Read(r.files.at("Main.bnk").bytes, "Main", nullptr);
    ASSERT_TRUE(bank);
    EXPECT_NEAR(bank->Find(2003)->ClipFor(0)->seconds(), 0.25, 1e-6);
}

TEST_F(BankPacker, WhatTheGameCouldNotPlayStopsTheBuildNamingTheFile) {
    // A complete bank with one event and one tone, so only its place or its id can be at fault.
    // Its id 2001 is also in Main, which the first case needs. In nlohmann's braces a list of
    // pairs that start with a string becomes an object, while {440, 0.1} stays an array.
    const std::string other = nlohmann::json{{"events", {{{"id", 2001}, {"clip", "t"}}}},
                                             {"tones", {{"t", {{"notes", {{440, 0.1}}}}}}}}.dump();
    const struct {
        const char* what;
        std::function<void()> damage;
        const char* says;
    } cases[] = {
        {"an event in two banks", [&] { Write(project / "Sound" / "Other" / "bank.json", other); },
         "the event 2001 is in the bank Main too"},
        {"a wave of no kind", [&] { EditBank([](auto& j) { j["tones"]["click"]["wave"] = "organ"; }); },
         "tone \"click\": the wave \"organ\""},
        {"a clip not there", [&] { EditBank([](auto& j) { j["events"][1]["clip"] = "gone.wav"; }); }, "gone.wav is not there"},
        {"a clip outside the folder", [&] { EditBank([](auto& j) { j["events"][1]["clip"] = "../../stage"; }); },
         "is outside the bank folder"},
        {"a clip of no format", [&] { EditBank([](auto& j) { j["events"][1]["clip"] = "notes.txt"; }); },
         "neither a tone of \"tones\" nor a .wav or .ogg file"},
        {"a broken clip file",
         [&] {
             // Twelve bytes with the RIFF and WAVE marks but no chunk behind them. The event is
             // pointed at the file too, so that the build has to read it.
             Write(project / "Sound" / "Main" / "bad.wav", "RIFF....WAVE");
             EditBank([](auto& j) { j["events"][1]["clip"] = "bad.wav"; });
         },
         "Main/bad.wav"},
        {"an event without a clip", [&] { EditBank([](auto& j) { j["events"][1].erase("clip"); }); }, "has neither \"clip\" nor \"switch\""},
        {"an id of no kind", [&] { EditBank([](auto& j) { j["events"][1]["id"] = -3; }); }, "an event has no \"id\""},
        {"a source that is no JSON", [&] { Write(project / "Sound" / "Main" / "bank.json", "{"); }, "bank.json is not a JSON object"},
        {"a bank name that is no file name", [&] { Write(project / "Sound" / "my bank" / "bank.json", other); }, "is no bank name"},
        {"the report's place taken",
         [&] { Write(project / "Assets" / "BundleResources" / "SonaraInfo" / "Android" / "SoundbanksInfo.xml", "<x/>"); },
         "is made by the content build"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh copy, or the damage of earlier cases would add up and an
        // earlier error could hide the one expected.
        fs::remove_all(project);
        fs::copy(kExample, project, fs::copy_options::recursive);
        c.damage();
        try {
            Pack();
            // Reached only when the build went through. ADD_FAILURE does not end the test, so the
            // remaining cases still run.
            ADD_FAILURE() << "packed";
        } catch (const std::runtime_error& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.says));
        }
    }
}

TEST_F(BankPacker, AFolderWithoutBankSourceIsWarnedAboutAndLeftOut) {
    // A valid clip, so the absent bank.json is the only thing wrong with the folder, and that must
    // give a warning, not an exception.
    Write(project / "Sound" / "Loose" / "a.wav", testing::ToneWav(1, 8000, 440, 0.1));
    const PackResult r = Pack();
    EXPECT_FALSE(r.files.count("Loose.bnk"));
    EXPECT_THAT(r.warnings, ::testing::Contains(HasSubstr("has no bank.json")));
}

}  // namespace
}  // namespace rook::pack
