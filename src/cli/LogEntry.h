#pragma once
// One console message taken apart for printing: the log lays each one out for the daily file
// (time stamp, "[ERROR]" tag, call site with its C++ method, separator lines); a person or a
// machine reading the run's output wants the parts instead.

#include <string>
#include <string_view>

#include "platform/engine/device/Console.h"

namespace rook::cli {

struct LogEntry {
    enum class Level { Info, Warning, Error };
    Level level = Level::Info;
    std::string text;   // without time stamp, tag, call site and separator
    std::string file;   // call site: source file name and line; empty where unknown
    int line = 0;
    std::string stack;  // a stack trace, when the message carries one

    // The parts of `message` as the console received it.
    static LogEntry From(engine::LogType type, std::string_view message, std::string_view stackTrace = {});

    // "file:line", or "" without a call site.
    std::string Site() const;
    // "INFO", "WARN", "ERROR".
    const char* LevelName() const;
    bool operator==(const LogEntry&) const = default;
};

}  // namespace rook::cli
