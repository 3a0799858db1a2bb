/*
 * Records calls and messages between the engine and Java as text, with secrets masked before
 * anything is stored. Arguments are masked by parameter name or by the secrets registered through
 * AddSecret, and an error can be added later by the index that RecordCall returns. One lock guards
 * both the entries and the secrets.
 */
#include "platform/android/JavaJournal.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace rook::android {

std::mutex JavaJournal::lock_;
std::vector<JavaCall> JavaJournal::entries_;
std::vector<std::string> JavaJournal::secrets_;

// Returns the new entry's index, which stays valid until Clear.
std::size_t JavaJournal::RecordCall(JavaCall::Kind kind, const std::string& className, const std::string& method,
                                    const std::vector<std::string>& params, const JavaArgs& args) {
    JavaCall entry{kind, className, method, {}, {}};
    std::lock_guard<std::mutex> g(lock_);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const auto* text = std::get_if<std::string>(&args[i]);
        // Text under a secret name is masked whole, even if it was never registered. Arguments
        // beyond the known names, and those that are not text, take the other branch, where only
        // registered secrets are replaced.
        if (text && i < params.size() && IsSecretName(params[i])) {
            entry.args.push_back("\"" + Mask(*text) + "\"");
        } else {
            entry.args.push_back(MaskSecrets(DescribeJavaValue(args[i])));
        }
    }
    entries_.push_back(std::move(entry));
    return entries_.size() - 1;
}

void JavaJournal::RecordError(std::size_t index, const std::string& error) {
    std::lock_guard<std::mutex> g(lock_);
    // The entry may be gone if the journal was cleared while the call ran, hence the range check.
    if (index < entries_.size()) entries_[index].error = MaskSecrets(error);
}

void JavaJournal::RecordMessage(const std::string& objectName, const std::string& method, const std::string& arg) {
    std::lock_guard<std::mutex> g(lock_);
    entries_.push_back({JavaCall::Kind::Message, objectName, method, {MaskSecrets(DescribeJavaValue(arg))}, {}});
}

std::vector<JavaCall> JavaJournal::Entries() {
    std::lock_guard<std::mutex> g(lock_);
    // Returns a copy, so the caller can go through it without the lock.
    return entries_;
}

// Forgets the secrets too; they must be added again before the next recording.
void JavaJournal::Clear() {
    std::lock_guard<std::mutex> g(lock_);
    entries_.clear();
    secrets_.clear();
}

std::string JavaJournal::Format(const JavaCall& entry) {
    std::string line;
    switch (entry.kind) {
        case JavaCall::Kind::Call: line = entry.className + "." + entry.method; break;
        case JavaCall::Kind::StaticCall: line = entry.className + "::" + entry.method; break;
        case JavaCall::Kind::Message: line = "-> " + entry.className + "." + entry.method; break;
    }
    line += "(";
    for (std::size_t i = 0; i < entry.args.size(); ++i) line += (i ? ", " : "") + entry.args[i];
    line += ")";
    // A failed call reads like "test.Echo::fail() !! boom".
    if (!entry.error.empty()) line += " !! " + entry.error;
    return line;
}

void JavaJournal::AddSecret(std::string secret) {
    // An empty secret would match at every position, and the loop in MaskSecrets would keep
    // inserting masks without end.
    if (secret.empty()) return;
    std::lock_guard<std::mutex> g(lock_);
    secrets_.push_back(std::move(secret));
}

bool JavaJournal::IsSecretName(std::string_view paramName) {
    static constexpr std::array<std::string_view, 6> kWords = {"key", "token", "password", "passwd", "secret", "sign"};
    std::string lower(paramName);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return std::any_of(kWords.begin(), kWords.end(),
                       [&](std::string_view w) { return lower.find(w) != std::string::npos; });
}

std::string JavaJournal::Mask(std::string_view secret) {
    if (secret.size() < 8) return "****";
    return "****" + std::string(secret.substr(secret.size() - 2));
}

// Reads secrets_ without locking, so the caller must hold lock_. Taking it here would deadlock, as
// the recording methods already hold it.
std::string JavaJournal::MaskSecrets(std::string text) {
    for (const std::string& secret : secrets_) {
        const std::string masked = Mask(secret);
        // The search resumes behind the inserted mask, so the mask itself is not searched again.
        // In "appKey=" followed by a secret, the match is at 7 and the six-character mask moves
        // the search on to 13.
        for (auto at = text.find(secret); at != std::string::npos; at = text.find(secret, at + masked.size())) {
            text.replace(at, secret.size(), masked);
        }
    }
    return text;
}

}  // namespace rook::android
