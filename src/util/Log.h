#pragma once
// The levelled log used by native code and scripts: filters by level and by release stage,
// stamps each message with the time of day, routes it to the engine console's channels, adds
// the call site to errors, and mirrors what reaches the console into a daily file and to
// subscribers.

#include <cstdint>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "util/Format.h"
#include "util/SourceLocation.h"

namespace rook {

enum class LogLevel : int32_t { All = 0, Trace = 1, Debug = 2, Info = 3, Warning = 4, Error = 5 };

// Where a message was logged: source file name, line and method; empty where unknown.
struct CallSite {
    std::string file;
    int line = 0;
    std::string method;
};

// A format string that remembers where it was written, so that errors carry their call site.
struct LogText {
    std::string_view text;
    SourceLocation where;
    template <class S>
        requires std::is_convertible_v<const S&, std::string_view>
    LogText(const S& s, SourceLocation w = SourceLocation::current()) : text(s), where(w) {}
};

// Raised by Log::Assert.
class AssertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A subscription to the log that ends when it goes out of scope, so that a subscriber which
// captures locals cannot be called after they are gone. Move-only.
class [[nodiscard]] LogSubscription {
public:
    LogSubscription() = default;
    LogSubscription(LogSubscription&& other) noexcept { *this = std::move(other); }
    LogSubscription& operator=(LogSubscription&& other) noexcept;
    LogSubscription(const LogSubscription&) = delete;
    LogSubscription& operator=(const LogSubscription&) = delete;
    ~LogSubscription() { reset(); }
    // Ends the subscription now; later calls do nothing.
    void reset();
    explicit operator bool() const { return token_ != 0; }

private:
    friend class Log;
    using Remover = void (*)(int token);
    LogSubscription(int token, Remover remove) : token_(token), remove_(remove) {}
    int token_ = 0;
    Remover remove_ = nullptr;
};

class Log {
public:
    using LogCallback = std::function<void(const std::string& condition, const std::string& stackTrace, ::rook::LogLevel)>;
    using ErrorCallback = std::function<void(const std::string& text)>;

    // Threshold: messages below it are dropped. Scripts may change it.
    static inline ::rook::LogLevel LogLevel = ::rook::LogLevel::Info;

    template <class... A> static void Trace(LogText log, const A&... a) { DoLog(log.text, Args(a...), ::rook::LogLevel::Trace); }
    template <class... A> static void Debug(LogText log, const A&... a) { DoLog(log.text, Args(a...), ::rook::LogLevel::Debug); }
    template <class... A> static void Info(LogText log, const A&... a) { DoLog(log.text, Args(a...), ::rook::LogLevel::Info); }
    template <class... A> static void Warning(LogText log, const A&... a) { DoLog(log.text, Args(a...), ::rook::LogLevel::Warning); }
    template <class... A> static void LogWarning(LogText log, const A&... a) { DoLog(log.text, Args(a...), ::rook::LogLevel::Warning); }
    template <class... A> static void Error(LogText err, const A&... a) { ErrorWith(err, Args(a...)); }
    template <class... A> static void LogError(LogText err, const A&... a) { ErrorWith(err, Args(a...)); }

    // The message goes through the filters and the layout; with `args` null it is not formatted.
    static void DoLog(std::string_view szMsg, const FormatArgs* args, ::rook::LogLevel level);
    static void DoLog(std::string_view szMsg, const FormatArgs& args, ::rook::LogLevel level) { DoLog(szMsg, &args, level); }
    // Formats `err` with `args` (unformatted when that fails), then logs it with its call site.
    static void ErrorWith(LogText err, const FormatArgs& args);
    static void LogErrorWithStack(std::string_view err, int stack,
                                  SourceLocation where = SourceLocation::current());
    // Scripts know their own call site and hand it over.
    static void LogErrorWithStack(std::string_view err, const CallSite& site);
    static void LogException(const std::exception& e, SourceLocation where = SourceLocation::current());
    static void Logs(const FormatArgs& logs);

    // True when the object exists; otherwise logs "[!!!]" with the reason and answers false.
    static bool Check(bool exists, LogText formatStr = "", const FormatArgs& args = {});
    template <class T>
        requires(!std::is_same_v<T, bool>)
    static bool Check(const T& obj, LogText formatStr = "", const FormatArgs& args = {}) {
        return Check(static_cast<bool>(obj), formatStr, args);
    }
    static void Assert(bool result, SourceLocation where = SourceLocation::current());
    static void Assert(int64_t result, SourceLocation where = SourceLocation::current()) { Assert(result != 0, where); }

    // One formatted line on the process's standard output; safe from any thread.
    template <class... A> static void LogConsole_MultiThread(std::string_view log, const A&... a) { ConsoleLine(log, Args(a...)); }
    static void ConsoleLine(std::string_view log, const FormatArgs& args);

    // Subscribers of everything that reaches the engine console. The first one installs the
    // console hook. Answers a token for RemoveLogCallback: a subscriber whose token is dropped
    // can never be removed.
    [[nodiscard]] static int AddLogCallback(LogCallback callback);
    static void RemoveLogCallback(int token);
    // Subscribers of the texts given to LogErrorWithStack.
    [[nodiscard]] static int AddLogErrorEvent(ErrorCallback callback);
    static void RemoveLogErrorEvent(int token);
    // The same, removed when the answer goes out of scope.
    static LogSubscription SubscribeLog(LogCallback callback);
    static LogSubscription SubscribeErrors(ErrorCallback callback);

    static bool IsLogFile();
    static void SetIsLogFile(bool on);
    static void LogToFile(std::string_view szMsg, bool append = true);
    static bool HasLogFile();
    static std::string GetLogPath();
    static CallSite GetTopStack(int stack, SourceLocation where = SourceLocation::current());

    // The release stage the log runs on; stages containing "Production" log errors only.
    static void SetStage(std::string_view stage);
    static const std::string& Stage();
    static bool IsProduction();

    // The layout of every message: "[HH:mm:ss.ffff]" + text + separator.
    static std::string Layout(std::string_view text);
    static std::string TimeOfDay();
    // "game_2024_3_5.log" for the local date.
    static std::string LogFileName();

private:
    template <class... A> static FormatArgs Args(const A&... a) { return FormatArgs{FormatArg(a)...}; }
    static void OnConsoleMessage(std::string_view condition, std::string_view stackTrace, int engineType);
    static void LogFileCallbackHandler(const std::string& condition, const std::string& stackTrace, ::rook::LogLevel type);
};

}  // namespace rook
