/*
 * Turns console messages into finished lines and sends them to a descriptor or to a replaceable
 * output. Write parses the message into a LogEntry, formats it as text or JSON and hands the bytes
 * to Emit; the formatting functions keep no state. In text form on a terminal Write also holds
 * back repeats, and their count comes out through FlushLocked before the next different line, on
 * Flush or at destruction. The clock, the fold and the output are used under one recursive lock.
 */
#include "cli/LogPrinter.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace rook::cli {
namespace {

using std::chrono::system_clock;

// Control characters from outside text (a server's answer, a file name) would move the cursor
// or change the terminal's state; they are shown as escapes instead. Line feeds and tabs stay.
void AppendVisible(std::string& out, std::string_view text) {
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        // The comparison needs the unsigned value: as a signed char, bytes from 0x80 up would be
        // negative and UTF-8 text would be escaped as control characters.
        if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            out += escaped;
        } else {
            out += ch;
        }
    }
}

// The text's lines after the first are indented, so that a reader sees where an entry ends.
void AppendIndented(std::string& out, std::string_view text, std::string_view indent) {
    size_t pos = 0;
    bool first = true;
    // The `<=` lets a text that ends in a line feed produce its last, empty line: "a\n" gives "a",
    // a line feed and the indent. An empty text passes through once and adds nothing.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        if (!first) {
            out += '\n';
            out += indent;
        }
        AppendVisible(out, text.substr(pos, end - pos));
        first = false;
        pos = end + 1;
    }
}

// localtime_r fills the caller's own struct; localtime would share one buffer between threads.
std::tm LocalTime(system_clock::time_point when) {
    const std::time_t t = system_clock::to_time_t(when);
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}

int Millis(system_clock::time_point when) {
    using namespace std::chrono;
    return static_cast<int>(duration_cast<milliseconds>(when.time_since_epoch()).count() % 1000);
}

// The time is not part of an entry, so the same message logged a second later still counts as a
// repeat.
bool SameLine(const LogEntry& a, const LogEntry& b) {
    return a.level == b.level && a.text == b.text && a.file == b.file && a.line == b.line && a.stack == b.stack;
}

}  // namespace

LogPrinter::LogPrinter(int fd, Format format, bool terminal, Clock clock)
    : fd_(fd), format_(format), terminal_(terminal), clock_(std::move(clock)) {
    if (!clock_) clock_ = [] { return system_clock::now(); };
}

LogPrinter::~LogPrinter() {
    // The writer holds `this`, so it is removed before the members go. The flush after it can
    // still call the output, so whatever that output refers to must outlive the printer.
    if (attached_) engine::Console::SetWriter({});
    Flush();
}

LogPrinter::Format LogPrinter::ParseFormat(std::string_view name) {
    if (name == "text") return Format::Text;
    if (name == "json") return Format::Json;
    // At most 64 characters of the given name go into the message.
    throw std::invalid_argument("--log-format: expected text or json, not \"" + std::string(name.substr(0, 64)) + "\"");
}

void LogPrinter::AttachConsole(bool dropInfo) {
    dropInfo_ = dropInfo;
    // A second call changes the info filter and leaves the writer as it is.
    if (attached_) return;
    attached_ = true;
    engine::Console::SetWriter([this](engine::LogType type, std::string_view text) { Write(type, text); });
}

void LogPrinter::SetOutput(Output output) {
    std::lock_guard<std::recursive_mutex> g(lock_);
    output_ = std::move(output);
}

std::string LogPrinter::TextLine(const LogEntry& entry, system_clock::time_point when, bool colour) {
    const std::tm tm = LocalTime(when);
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d.%03d ", tm.tm_hour, tm.tm_min, tm.tm_sec, Millis(when));
    std::string out = stamp;
    const char* paint = !colour                                    ? nullptr
                        : entry.level == LogEntry::Level::Error   ? "\x1b[31m"
                        : entry.level == LogEntry::Level::Warning ? "\x1b[33m"
                                                                  : nullptr;
    // The colour wraps the level word alone and is reset right after it, so the message keeps the
    // terminal's own colour.
    if (paint) out += paint;
    std::string level = entry.LevelName();
    // Padding to the length of "ERROR" lines up the texts: "INFO" and "WARN" get one space more.
    level.resize(5, ' ');
    out += level;
    if (paint) out += "\x1b[0m";
    out += ' ';
    AppendIndented(out, entry.text, "  ");
    if (!entry.file.empty()) {
        out += " (";
        AppendVisible(out, entry.Site());
        out += ')';
    }
    if (!entry.stack.empty()) {
        out += "\n    ";
        AppendIndented(out, entry.stack, "    ");
    }
    return out;
}

std::string LogPrinter::JsonLine(const LogEntry& entry, system_clock::time_point when) {
    // UTC with milliseconds: sortable, and the same wherever the machine reading it runs.
    const std::time_t t = system_clock::to_time_t(when);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char stamp[96];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, Millis(when));
    // Indexed by the enumerator's value, so the order must match LogEntry::Level.
    static const char* const kLevels[] = {"info", "warning", "error"};
    nlohmann::ordered_json line;
    line["level"] = kLevels[static_cast<int>(entry.level)];
    line["time"] = stamp;
    line["text"] = entry.text;
    // "site" is present even when empty, whereas "stack" is left out when there is none.
    line["site"] = entry.Site();
    if (!entry.stack.empty()) line["stack"] = entry.stack;
    // Log texts need not be valid UTF-8; a bad byte becomes U+FFFD rather than a lost entry.
    return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void LogPrinter::Write(engine::LogType type, std::string_view message, std::string_view stackTrace) {
    // The filter looks at the message type, so warnings, errors, asserts and exceptions still
    // pass.
    if (dropInfo_ && type == engine::LogType::Log) return;
    LogEntry entry = LogEntry::From(type, message, stackTrace);
    std::lock_guard<std::recursive_mutex> g(lock_);
    // The clock is read under the lock, so the stamps are taken in the order in which the lines go
    // out.
    const auto now = clock_();
    if (format_ == Format::Json) {
        Emit(JsonLine(entry, now) + "\n");
        return;
    }
    if (terminal_) {
        // A repeat is only counted. Thirteen equal messages print one line and leave `repeats_` at
        // 12.
        if (haveLast_ && SameLine(entry, last_)) {
            ++repeats_;
            return;
        }
        // The count belongs to the previous line, so it has to go out before `last_` is replaced
        // and the new line is printed.
        FlushLocked();
        last_ = entry;
        haveLast_ = true;
    }
    Emit(TextLine(entry, now, terminal_) + "\n");
}

void LogPrinter::Flush() {
    std::lock_guard<std::recursive_mutex> g(lock_);
    FlushLocked();
}

void LogPrinter::FlushLocked() {
    if (repeats_ > 0) {
        const int n = repeats_;
        // Reset before Emit, because an output that logs can re-enter Write on this thread and
        // would otherwise print the same count again. `last_` stays, so an equal line after a
        // Flush is still folded.
        repeats_ = 0;
        Emit("  … ×" + std::to_string(n) + " more\n");
    }
}

void LogPrinter::Emit(const std::string& bytes) {
    if (output_) return output_(bytes);
    size_t done = 0;
    while (done < bytes.size()) {
        // write may take only part of the bytes; the loop goes on from where it stopped and
        // retries when a signal interrupts it.
        const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // a closed stream: nothing more to show
        done += static_cast<size_t>(n);
    }
}

}  // namespace rook::cli
