/*
 * Looks at the policy file again on each request and answers from the last text that parsed, with
 * the check and the answer under one lock.
 */
#include "cli/serve/PolicyFile.h"

#include <fstream>
#include <optional>
#include <sstream>

namespace rook::serve {
namespace {

// Empty text means an empty file; nullopt means it could not be opened.
std::optional<std::string> ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

PolicyFile::PolicyFile(std::filesystem::path path, std::map<std::string, std::string> variables, Reporter reporter)
    : path_(std::move(path)), variables_(std::move(variables)), reporter_(std::move(reporter)) {
    auto text = ReadAll(path_);
    if (!text) throw PolicyError("cannot read the policy file " + path_.string());
    policy_ = GatePolicy::Parse(*text, path_.string(), variables_);
    text_ = std::move(*text);
}

// The caller holds `lock_`. The reporter runs under it too, so it must not call Answer.
void PolicyFile::Refresh() {
    // Comparing the content, not the modification time, sees two edits within one tick too.
    // An empty file is an edit in progress.
    auto text = ReadAll(path_);
    // Text already rejected is not parsed or reported again.
    if (!text || text->empty() || *text == text_ || *text == rejected_) return;
    try {
        // When Parse throws, nothing has been assigned yet, so `policy_` and `text_` still match.
        policy_ = GatePolicy::Parse(*text, path_.string(), variables_);
        text_ = std::move(*text);
        rejected_.clear();
    } catch (const PolicyError& e) {
        rejected_ = std::move(*text);
        if (reporter_) reporter_(std::string(e.what()) + "; the previous policy stays");
    }
}

GatePolicy::Decision PolicyFile::Answer(const nlohmann::ordered_json& request) {
    std::lock_guard<std::mutex> g(lock_);
    Refresh();
    return policy_.Answer(request);
}

}  // namespace rook::serve
