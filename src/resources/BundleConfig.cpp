/*
 * Turns a JSON list of pack rules into the name of the bundle an asset path belongs to. ParsePacks
 * reads the rules and puts the deepest folders first, ToRuntime cuts the base folder off and
 * lowercases the rest, and Match takes the first rule that fits, so the order has to be kept all
 * the way. BundleNameFor then applies that rule's strategy, hash and folder. A process-wide cache
 * holds one rule list and one Lua file map between calls.
 */
#include "resources/BundleConfig.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "util/AsciiCase.h"
#include "util/Log.h"

namespace rook {
namespace {


std::string_view TrimLeadingSlashes(std::string_view s) {
    while (!s.empty() && s.front() == '/') s.remove_prefix(1);
    return s;
}

std::string_view TrimSlashes(std::string_view s) {
    s = TrimLeadingSlashes(s);
    while (!s.empty() && s.back() == '/') s.remove_suffix(1);
    return s;
}

// Depth of a folder as slashes plus one: "a/b/c" gives 3, and an empty string still gives 1.
size_t Segments(std::string_view dir) { return static_cast<size_t>(std::count(dir.begin(), dir.end(), '/')) + 1; }

// Optionals keep "not loaded yet" apart from "loaded and empty".
struct Cache {
    std::optional<std::vector<BundleSetting>> packs;
    std::optional<std::string> luaFileMap;
};
Cache& C() {
    static Cache c;
    return c;
}

}  // namespace

// Applies when no rule fits. Its Dir is the base folder itself, not the shortened form ToRuntime
// makes, so names built from it start with that folder.
const BundleSetting BundleConfig::Default{BundleConfig::BaseDir, BundlePackStrategy::LastDir, true, "", {}};

// Throws std::invalid_argument when the text is not JSON or not an array; a bad item inside the
// array costs only that item or member.
std::vector<BundleSetting> BundleConfig::ParsePacks(std::string_view json, std::string_view source) {
    nlohmann::json root;
    try {
        root = nlohmann::json::parse(json);
    } catch (const nlohmann::json::exception& e) {
        throw std::invalid_argument("pack configuration " + std::string(source) + " is not JSON: " + e.what());
    }
    if (!root.is_array())
        throw std::invalid_argument("pack configuration " + std::string(source) + " is not a JSON array");
    std::vector<BundleSetting> packs;
    for (const auto& item : root) {
        if (!item.is_object() || !item.contains("Dir") || !item["Dir"].is_string()) {
            Log::Warning("pack configuration {0}: skipped an item without \"Dir\": {1}", source, item.dump());
            continue;
        }
        BundleSetting s;
        s.Dir = item["Dir"].get<std::string>();
        // A member of the wrong kind is warned about and takes its default, like a missing one.
        const auto member = [&](const char* name, nlohmann::json::value_t kind) -> const nlohmann::json* {
            const auto it = item.find(name);
            if (it == item.end()) return nullptr;
            // The JSON library stores a parsed 0, 1 or 2 as unsigned, a different kind from
            // number_integer. Without the second test every valid strategy would be refused.
            const bool fits = it->type() == kind || (kind == nlohmann::json::value_t::number_integer &&
                                                     it->type() == nlohmann::json::value_t::number_unsigned);
            if (fits) return &*it;
            Log::Warning("pack configuration {0}: {1} has a \"{2}\" of the wrong kind ({3}); using the default", source,
                         s.Dir, name, it->type_name());
            return nullptr;
        };
        const auto* strategyValue = member("Strategy", nlohmann::json::value_t::number_integer);
        const int64_t strategy64 = strategyValue ? strategyValue->get<int64_t>() : 0;
        // The range is checked on 64 bits before narrowing; 4294967297 cut to 32 bits would pass
        // for strategy 1.
        int strategy = strategy64 < 0 || strategy64 > 2 ? -1 : static_cast<int>(strategy64);
        if (strategy < 0) {
            Log::Warning("pack configuration {0}: {1} has unknown strategy {2}; using LastDir", source, s.Dir, strategy64);
            strategy = 0;
        }
        s.Strategy = static_cast<BundlePackStrategy>(strategy);
        const auto* md5 = member("MD5", nlohmann::json::value_t::boolean);
        s.UsedMD5Name = md5 && md5->get<bool>();
        const auto* strip = member("NameStrip", nlohmann::json::value_t::string);
        s.SingleNameStrip = strip ? strip->get<std::string>() : std::string();
        if (item.contains("Ignores") && item["Ignores"].is_array())
            for (const auto& i : item["Ignores"])
                if (i.is_string()) s.Ignores.push_back(i.get<std::string>());
        packs.push_back(std::move(s));
    }
    // Match stops at the first fit, so "a/b/c" must come before "a/b". The stable sort leaves
    // rules of equal depth in file order.
    std::stable_sort(packs.begin(), packs.end(),
                     [](const BundleSetting& a, const BundleSetting& b) { return Segments(a.Dir) > Segments(b.Dir); });
    return packs;
}

std::string BundleConfig::WritePacks(const std::vector<BundleSetting>& packs) {
    nlohmann::json root = nlohmann::json::array();
    for (const auto& p : packs) {
        nlohmann::json item{{"Dir", p.Dir},
                            {"Strategy", static_cast<int>(p.Strategy)},
                            {"MD5", p.UsedMD5Name},
                            {"NameStrip", p.SingleNameStrip}};
        if (!p.Ignores.empty()) item["Ignores"] = p.Ignores;
        root.push_back(std::move(item));
    }
    return root.dump(1);
}

std::vector<BundleSetting> BundleConfig::ToRuntime(const std::vector<BundleSetting>& packs) {
    std::vector<BundleSetting> out;
    out.reserve(packs.size());
    for (const auto& p : packs) {
        BundleSetting r;
        std::string_view dir = p.Dir;
        // Cuts by length without comparing, so each Dir has to begin with BaseDir. A Dir no longer
        // than that becomes empty, and Match lets an empty one fit every path.
        dir.remove_prefix(std::min(dir.size(), BaseDir.size()));
        r.Dir = std::string(TrimLeadingSlashes(AsciiLower(dir)));
        r.Strategy = p.Strategy;
        r.UsedMD5Name = p.UsedMD5Name;
        out.push_back(std::move(r));
    }
    return out;
}

const BundleSetting& BundleConfig::Match(const std::vector<BundleSetting>& runtime, std::string_view relPath) {
    for (const auto& s : runtime) {
        if (s.Dir.empty()) return s;
        // The slash check keeps a rule to whole folder names: "ui/icon" fits "ui/icon/a.png" but
        // not "ui/icons/a.png".
        if (relPath.size() > s.Dir.size() && relPath.compare(0, s.Dir.size(), s.Dir) == 0 && relPath[s.Dir.size()] == '/')
            return s;
    }
    return Default;
}

std::string BundleConfig::BundleNameFor(const std::vector<BundleSetting>& runtime, std::string_view path,
                                        const std::function<std::string(const std::string&)>& md5) {
    std::string p = AsciiLower(path);
    const BundleSetting& s = Match(runtime, p);
    switch (s.Strategy) {
        // All files directly in one folder share a bundle: "ui/icon/a.png" gives "ui/icon". A path
        // without a slash stays whole.
        case BundlePackStrategy::LastDir: {
            auto slash = p.rfind('/');
            if (slash != std::string::npos && slash > 0) p.resize(slash);
            break;
        }
        // With Dir "ui", "ui/shop/x/a.png" leaves "/shop/x/a.png" and gives "shop", while
        // "ui/a.png" has no further slash and stands for itself. The search starts at 1 to step
        // over the leading slash.
        case BundlePackStrategy::SubDirOrFile: {
            std::string rest = p.substr(std::min(p.size(), s.Dir.size()));
            if (rest.size() > 1 && rest.find('/', 1) != std::string::npos) {
                std::string_view r = TrimLeadingSlashes(rest);
                p = AsciiLower(r.substr(0, r.find('/')));
            } else {
                p = rest;
            }
            break;
        }
        case BundlePackStrategy::SingleFile: break;
    }
    p = std::string(TrimLeadingSlashes(p));
    // Hashed before the folder is put in front, so the folder stays readable in the result.
    if (s.UsedMD5Name) p = md5(p);
    std::string_view folder = TrimSlashes(s.Dir);
    return folder.empty() ? p : std::string(folder) + "/" + p;
}

// Null until SetCached is called. The pointer leads into the cache, so it must not be used past
// the next SetCached or Reset.
const std::vector<BundleSetting>* BundleConfig::Cached() { return C().packs ? &*C().packs : nullptr; }
void BundleConfig::SetCached(std::vector<BundleSetting> packs) { C().packs = std::move(packs); }
void BundleConfig::Reset() {
    C().packs.reset();
    C().luaFileMap.reset();
}
std::optional<std::string>& BundleConfig::LuaFileMapCache() { return C().luaFileMap; }

}  // namespace rook
