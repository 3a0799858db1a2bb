#pragma once
// The engine console: three channels (info, warning, error) that print to the process's
// output, and one hook that sees every message, whichever thread logged it.

#include <functional>
#include <string>
#include <string_view>

namespace rook::engine {

// The kinds of message the console knows; the hook receives them as they were logged.
enum class LogType { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

class Console {
public:
    using Hook = std::function<void(std::string_view condition, std::string_view stackTrace, LogType)>;
    using Writer = std::function<void(LogType, std::string_view text)>;

    static void Log(std::string_view message);
    static void Warning(std::string_view message);
    static void Error(std::string_view message);
    static void Exception(std::string_view message, std::string_view stackTrace);
    // Any thread may log; the hook runs on the logging thread.
    static void Write(LogType type, std::string_view message, std::string_view stackTrace = {});
    // A plain line on the console's output, as an info message is printed, that no hook sees:
    // it is not a message of the engine console, only printed where its messages are.
    static void Print(std::string_view line);

    // One hook at a time (the log facade installs it once); an empty function removes it.
    static void SetHook(Hook hook);
    // Where the channels print. The default writes readable lines to stderr; a terminal UI
    // or an embedding replaces it. An empty function restores the default.
    static void SetWriter(Writer writer);

    // The default printer: drops the log's separator lines and marks warnings and errors.
    static std::string Readable(LogType type, std::string_view text);
};

}  // namespace rook::engine
