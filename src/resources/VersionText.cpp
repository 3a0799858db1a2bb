#include "resources/VersionText.h"

#include <charconv>

namespace rook {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// One part; "" when it reads, otherwise why not.
std::string ReadPart(std::string_view part, int32_t& value) {
    part = VersionText::Trim(part);
    value = 0;
    if (part.empty()) return "";
    // An optional sign, as the runtimes' integer parsing allows; from_chars reads a '-' itself.
    std::string_view digits = part;
    const bool plus = digits.front() == '+';
    if (plus) digits.remove_prefix(1);
    const bool startsWell = !digits.empty() && ((digits.front() >= '0' && digits.front() <= '9') ||
                                                (!plus && digits.front() == '-'));
    if (!startsWell) return "\"" + std::string(part) + "\" is not a number";
    int32_t v = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    if (ec == std::errc::result_out_of_range) return "\"" + std::string(part) + "\" is out of range";
    if (ec != std::errc() || end != digits.data() + digits.size())
        return "\"" + std::string(part) + "\" is not a number";
    value = v;
    return "";
}

}  // namespace

std::string_view VersionText::Trim(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    return text;
}

VersionText::Parsed VersionText::Parse(std::string_view text) {
    Parsed out;
    size_t start = 0;
    int count = 0;
    for (; count < 3 && start <= text.size(); ++count) {
        size_t end = text.find('.', start);
        if (end == std::string_view::npos) end = text.size();
        std::string why = ReadPart(text.substr(start, end - start), out.parts[static_cast<size_t>(count)]);
        if (!why.empty() && out.problem.empty()) out.problem = "part " + std::to_string(count + 1) + " " + why;
        start = end + 1;
    }
    if (count < 3 && out.problem.empty())
        out.problem = "it has " + std::to_string(count) + (count == 1 ? " part" : " parts") + ", not three";
    return out;
}

bool VersionText::IsStrict(std::string_view text) {
    text = Trim(text);
    int parts = 0;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('.', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view part = text.substr(start, end - start);
        if (part.empty()) return false;
        for (char c : part) {
            if (c < '0' || c > '9') return false;
        }
        ++parts;
        start = end + 1;
    }
    return parts >= 3 && Parse(text).ok();
}

}  // namespace rook
