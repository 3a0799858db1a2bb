#include "cli/serve/PublishedPolicy.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "cli/serve/GatePolicy.h"

namespace rook::serve {
namespace {

constexpr std::string_view kPrefix = "published ";

}  // namespace

const char* const PublishedPolicy::kStart =
    R"({"default": {"updateType": 0, "target": "${version}", "isWhiteDevice": false, "server": "${game}"}})";

std::string PublishedPolicy::CurrentRuleName(const std::string& version) {
    return std::string(kPrefix) + version + " is current";
}

std::string PublishedPolicy::Update(std::string_view existing, const std::string& source, const std::string& version,
                                    Kind kind) {
    const std::map<std::string, std::string> variables = {{"game", ""}};
    const std::string_view text = existing.find_first_not_of(" \t\r\n") == std::string_view::npos ? kStart : existing;
    // The same checks as the gate's, so a policy the gate would refuse is not built upon.
    GatePolicy::Parse(text, source, variables);
    nlohmann::ordered_json j = nlohmann::ordered_json::parse(text);
    auto& rules = j["rules"];
    if (rules.is_null()) rules = nlohmann::ordered_json::array();
    nlohmann::ordered_json kept = nlohmann::ordered_json::array();
    for (auto& rule : rules) {
        const bool ours = rule.contains("name") && rule["name"].is_string() &&
                          rule["name"].get<std::string>().rfind(kPrefix, 0) == 0;
        if (!ours) kept.push_back(rule);
    }
    // Last, so the project's rules (testers, one old version sent elsewhere) still hold.
    kept.push_back({{"name", CurrentRuleName(version)},
                    {"match", {{"version", version}}},
                    {"answer", {{"updateType", 0}, {"target", "${version}"}}}});
    rules = std::move(kept);
    j["default"]["updateType"] = static_cast<int>(kind);
    j["default"]["target"] = version;
    std::string out = j.dump(2) + "\n";
    GatePolicy::Parse(out, source, variables);
    return out;
}

std::string PublishedPolicy::UpdatedText(const std::filesystem::path& file, const std::string& version, Kind kind) {
    namespace fs = std::filesystem;
    std::string existing;
    std::error_code ec;
    if (fs::exists(file, ec)) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        if (!in) throw PolicyError("cannot read " + file.string());
        existing = s.str();
    }
    return Update(existing, file.string(), version, kind);
}

void PublishedPolicy::Write(const std::filesystem::path& file, const std::string& text) {
    namespace fs = std::filesystem;
    if (!file.parent_path().empty()) fs::create_directories(file.parent_path());
    const fs::path temp = file.string() + ".publishing";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out) throw PolicyError("cannot write " + temp.string());
    }
    fs::rename(temp, file);
}

}  // namespace rook::serve
