/*
 * Builds one sound bank from each project sound folder that has a source file, plus an XML report
 * listing the banks and their events. For each folder a Bank reads the JSON source, renders or
 * loads the clips it names, decodes them for their lengths, and zips them with a manifest that is
 * then read back as a check. The events each bank hands back feed a check that ids are unique
 * across all banks, and then the report. Any fault ends the whole build with an exception, while a
 * folder without a source file only gives a warning.
 */
#include "cli/pack/SoundBankBuilder.h"

#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include "cli/pack/ZipWriter.h"
#include "platform/engine/audio/AudioDecoder.h"
#include "platform/sound/SoundBank.h"
#include "platform/sound/ToneWave.h"

namespace rook::pack {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Marks errors whose text already names the file, so that SoundBankBuilder::Build can pass them on
// without putting the folder in front.
struct Fail : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string ReadFile(const fs::path& file, std::size_t cap) {
    std::error_code ec;
    const auto size = fs::file_size(file, ec);
    if (ec) throw Fail("cannot read " + file.string());
    // The size is checked before anything is read, so an oversized file is never loaded into
    // memory.
    if (size > cap) throw Fail(file.string() + " is larger than " + std::to_string(cap) + " bytes");
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Reads one entry of "tones". Only "notes" is required; the other keys keep the defaults of
// ToneDescription when absent, and a key of the wrong type is an error rather than ignored.
sound::ToneDescription Tone(const json& j, const std::string& where) {
    if (!j.is_object()) throw Fail(where + " is not an object");
    sound::ToneDescription t;
    if (j.contains("wave")) {
        if (!j["wave"].is_string()) throw Fail(where + ": \"wave\" is not a text");
        t.wave = j["wave"].get<std::string>();
    }
    auto number = [&](const char* key, double& into) {
        if (!j.contains(key)) return;
        if (!j[key].is_number()) throw Fail(where + ": \"" + key + "\" is not a number");
        into = j[key].get<double>();
    };
    number("volume", t.volume);
    number("ramp", t.rampSeconds);
    if (j.contains("rate")) {
        // A rate written with a decimal point, such as 44100.0, parses as a floating-point number
        // and is refused here.
        if (!j["rate"].is_number_integer()) throw Fail(where + ": \"rate\" is not a whole number");
        t.rate = j["rate"].get<int>();
    }
    if (!j.contains("notes") || !j["notes"].is_array()) throw Fail(where + " has no \"notes\" list");
    for (const auto& n : j["notes"]) {
        if (!n.is_array() || n.size() != 2 || !n[0].is_number() || !n[1].is_number())
            throw Fail(where + ": a note is not [frequency, seconds]");
        t.notes.push_back({n[0].get<double>(), n[1].get<double>()});
    }
    // The checks above cover the JSON types; whether the values make a usable tone is left to the
    // description itself.
    if (std::string problem = t.Problem(); !problem.empty()) throw Fail(where + ": " + problem);
    return t;
}

// Builds one bank: its clips resolved, decoded to check them and to give their lengths, and
// written with the manifest the middleware reads.
class Bank {
public:
    Bank(std::string name, fs::path folder) : name_(std::move(name)), folder_(std::move(folder)) {}

    // Returns the finished bank as bytes and appends an (id, name) pair to `events` for each
    // event, with an empty name where the source gives none. It fills the clip and entry members
    // as it goes, so a Bank is built once and then dropped.
    std::string Build(std::vector<std::pair<std::uint32_t, std::string>>& events) {
        const fs::path sourceFile = folder_ / SoundBankBuilder::kSource;
        where_ = sourceFile.string();
        // With exceptions turned off, broken JSON comes back as a discarded value, which is not an
        // object, so the next check reports both cases.
        const json source = json::parse(ReadFile(sourceFile, SoundBankBuilder::kMaxSourceBytes), nullptr, false);
        if (!source.is_object()) throw Fail(where_ + " is not a JSON object");
        if (source.contains("tones")) {
            if (!source["tones"].is_object()) throw Fail(where_ + ": \"tones\" is not an object");
            tones_ = source["tones"];
        }
        if (!source.contains("events") || !source["events"].is_array() || source["events"].empty())
            throw Fail(where_ + " has no \"events\" list");
        if (source["events"].size() > sound::SoundBank::kMaxEvents)
            throw Fail(where_ + " has more than " + std::to_string(sound::SoundBank::kMaxEvents) + " events");
        json manifest = {{"format", sound::SoundBank::kFormat}, {"name", name_}, {"events", json::array()}};
        for (const auto& e : source["events"]) {
            // The order of these tests matters, since each one makes the next read valid. Negative
            // and fractional ids fail the unsigned test. The range is checked on 64 bits because
            // narrowing first would turn 4294967297 into 1 and let it through.
            if (!e.is_object() || !e.contains("id") || !e["id"].is_number_unsigned() || e["id"].get<std::uint64_t>() == 0 ||
                e["id"].get<std::uint64_t>() > 0xFFFFFFFFull)
                throw Fail(where_ + ": an event has no \"id\" from 1 to 4294967295");
            const auto id = e["id"].get<std::uint32_t>();
            const std::string at = where_ + ": event " + std::to_string(id);
            json out = {{"id", id}};
            if (e.contains("name")) {
                if (!e["name"].is_string()) throw Fail(at + ": \"name\" is not a text");
                out["name"] = e["name"];
            }
            if (e.contains("loop")) {
                if (!e["loop"].is_boolean()) throw Fail(at + ": \"loop\" is not true or false");
                out["loop"] = e["loop"];
            }
            if (e.contains("volume")) {
                if (!e["volume"].is_number() || e["volume"].get<double>() < 0 || e["volume"].get<double>() > 1)
                    throw Fail(at + ": \"volume\" is not a number from 0 to 1");
                out["volume"] = e["volume"];
            }
            // An event either picks its clip by a switch state or has one fixed clip. When
            // "switch" is present, a "clip" on the event itself is not looked at.
            if (e.contains("switch")) {
                const json& sw = e["switch"];
                if (!sw.is_object() || !sw.contains("group") || !sw.contains("default") || !sw.contains("states") ||
                    !sw["states"].is_array())
                    throw Fail(at + ": \"switch\" needs \"group\", \"default\" and a \"states\" list");
                json states = json::array();
                for (const auto& s : sw["states"]) {
                    if (!s.is_object() || !s.contains("state") || !s.contains("clip"))
                        throw Fail(at + ": a switch state needs \"state\" and \"clip\"");
                    json state = {{"state", s["state"]}};
                    // Adds "clip" and "seconds" to this state, so each state carries its own
                    // length and the event itself has none.
                    Clip(s["clip"], state, at);
                    states.push_back(std::move(state));
                }
                // The group and default are copied as they stand; this builder resolves only the
                // clips of the states.
                out["switch"] = {{"group", sw["group"]}, {"default", sw["default"]}, {"states", std::move(states)}};
            } else {
                if (!e.contains("clip")) throw Fail(at + " has neither \"clip\" nor \"switch\"");
                Clip(e["clip"], out, at);
            }
            manifest["events"].push_back(std::move(out));
            events.emplace_back(id, e.value("name", std::string()));
        }
        // The manifest can only be written now, because the clip lengths come from decoding, yet
        // it is put in front of the clips as the first entry.
        entries_.insert(entries_.begin(), ZipEntry{sound::SoundBank::kManifestEntry, manifest.dump(1), false});
        std::string bytes = ZipWriter::Build(entries_, name_);
        // What the middleware would refuse stops the build here, not the game later.
        std::string error;
        if (!sound::SoundBank::Read(bytes, name_, &error)) throw Fail(where_ + ": " + error);
        return bytes;
    }

private:
    // The clip `name` into `holder` ("clip", "seconds"); each one goes into the bank once.
    void Clip(const json& value, json& holder, const std::string& at) {
        if (!value.is_string() || value.get<std::string>().empty()) throw Fail(at + ": \"clip\" is not a name");
        const std::string name = value.get<std::string>();
        // Clips are known by the name the source uses. Two events that both name "hit.wav" decode
        // it once and share one entry and one length.
        auto known = clips_.find(name);
        if (known == clips_.end()) {
            std::string entry, bytes, extension;
            // A tone wins over a file: a name found in "tones" is rendered to a wav and the folder
            // is not searched.
            if (tones_.contains(name)) {
                entry = "clips/" + name + ".wav";
                extension = "wav";
                bytes = sound::ToneWave::Render(Tone(tones_[name], where_ + ": tone \"" + name + "\""));
            } else {
                // Normalizing first exposes names that climb out: in the folder S/ui,
                // "sub/../../x.wav" becomes S/x.wav, which is "../x.wav" from the bank folder and
                // is refused. An absolute name replaces the folder in the join, so it ends up
                // outside as well, or has no relative path at all.
                const fs::path file = (folder_ / name).lexically_normal();
                const std::string rel = file.lexically_relative(folder_).generic_string();
                if (rel.empty() || rel.rfind("..", 0) == 0) throw Fail(at + ": the clip \"" + name + "\" is outside the bank folder");
                extension = file.extension().string();
                // The cast to unsigned char is needed because tolower is undefined for negative
                // values, which a plain char can hold. ".OGG" becomes ".ogg" here, and the dot is
                // dropped next.
                for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                if (!extension.empty()) extension.erase(0, 1);
                if (extension != "wav" && extension != "ogg")
                    throw Fail(at + ": the clip \"" + name + "\" is neither a tone of \"tones\" nor a .wav or .ogg file");
                std::error_code ec;
                if (!fs::is_regular_file(file, ec)) throw Fail(at + ": the clip file " + file.string() + " is not there");
                entry = "clips/" + rel;
                bytes = ReadFile(file, engine::kMaxAudioBytes);
            }
            std::string error;
            // Rendered tones are decoded too, so they pass the same check as files and get their
            // length the same way.
            auto pcm = engine::DecodeAudio(bytes, extension, name_ + "/" + name, &error);
            if (!pcm) throw Fail(at + ": " + error);
            // The clip is remembered only after it has decoded, together with its entry path and
            // length for later uses of the name.
            known = clips_.emplace(name, std::make_pair(entry, pcm->seconds())).first;
            entries_.push_back({entry, std::move(bytes), false});
        }
        holder["clip"] = known->second.first;
        holder["seconds"] = known->second.second;
    }

    std::string name_;
    fs::path folder_;
    std::string where_;
    json tones_ = json::object();
    std::map<std::string, std::pair<std::string, double>> clips_;  // name -> entry, seconds
    std::vector<ZipEntry> entries_;
};

// Writes the banks in name order, as the map keeps them, and the events of each bank in source
// order.
std::string Report(const std::map<std::string, std::vector<std::pair<std::uint32_t, std::string>>>& banks,
                   const std::string& platform) {
    pugi::xml_document doc;
    auto decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "utf-8";
    auto root = doc.append_child("SoundBanksInfo");
    root.append_attribute("Platform") = platform.c_str();
    root.append_attribute("SchemaVersion") = "1";
    auto list = root.append_child("SoundBanks");
    for (const auto& [name, events] : banks) {
        auto bank = list.append_child("SoundBank");
        bank.append_child("ShortName").text() = name.c_str();
        bank.append_child("Path").text() = (name + ".bnk").c_str();
        auto included = bank.append_child("IncludedEvents");
        for (const auto& [id, eventName] : events) {
            auto event = included.append_child("Event");
            event.append_attribute("Id") = std::to_string(id).c_str();
            // An event without a name gets no attribute at all rather than an empty one.
            if (!eventName.empty()) event.append_attribute("Name") = eventName.c_str();
        }
    }
    std::ostringstream out;
    doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

}  // namespace

BuiltSoundBanks SoundBankBuilder::Build(const fs::path& projectRoot, const std::string& platform) {
    BuiltSoundBanks out;
    const fs::path sound = projectRoot / kFolder;
    std::error_code ec;
    if (!fs::is_directory(sound, ec)) return out;
    std::vector<fs::path> folders;
    // Folders whose name starts with a dot are passed over without a warning, and so are loose
    // files.
    for (const auto& d : fs::directory_iterator(sound, ec))
        if (d.is_directory() && d.path().filename().string().front() != '.') folders.push_back(d.path());
    // Sorting fixes the order of the warnings and decides which bank counts as the first owner of
    // an id that is used twice.
    std::sort(folders.begin(), folders.end());
    std::map<std::string, std::vector<std::pair<std::uint32_t, std::string>>> banks;
    // Spans all banks, because an event id must be unique across the whole project and not just
    // within its bank.
    std::map<std::uint32_t, std::string> owner;
    for (const auto& folder : folders) {
        const std::string name = folder.filename().string();
        if (!fs::is_regular_file(folder / kSource, ec)) {
            out.warnings.push_back(folder.string() + " has no " + kSource + "; it is no sound bank");
            continue;
        }
        if (!sound::SoundBank::IsValidName(name))
            throw std::runtime_error(folder.string() + ": \"" + name +
                                     "\" is no bank name (letters, digits, '_', '-', '.', at most 64)");
        std::vector<std::pair<std::uint32_t, std::string>> events;
        try {
            out.files[name + ".bnk"] = Bank(name, folder).Build(events);
        } catch (const Fail& e) {
            throw std::runtime_error(e.what());
        } catch (const std::runtime_error& e) {
            throw std::runtime_error(folder.string() + ": " + e.what());
        }
        for (const auto& [id, unused] : events) {
            // emplace leaves an existing entry alone, so `at` then points to the first owner. If
            // the banks a and b both hold event 7, a takes it first, and the error names b's
            // source file and says the event is in the bank a too.
            auto [at, fresh] = owner.emplace(id, name);
            if (!fresh)
                throw std::runtime_error((folder / kSource).string() + ": the event " + std::to_string(id) +
                                         (at->second == name ? " is given twice" : " is in the bank " + at->second + " too"));
        }
        banks[name] = std::move(events);
    }
    // Without a single bank there is no report, but warnings about folders that were skipped still
    // reach the caller.
    if (banks.empty()) return out;
    out.reportAsset = "SonaraInfo/" + platform + "/SoundbanksInfo.xml";
    out.report = Report(banks, platform);
    return out;
}

}  // namespace rook::pack
