#include "app/AppSettings.h"

#include <charconv>
#include <optional>
#include <utility>

#include <nlohmann/json.hpp>

#include "resources/KResourceModule.h"
#include "util/Log.h"

namespace rook {
namespace {

// What is wrong with a member's value, "" when it is acceptable. The answer never quotes the
// value: it may be a secret.
using Rule = std::string (*)(const std::string& value);

std::string AppKeyProblem(const std::string& key) {
    if (key.size() == AppSettings::AppKeyLength) return "";
    return "\"sdkAppKey\" must be " + std::to_string(AppSettings::AppKeyLength) + " characters, it has " +
           std::to_string(key.size());
}

struct Member {
    const char* name;
    std::string AppSettings::*field;
    Rule rule = nullptr;
};

// One table for the file and the command line, so that a value is held to the same rule
// whichever way it comes in.
constexpr Member kMembers[] = {
    {"sdkGameId", &AppSettings::sdkGameId},
    {"sdkAppKey", &AppSettings::sdkAppKey, &AppKeyProblem},
    {"wechatAppId", &AppSettings::wechatAppId},
    {"qqAppId", &AppSettings::qqAppId},
    {"wechatUniversalLink", &AppSettings::wechatUniversalLink},
    {"crashReporterAppId", &AppSettings::crashReporterAppId},
};

std::string ProblemOf(const Member& m, const std::string& value) { return m.rule ? m.rule(value) : ""; }

// The members that are whole numbers, each from 0 to its most.
struct Count {
    const char* name;
    int32_t AppSettings::*field;
    int32_t most;
};

constexpr Count kCounts[] = {
    {"downloadStartsPerFrame", &AppSettings::downloadStartsPerFrame, AppSettings::MostStartsPerFrame},
};

std::string RangeProblem(const Count& c) {
    return std::string("\"") + c.name + "\" must be a whole number from 0 to " + std::to_string(c.most);
}

// The value of "name=value" for a count; none when it is not a decimal count within range.
std::optional<int32_t> CountOf(const Count& c, std::string_view text) {
    int64_t value = -1;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < 0 || value > c.most)
        return std::nullopt;
    return static_cast<int32_t>(value);
}

bool IsKnown(std::string_view name) {
    for (const Member& m : kMembers) {
        if (name == m.name) return true;
    }
    for (const Count& c : kCounts) {
        if (name == c.name) return true;
    }
    return false;
}

[[noreturn]] void Fail(std::string_view source, const std::string& why) {
    throw AppSettingsError(std::string(source) + ": " + why);
}

std::optional<AppSettings>& CurrentSlot() {
    static std::optional<AppSettings> current;
    return current;
}

}  // namespace

AppSettings AppSettings::Defaults() {
    AppSettings s;
    s.sdkGameId = "20481";
    s.sdkAppKey = "7c3e9a1f5b2d4e8a0f6c1b9d3a7e5f20";
    s.wechatAppId = "wx5d1e7c9a3b2f4e60";
    s.qqAppId = "1106482093";
    s.wechatUniversalLink = "https://rook.example.com/wechat/";
    // The crash reporter has had no app id of its own so far.
    s.crashReporterAppId = "";
    return s;
}

AppSettings AppSettings::Parse(std::string_view text, std::string_view source) {
    nlohmann::json root;
    try {
        root = nlohmann::json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::exception& e) {
        Fail(source, std::string("not JSON: ") + e.what());
    }
    if (!root.is_object()) Fail(source, "must be a JSON object");
    AppSettings s = Defaults();
    for (const Member& m : kMembers) {
        const auto it = root.find(m.name);
        if (it == root.end()) continue;
        if (!it->is_string()) Fail(source, std::string("\"") + m.name + "\" must be a string, it is " + it->type_name());
        s.*m.field = it->get<std::string>();
    }
    for (const Count& c : kCounts) {
        const auto it = root.find(c.name);
        if (it == root.end()) continue;
        if (!it->is_number_integer()) Fail(source, RangeProblem(c) + ", it is " + it->type_name());
        const auto value = it->get<int64_t>();
        if (value < 0 || value > c.most) Fail(source, RangeProblem(c) + ", it is " + std::to_string(value));
        s.*c.field = static_cast<int32_t>(value);
    }
    // Built-in values pass their rules, so this judges what the file gave.
    for (const Member& m : kMembers) {
        if (const std::string problem = ProblemOf(m, s.*m.field); !problem.empty()) Fail(source, problem);
    }
    for (const auto& [name, value] : root.items()) {
        if (!IsKnown(name)) Log::Warning("{0}: unknown member \"{1}\" ignored", source, name);
    }
    return s;
}

const AppSettings& AppSettings::Load() {
    if (!KResourceModule::IsStreamingAssetsExists(FileName)) {
        Log::Info("{0}: not in the package, using the built-in settings", FileName);
        Set(Defaults());
    } else {
        Set(Parse(KResourceModule::LoadSyncFromStreamingAssets(FileName)));
    }
    return *CurrentSlot();
}

const AppSettings& AppSettings::Current() {
    if (!CurrentSlot()) Load();
    return *CurrentSlot();
}

void AppSettings::Set(AppSettings settings) { CurrentSlot() = std::move(settings); }

void AppSettings::Override(std::string_view assignment) {
    const auto eq = assignment.find('=');
    // The text is not quoted: without its "=" it may be a value, and values may be secrets.
    if (eq == std::string_view::npos || eq == 0) throw AppSettingsError("a setting must be given as NAME=VALUE");
    const std::string_view name = assignment.substr(0, eq);
    for (const Member& m : kMembers) {
        if (name == m.name) {
            std::string value(assignment.substr(eq + 1));
            if (const std::string problem = ProblemOf(m, value); !problem.empty()) throw AppSettingsError(problem);
            AppSettings s = Current();
            s.*m.field = std::move(value);
            Set(std::move(s));
            return;
        }
    }
    for (const Count& c : kCounts) {
        if (name == c.name) {
            const auto value = CountOf(c, assignment.substr(eq + 1));
            if (!value) throw AppSettingsError(RangeProblem(c));
            AppSettings s = Current();
            s.*c.field = *value;
            Set(std::move(s));
            return;
        }
    }
    std::string known;
    for (const Member& m : kMembers) known += std::string(known.empty() ? "" : ", ") + m.name;
    for (const Count& c : kCounts) known += std::string(", ") + c.name;
    throw AppSettingsError("unknown setting \"" + std::string(name) + "\" (known: " + known + ")");
}

}  // namespace rook
