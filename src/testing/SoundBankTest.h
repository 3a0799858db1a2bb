#pragma once
// Shared by the sound-bank tests: bank files made the way the content build makes them (a zip
// archive with the manifest "bank.json" and WAV clips), from tones whose level and pitch the
// mix tests can find again in the stream.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "testing/AudioTest.h"
#include "testing/BundleTest.h"

namespace rook::testing {

// One bank under construction: events with their tone clips, written by Bytes().
class BankFile {
public:
    explicit BankFile(std::string name) : name_(std::move(name)) {}

    // A tone clip of `seconds` at `hz`, mono 8 kHz (small and exact in length).
    BankFile& Clip(const std::string& entry, double hz, double seconds, float amplitude = 0.5f) {
        clips_[entry] = {ToneWav(1, 8000, hz, seconds, amplitude), seconds};
        return *this;
    }
    // A clip entry with bytes of the test's own (a broken one, say).
    BankFile& RawClip(const std::string& entry, std::string bytes, double seconds) {
        clips_[entry] = {std::move(bytes), seconds};
        return *this;
    }
    BankFile& Event(std::uint32_t id, const std::string& clip, bool loop = false, double volume = 1.0) {
        nlohmann::json e = {{"id", id}, {"name", "Event_" + std::to_string(id)}, {"clip", clip}, {"loop", loop},
                            {"volume", volume}, {"seconds", clips_.at(clip).second}};
        events_.push_back(std::move(e));
        return *this;
    }
    // A switch event: state -> clip; `def` the default state.
    BankFile& SwitchEvent(std::uint32_t id, std::uint32_t group, std::uint32_t def,
                          const std::vector<std::pair<std::uint32_t, std::string>>& states) {
        nlohmann::json list = nlohmann::json::array();
        for (const auto& [state, clip] : states)
            list.push_back({{"state", state}, {"clip", clip}, {"seconds", clips_.at(clip).second}});
        events_.push_back({{"id", id}, {"switch", {{"group", group}, {"default", def}, {"states", list}}}});
        return *this;
    }
    nlohmann::json Manifest() const { return {{"format", 1}, {"name", name_}, {"events", events_}}; }

    // The bank file; `manifest` replaces the manifest's text when given.
    std::string Bytes(const std::optional<std::string>& manifest = std::nullopt) const {
        engine::ZipWriter zip;
        zip.Add("bank.json", manifest ? *manifest : Manifest().dump());
        for (const auto& [entry, clip] : clips_) zip.Add(entry, clip.first);
        return zip.Zip();
    }

    const std::string& name() const { return name_; }

private:
    std::string name_;
    std::map<std::string, std::pair<std::string, double>> clips_;
    std::vector<nlohmann::json> events_;
};

// The middleware's settings resource as a package carries it.
inline std::string SettingsJson(const std::string& defaultBankPath = "") {
    return nlohmann::json{{"type", "SonaraInitializationSettings"}, {"defaultBankPath", defaultBankPath}}.dump();
}

}  // namespace rook::testing
