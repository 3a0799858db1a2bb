/*
 * Takes a console message apart by peeling known pieces off its ends until the bare text is left.
 * From drives this: separator and time stamp go first, then the "[ERROR]" tag with its call site,
 * then a Lua traceback. The helpers work on views into the caller's message, and strings are made
 * only for what the entry keeps. A piece that does not match its expected form stays in the text.
 */
#include "cli/LogEntry.h"

#include <cctype>
#include <charconv>

namespace rook::cli {
namespace {

// The minimum of eight keeps a short run such as "===" in a message as ordinary text.
bool IsSeparatorLine(std::string_view line) {
    return line.size() >= 8 && line.find_first_not_of('=') == std::string_view::npos;
}

// The separator that closes every laid-out message: blank lines around a line of "=".
std::string_view WithoutSeparator(std::string_view text) {
    // Each round drops trailing line feeds and then one separator line, so stacked separators go
    // too. "hello\n\n========\n\n" becomes "hello\n\n========", then "hello\n", and the second
    // round leaves "hello". Trailing line feeds go even when there is no separator.
    while (!text.empty()) {
        const size_t end = text.find_last_not_of('\n');
        if (end == std::string_view::npos) return {};
        text = text.substr(0, end + 1);
        const size_t start = text.rfind('\n');
        const std::string_view last = start == std::string_view::npos ? text : text.substr(start + 1);
        if (!IsSeparatorLine(last)) break;
        text = start == std::string_view::npos ? std::string_view() : text.substr(0, start);
    }
    return text;
}

// An empty string is not a number here. The cast matters because isdigit is undefined for negative
// char values.
bool AllDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// "[HH:mm:ss.ffff]" at the start.
std::string_view WithoutTimeStamp(std::string_view text) {
    // The stamp takes 15 characters: two brackets around 13 such as "12:34:56.7890". Only the
    // shape is checked, so "[99:99:99.9999]" is taken for a stamp as well.
    if (text.size() < 15 || text[0] != '[' || text[14] != ']') return text;
    const std::string_view t = text.substr(1, 13);
    if (t[2] != ':' || t[5] != ':' || t[8] != '.') return text;
    if (!AllDigits(t.substr(0, 2)) || !AllDigits(t.substr(3, 2)) || !AllDigits(t.substr(6, 2)) ||
        !AllDigits(t.substr(9, 4)))
        return text;
    return text.substr(15);
}

// The call site an error ends with, "\n\n" + file + ":" + line + "\t" + method.
bool TakeCallSite(std::string_view& text, LogEntry& entry) {
    // The last blank line counts, since the message may hold blank lines of its own. On each false
    // return `text` and `entry` are unchanged.
    const size_t gap = text.rfind("\n\n");
    if (gap == std::string_view::npos) return false;
    const std::string_view site = text.substr(gap + 2);
    if (site.find('\n') != std::string_view::npos) return false;
    const size_t tab = site.find('\t');
    // The method is cut off before the colon is searched for, because a C++ signature has colons
    // too. Without a tab the whole line is used.
    const std::string_view where = site.substr(0, tab);
    const size_t colon = where.rfind(':');
    if (colon == std::string_view::npos) return false;
    int line = 0;
    const std::string_view number = where.substr(colon + 1);
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), line);
    // The number must fill the rest: "42x", an empty number or one too large for an int means this
    // is no call site.
    if (ec != std::errc() || end != number.data() + number.size()) return false;
    entry.file = std::string(where.substr(0, colon));
    // A site of ":0" names no file. It is still removed from the text, but leaves the entry
    // without a call site.
    entry.line = entry.file.empty() ? 0 : line;
    text = text.substr(0, gap);
    return true;
}

}  // namespace

LogEntry LogEntry::From(engine::LogType type, std::string_view message, std::string_view stackTrace) {
    LogEntry entry;
    switch (type) {
        case engine::LogType::Warning: entry.level = Level::Warning; break;
        case engine::LogType::Error:
        case engine::LogType::Assert:
        case engine::LogType::Exception: entry.level = Level::Error; break;
        case engine::LogType::Log: break;
    }
    std::string_view text = WithoutTimeStamp(WithoutSeparator(message));
    // The order matters. The separator and stamp must be gone for the tag and the site to stand at
    // the ends, and the site follows a traceback, so it has to be taken before the traceback is
    // cut or it would end up in the stack.
    if (text.starts_with("[ERROR]")) {
        text.remove_prefix(7);
        TakeCallSite(text, entry);
    }
    // A Lua error brings its traceback inside the message.
    static constexpr std::string_view kTraceback = "\nstack traceback:\n";
    if (const size_t at = text.find(kTraceback); at != std::string_view::npos) {
        entry.stack = std::string(text.substr(at + kTraceback.size()));
        text = text.substr(0, at);
    }
    // A trace passed separately goes below one found in the message, so neither is lost.
    if (!stackTrace.empty()) {
        if (!entry.stack.empty()) entry.stack += '\n';
        entry.stack += std::string(WithoutSeparator(stackTrace));
    }
    entry.text = std::string(text);
    return entry;
}

std::string LogEntry::Site() const { return file.empty() ? std::string() : file + ":" + std::to_string(line); }

const char* LogEntry::LevelName() const {
    switch (level) {
        case Level::Info: return "INFO";
        case Level::Warning: return "WARN";
        case Level::Error: return "ERROR";
    }
    // Reached only for a value outside the enumeration.
    return "INFO";
}

}  // namespace rook::cli
