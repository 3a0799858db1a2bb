#pragma once
// How `rook run` prints the log: every console message, once, on one stream (stderr), in
// one of two forms. Text is for a person: "HH:MM:SS.mmm LEVEL text (file:line)", the time
// stamps and separator lines of the file layout dropped, call sites as file:line rather than
// C++ signatures; on a terminal, repeated identical lines in a row are folded into one and a
// "… ×N more" line when the run goes on to another line or ends. Json is for machines: one
// object a line with "level", "time", "text", "site" and, when there is one, "stack".
//
// Lines may come from any thread; they are written whole and in order. While the hot-update
// view is drawn on the same terminal, the lines go through it so that its status line stays
// beneath them.

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "cli/LogEntry.h"
#include "platform/engine/device/Console.h"

namespace rook::cli {

class LogPrinter {
public:
    enum class Format { Text, Json };
    using Clock = std::function<std::chrono::system_clock::time_point()>;
    using Output = std::function<void(const std::string& bytes)>;

    // `terminal`: a person reads `fd` as it is written (folding, colours). The descriptor is
    // not closed.
    LogPrinter(int fd, Format format, bool terminal, Clock clock = {});
    ~LogPrinter();
    LogPrinter(const LogPrinter&) = delete;
    LogPrinter& operator=(const LogPrinter&) = delete;

    // "text" or "json"; throws std::invalid_argument naming what else was given.
    static Format ParseFormat(std::string_view name);

    // One console message. Any thread.
    void Write(engine::LogType type, std::string_view message, std::string_view stackTrace = {});
    // Writes what a fold still holds back.
    void Flush();
    // Routes the engine console here until this object goes. With `dropInfo`, info messages
    // are not printed (a --lua file on its own shows only its own output and the problems).
    void AttachConsole(bool dropInfo = false);
    // Where the printed bytes go instead of the descriptor; empty: back to the descriptor.
    // Any thread; once it returns, the previous output is no longer called.
    void SetOutput(Output output);

    bool terminal() const { return terminal_; }
    Format format() const { return format_; }

    // The two forms of one entry, at `when`, without the line feed.
    static std::string TextLine(const LogEntry& entry, std::chrono::system_clock::time_point when, bool colour);
    static std::string JsonLine(const LogEntry& entry, std::chrono::system_clock::time_point when);

private:
    void Emit(const std::string& bytes);
    void FlushLocked();

    int fd_;
    Format format_;
    bool terminal_;
    Clock clock_;
    bool attached_ = false;
    bool dropInfo_ = false;
    std::recursive_mutex lock_;  // an output that logs comes back here on the same thread
    Output output_;
    // The fold: the last entry shown and how many identical ones followed it.
    LogEntry last_;
    bool haveLast_ = false;
    int repeats_ = 0;
};

}  // namespace rook::cli
