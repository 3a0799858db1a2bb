#include "platform/sound/SoundBank.h"

#include <zip.h>

#include <cmath>
#include <limits>
#include <set>
#include <stdexcept>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/audio/AudioDecoder.h"

namespace rook::sound {
namespace {

using nlohmann::json;

// A failure of reading, said once at the top with the bank's name.
struct Damaged : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Archive {
public:
    explicit Archive(std::string_view bytes) {
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
        if (source) zip_ = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
        if (!zip_) {
            std::string why = zip_error_strerror(&error);
            if (source) zip_source_free(source);
            zip_error_fini(&error);
            throw Damaged("not a zip archive (" + why + ")");
        }
        zip_error_fini(&error);
    }
    ~Archive() {
        if (zip_) zip_discard(zip_);
    }
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    // The whole entry, refused past `cap` bytes before anything is inflated.
    std::string Read(const std::string& entry, std::size_t cap) const {
        zip_int64_t index = zip_name_locate(zip_, entry.c_str(), 0);
        if (index < 0) throw Damaged("it has no entry \"" + entry + "\"");
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(zip_, static_cast<zip_uint64_t>(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
            throw Damaged("the entry \"" + entry + "\" cannot be read");
        if (st.size > cap)
            throw Damaged("the entry \"" + entry + "\" holds " + std::to_string(st.size) + " bytes, more than " +
                          std::to_string(cap));
        zip_file_t* file = zip_fopen_index(zip_, static_cast<zip_uint64_t>(index), 0);
        if (!file) throw Damaged("the entry \"" + entry + "\" cannot be opened (" + zip_strerror(zip_) + ")");
        std::string bytes(static_cast<std::size_t>(st.size), '\0');
        zip_int64_t got = bytes.empty() ? 0 : zip_fread(file, bytes.data(), bytes.size());
        // Reading one byte more finds an entry that inflates past what it claims.
        char extra = 0;
        zip_int64_t more = got == static_cast<zip_int64_t>(bytes.size()) ? zip_fread(file, &extra, 1) : 0;
        zip_fclose(file);
        if (got != static_cast<zip_int64_t>(bytes.size()) || more != 0)
            throw Damaged("the entry \"" + entry + "\" is corrupt");
        return bytes;
    }

private:
    zip_t* zip_ = nullptr;
};

std::uint32_t Id(const json& object, const char* key, const std::string& where, bool required = true) {
    auto it = object.find(key);
    if (it == object.end()) {
        if (required) throw Damaged(where + " has no \"" + key + "\"");
        return 0;
    }
    if (!it->is_number_unsigned() || it->get<std::uint64_t>() == 0 ||
        it->get<std::uint64_t>() > std::numeric_limits<std::uint32_t>::max())
        throw Damaged(where + ": \"" + key + "\" is not an id (1 to 4294967295)");
    return static_cast<std::uint32_t>(it->get<std::uint64_t>());
}

std::string Extension(const std::string& entry) {
    auto dot = entry.rfind('.');
    if (dot == std::string::npos) return "";
    std::string ext = entry.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return ext;
}

class Reader {
public:
    Reader(const Archive& archive, std::string bankName) : archive_(archive), bank_(std::move(bankName)) {}

    // The clip of `entry`, decoded once for the bank however many events use it.
    std::shared_ptr<const engine::PcmData> Clip(const json& holder, const std::string& where) {
        auto it = holder.find("clip");
        if (it == holder.end() || !it->is_string() || it->get<std::string>().empty())
            throw Damaged(where + " has no \"clip\"");
        const std::string entry = it->get<std::string>();
        std::shared_ptr<const engine::PcmData> pcm;
        if (auto known = clips_.find(entry); known != clips_.end()) {
            pcm = known->second;
        } else {
            if (clips_.size() >= SoundBank::kMaxClips)
                throw Damaged("it has more than " + std::to_string(SoundBank::kMaxClips) + " clips");
            const std::string ext = Extension(entry);
            if (ext != "wav" && ext != "ogg") throw Damaged(where + ": the clip \"" + entry + "\" is neither .wav nor .ogg");
            const std::string bytes = archive_.Read(entry, engine::kMaxAudioBytes);
            std::string error;
            pcm = engine::DecodeAudio(bytes, ext, bank_ + "/" + entry, &error);
            if (!pcm) throw Damaged(error);
            clips_.emplace(entry, pcm);
        }
        if (auto s = holder.find("seconds"); s != holder.end()) {
            if (!s->is_number() || std::abs(s->get<double>() - pcm->seconds()) > SoundBank::kLengthTolerance)
                throw Damaged(where + ": the clip \"" + entry + "\" lasts " + std::to_string(pcm->seconds()) +
                              " s, not the \"seconds\" the manifest gives");
        }
        return pcm;
    }

    std::size_t clipCount() const { return clips_.size(); }

private:
    const Archive& archive_;
    std::string bank_;
    std::map<std::string, std::shared_ptr<const engine::PcmData>> clips_;
};

BankEvent ReadEvent(const json& e, Reader& reader, std::size_t index) {
    const std::string where0 = "event #" + std::to_string(index + 1);
    if (!e.is_object()) throw Damaged(where0 + " is not an object");
    BankEvent event;
    event.id = Id(e, "id", where0);
    const std::string where = "event " + std::to_string(event.id);
    if (auto n = e.find("name"); n != e.end()) {
        if (!n->is_string()) throw Damaged(where + ": \"name\" is not a text");
        event.name = n->get<std::string>();
    }
    if (auto l = e.find("loop"); l != e.end()) {
        if (!l->is_boolean()) throw Damaged(where + ": \"loop\" is not true or false");
        event.loop = l->get<bool>();
    }
    if (auto v = e.find("volume"); v != e.end()) {
        if (!v->is_number() || !(v->get<double>() >= 0.0 && v->get<double>() <= 1.0))
            throw Damaged(where + ": \"volume\" is not a number from 0 to 1");
        event.volume = v->get<float>();
    }
    auto sw = e.find("switch");
    if (sw == e.end()) {
        event.clips[0] = reader.Clip(e, where);
        return event;
    }
    if (!sw->is_object()) throw Damaged(where + ": \"switch\" is not an object");
    event.switchGroup = Id(*sw, "group", where + " switch");
    event.defaultState = Id(*sw, "default", where + " switch");
    auto states = sw->find("states");
    if (states == sw->end() || !states->is_array() || states->empty())
        throw Damaged(where + ": the switch has no \"states\"");
    if (states->size() > SoundBank::kMaxVariants)
        throw Damaged(where + ": the switch has more than " + std::to_string(SoundBank::kMaxVariants) + " states");
    for (const auto& s : *states) {
        if (!s.is_object()) throw Damaged(where + ": a switch state is not an object");
        const std::uint32_t state = Id(s, "state", where + " switch state");
        if (event.clips.count(state)) throw Damaged(where + ": the switch state " + std::to_string(state) + " is given twice");
        event.clips[state] = reader.Clip(s, where + " state " + std::to_string(state));
    }
    if (!event.clips.count(event.defaultState))
        throw Damaged(where + ": the default switch state " + std::to_string(event.defaultState) + " has no clip");
    return event;
}

}  // namespace

std::shared_ptr<const engine::PcmData> BankEvent::ClipFor(std::uint32_t state) const {
    if (auto it = clips.find(switchGroup ? state : 0); it != clips.end()) return it->second;
    auto fallback = clips.find(switchGroup ? defaultState : 0);
    return fallback == clips.end() ? nullptr : fallback->second;
}

bool SoundBank::IsValidName(std::string_view name) {
    if (name.empty() || name.size() > 64 || name.front() == '.') return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '-' || c == '.';
        if (!ok) return false;
    }
    return true;
}

const BankEvent* SoundBank::Find(EventId id) const {
    auto it = events_.find(id);
    return it == events_.end() ? nullptr : &it->second;
}

std::shared_ptr<const SoundBank> SoundBank::Read(std::string_view bytes, std::string_view name, std::string* error) {
    const std::string bank(name);
    try {
        if (bytes.size() > kMaxBankBytes)
            throw Damaged("it has " + std::to_string(bytes.size()) + " bytes, more than " + std::to_string(kMaxBankBytes));
        Archive archive(bytes);
        json manifest;
        try {
            manifest = json::parse(archive.Read(kManifestEntry, kMaxManifestBytes));
        } catch (const json::exception& e) {
            throw Damaged(std::string(kManifestEntry) + " is not JSON: " + e.what());
        }
        if (!manifest.is_object()) throw Damaged(std::string(kManifestEntry) + " is not a JSON object");
        auto format = manifest.find("format");
        if (format == manifest.end() || !format->is_number_integer() || format->get<int>() != kFormat)
            throw Damaged(std::string(kManifestEntry) + " is not of format " + std::to_string(kFormat));
        auto own = manifest.find("name");
        if (own == manifest.end() || !own->is_string() || own->get<std::string>() != bank)
            throw Damaged(std::string(kManifestEntry) + " does not name the bank \"" + bank + "\"");
        auto events = manifest.find("events");
        if (events == manifest.end() || !events->is_array()) throw Damaged(std::string(kManifestEntry) + " has no \"events\" list");
        if (events->size() > kMaxEvents) throw Damaged("it has more than " + std::to_string(kMaxEvents) + " events");
        auto out = std::make_shared<SoundBank>();
        out->name_ = bank;
        Reader reader(archive, bank);
        for (std::size_t i = 0; i < events->size(); ++i) {
            BankEvent e = ReadEvent((*events)[i], reader, i);
            const EventId id = e.id;
            if (!out->events_.emplace(id, std::move(e)).second)
                throw Damaged("the event " + std::to_string(id) + " is given twice");
        }
        out->clipCount_ = reader.clipCount();
        return out;
    } catch (const Damaged& e) {
        if (error) *error = "the sound bank \"" + bank + "\" is damaged: " + e.what();
        return nullptr;
    }
}

}  // namespace rook::sound
