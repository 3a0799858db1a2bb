/*
 * Turns a message into console output and passes what the console reports back to subscribers.
 * DoLog applies the level and stage filters, formats, adds the layout and picks a channel; the
 * error paths first build a text with the call site and then go through it. The first log
 * subscription installs a console hook, which leads to OnConsoleMessage and from there to each
 * subscriber, the daily file writer being one of them. Subscriptions, stage and file state sit in
 * one process-wide State, and its lock is recursive because callbacks running under it may add,
 * remove or write to the file.
 */
#include "util/Log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <utility>

#include "platform/engine/device/Console.h"
#include "platform/engine/device/Platform.h"

namespace rook {
namespace {

using engine::Console;

struct State {
    // One lock serialises the subscribers and every file write, so entries never interleave.
    std::recursive_mutex lock;
    std::vector<std::pair<int, Log::LogCallback>> callbacks;
    std::vector<std::pair<int, Log::ErrorCallback>> errorCallbacks;
    // Shared by both subscriber lists. It starts at 1 because 0 stands for "no subscription" in
    // fileToken and LogSubscription.
    int nextToken = 1;
    bool hookInstalled = false;  // _hasRegisterLogCallback
    int fileToken = 0;           // the file writer's subscription while _isLogFile
    std::string stage;
    bool production = false;     // _isProduction
};

State& S() {
    // Built on first use, so logging from another file's static initialiser finds it ready.
    static State s;
    return s;
}

// A subscriber that logs must not feed its own message back to itself.
thread_local bool tInsideCallbacks = false;

constexpr std::string_view kSeparator = "\n\n=================================================================\n\n";

// Accepts both slash kinds: "src/util/Log.cpp" gives "Log.cpp", and a path without a slash comes
// back whole.
std::string Basename(std::string_view path) {
    auto slash = path.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Engine console kinds as the console hook reports them: errors stay errors, warnings stay
// warnings, everything else (messages, assertions, exceptions) is Info.
LogLevel FromEngine(int type) {
    switch (static_cast<engine::LogType>(type)) {
        case engine::LogType::Error: return LogLevel::Error;
        case engine::LogType::Warning: return LogLevel::Warning;
        default: return LogLevel::Info;
    }
}

}  // namespace

std::string Log::TimeOfDay() {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t t = system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    // Keeps the part below one second and cuts it to four digits: 345678 microseconds become 3456,
    // printed as ".3456". Truncating rather than rounding means it can't reach 10000 and spill
    // into a fifth digit.
    auto tenThousandths = duration_cast<microseconds>(now.time_since_epoch()).count() % 1000000 / 100;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d.%04lld", tm.tm_hour, tm.tm_min, tm.tm_sec,
                  static_cast<long long>(tenThousandths));
    return buf;
}

std::string Log::Layout(std::string_view text) {
    std::string out;
    // The bracketed time takes 15 characters and the separator 69, so 90 spare ones hold both
    // without a second allocation.
    out.reserve(text.size() + 90);
    out += '[';
    out += TimeOfDay();
    out += ']';
    out += text;
    out += kSeparator;
    return out;
}

void Log::DoLog(std::string_view szMsg, const FormatArgs* args, ::rook::LogLevel level) {
    if (level < LogLevel) return;
    // Of the named levels only Error gets past this on a production stage, however low the
    // threshold is set.
    if (S().production && level <= ::rook::LogLevel::Warning) return;
    std::string text(szMsg);
    try {
        // When Format throws, the assignment has not happened and text still holds the raw
        // message. That message is then printed without time or separator, after the error line
        // below.
        if (args) text = Format(szMsg, *args);
        text = Layout(text);
    } catch (const std::exception&) {
        Console::Error("szMsg DoLog format Error");
    }
    switch (level) {
        case ::rook::LogLevel::Error: Console::Error(text); break;
        case ::rook::LogLevel::Warning:
        // Trace shares the warning channel, so a console subscriber sees it as Warning; Debug and
        // Info both fall to the default channel.
        case ::rook::LogLevel::Trace: Console::Warning(text); break;
        default: Console::Log(text); break;
    }
}

void Log::ErrorWith(LogText err, const FormatArgs& args) {
    std::string text;
    try {
        text = Format(err.text, args);
    } catch (const std::exception&) {
        text = err.text;
    }
    // The text is already formatted here. It travels on as plain text, so braces that came in
    // through an argument are not read as placeholders again.
    LogErrorWithStack(text, 2, err.where);
}

CallSite Log::GetTopStack(int /*stack*/, SourceLocation where) {
    // Native frames carry the caller's source location; deeper frames are not walked.
    return CallSite{Basename(where.file_name()), static_cast<int>(where.line()), where.function_name()};
}

void Log::LogErrorWithStack(std::string_view err, int stack, SourceLocation where) {
    LogErrorWithStack(err, GetTopStack(stack, where));
}

void Log::LogErrorWithStack(std::string_view err, const CallSite& site) {
    std::string text = Format("[ERROR]{0}\n\n{1}:{2}\t{3}", err, site.file, site.line, site.method);
    // The error channel carries it to the console's one output; a second copy on stdout would
    // show every error twice, on two streams. Errors pass every filter, so none is lost.
    DoLog(text, nullptr, ::rook::LogLevel::Error);
    // Called under the lock, as the console's subscribers are: once a removal has returned,
    // the removed subscriber is not running on any thread. Copied first: one may remove itself.
    std::lock_guard<std::recursive_mutex> g(S().lock);
    // Subscribers get the bare error, without the "[ERROR]" mark or the call site that the console
    // line carries.
    const auto subs = S().errorCallbacks;
    std::string e(err);
    for (const auto& [t, cb] : subs) cb(e);
}

void Log::LogException(const std::exception& e, SourceLocation where) {
    std::string text = "Exception: " + std::string(e.what());
    try {
        // Throws the inner exception only if e carries one, and otherwise does nothing. One level
        // is unwrapped: "outer" around "inner" gives "Exception: outer InnerException: inner , ".
        // An inner object that is not a std::exception adds nothing.
        std::rethrow_if_nested(e);
    } catch (const std::exception& inner) {
        text += " InnerException: " + std::string(inner.what());
    } catch (...) {
    }
    // Native exceptions carry no stack trace of their own; the call site follows.
    text += " , ";
    LogErrorWithStack(text, 2, where);
}

// Each value is followed by ", ", the last one too, so 1 and "a" give "1, a, ". Passing null
// arguments to DoLog keeps braces inside the values literal.
void Log::Logs(const FormatArgs& logs) {
    std::string text;
    for (const auto& l : logs) {
        text += l.ToString();
        text += ", ";
    }
    DoLog(text, nullptr, ::rook::LogLevel::Info);
}

bool Log::Check(bool exists, LogText formatStr, const FormatArgs& args) {
    if (exists) return true;
    std::string reason = formatStr.text.empty() ? std::string("[Check Null] Failed!") : std::string(formatStr.text);
    // The joined string is a temporary that the view points into; it lives until ErrorWith
    // returns, which is long enough. Passing formatStr.where on keeps the caller's location in the
    // report instead of this line.
    ErrorWith(LogText(std::string_view("[!!!]" + reason), formatStr.where), args);
    return false;
}

void Log::Assert(bool result, SourceLocation where) {
    if (result) return;
    LogErrorWithStack("Assertion Failed!", 2, where);
    throw AssertError("Assert");
}

void Log::ConsoleLine(std::string_view log, const FormatArgs& args) {
    // In the editor the line obeys the filters and gets the layout. Elsewhere it is printed bare,
    // whatever the threshold or stage.
    if (engine::Platform::IsEditor()) {
        DoLog(log, &args, ::rook::LogLevel::Info);
        return;
    }
    std::string line;
    try {
        line = Format(log, args);
    } catch (const std::exception&) {
        line = log;
    }
    // Where the console prints, so that all log output shares one stream and stays in order;
    // no subscriber sees it, as it never was an engine console message.
    Console::Print(line);
}

void Log::OnConsoleMessage(std::string_view condition, std::string_view stackTrace, int engineType) {
    // Tested before the lock is taken. The flag is per thread, so a message from another thread is
    // not dropped but waits for its turn.
    if (tInsideCallbacks) return;
    State& s = S();
    std::lock_guard<std::recursive_mutex> g(s.lock);
    tInsideCallbacks = true;
    std::string c(condition), st(stackTrace);
    ::rook::LogLevel level = FromEngine(engineType);
    // Copy first: a subscriber may remove itself.
    auto subs = s.callbacks;
    for (auto& [t, cb] : subs) {
        try {
            cb(c, st, level);
        } catch (...) {
            // A failing subscriber must not take the logging thread down.
        }
    }
    tInsideCallbacks = false;
}

int Log::AddLogCallback(LogCallback callback) {
    State& s = S();
    std::lock_guard<std::recursive_mutex> g(s.lock);
    int token = s.nextToken++;
    s.callbacks.emplace_back(token, std::move(callback));
    if (!s.hookInstalled) {
        // The hook is installed once and stays after the last subscriber leaves; it then walks an
        // empty list.
        s.hookInstalled = true;
        Console::SetHook([](std::string_view c, std::string_view st, engine::LogType t) {
            OnConsoleMessage(c, st, static_cast<int>(t));
        });
    }
    return token;
}

void Log::RemoveLogCallback(int token) {
    State& s = S();
    std::lock_guard<std::recursive_mutex> g(s.lock);
    // An unknown or already removed token matches nothing and is harmless.
    std::erase_if(s.callbacks, [token](const auto& p) { return p.first == token; });
}

int Log::AddLogErrorEvent(ErrorCallback callback) {
    State& s = S();
    std::lock_guard<std::recursive_mutex> g(s.lock);
    int token = s.nextToken++;
    s.errorCallbacks.emplace_back(token, std::move(callback));
    return token;
}

void Log::RemoveLogErrorEvent(int token) {
    State& s = S();
    std::lock_guard<std::recursive_mutex> g(s.lock);
    std::erase_if(s.errorCallbacks, [token](const auto& p) { return p.first == token; });
}

LogSubscription Log::SubscribeLog(LogCallback callback) {
    // The token travels with the function that knows its list, so one LogSubscription type serves
    // both kinds.
    return LogSubscription(AddLogCallback(std::move(callback)), &Log::RemoveLogCallback);
}

LogSubscription Log::SubscribeErrors(ErrorCallback callback) {
    return LogSubscription(AddLogErrorEvent(std::move(callback)), &Log::RemoveLogErrorEvent);
}

LogSubscription& LogSubscription::operator=(LogSubscription&& other) noexcept {
    if (this != &other) {
        // The subscription held so far must end before its token is overwritten, or nobody could
        // remove it any more. The self-assignment test above keeps this from ending the very
        // subscription being moved.
        reset();
        // Leaves the source with token 0, so its destructor does not remove the subscription that
        // now lives here.
        token_ = std::exchange(other.token_, 0);
        remove_ = std::exchange(other.remove_, nullptr);
    }
    return *this;
}

void LogSubscription::reset() {
    if (token_ != 0 && remove_) remove_(token_);
    token_ = 0;
    remove_ = nullptr;
}

bool Log::IsLogFile() {
    std::lock_guard<std::recursive_mutex> g(S().lock);
    return S().fileToken != 0;
}

void Log::SetIsLogFile(bool on) {
    State& s = S();
    std::lock_guard<std::recursive_mutex> g(s.lock);
    // Repeated calls with the same value change nothing, so the file never gets two writers and no
    // entry is doubled.
    if (on && !s.fileToken) {
        s.fileToken = AddLogCallback(&Log::LogFileCallbackHandler);
    } else if (!on && s.fileToken) {
        RemoveLogCallback(s.fileToken);
        s.fileToken = 0;
    }
}

void Log::LogFileCallbackHandler(const std::string& condition, const std::string& stackTrace, ::rook::LogLevel type) {
    std::string entry = condition;
    // Errors logged through this class already name their call site in the text; lower levels get
    // the console's stack trace appended.
    if (type < ::rook::LogLevel::Error) entry += stackTrace;
    entry += "\n\n";
    try {
        LogToFile(entry);
    } catch (const std::exception& e) {
        try {
            // A failed write gets one more try, as an entry naming the cause. If that fails too
            // the entry is dropped, since logging it would lead back here.
            LogToFile(Format("LogFileError: {0}, {1}", condition, e.what()));
        } catch (...) {
        }
    }
}

std::string Log::LogFileName() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    // tm_year counts from 1900 and tm_mon from 0: 124, 2 and 5 give "game_2024_3_5.log". The name
    // is worked out on each call, so entries move to a new file after local midnight.
    return Format("game_{0}_{1}_{2}.log", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

std::string Log::GetLogPath() {
    // No separator is inserted, so the data path has to end with one. The editor's folder is
    // relative to the working directory.
    std::string folder = engine::Platform::IsEditor() ? std::string("logs/") : engine::Platform::PersistentDataPath() + "logs/";
    return folder + LogFileName();
}

bool Log::HasLogFile() {
    std::error_code ec;
    // The error code overload makes a missing folder answer false instead of throwing.
    return std::filesystem::is_regular_file(GetLogPath(), ec);
}

void Log::LogToFile(std::string_view szMsg, bool append) {
    std::lock_guard<std::recursive_mutex> g(S().lock);
    const std::string path = GetLogPath();
    std::error_code ec;
    // A failure is not reported here; the open below then fails and names the path.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    // With append the system places each write at the end of the file. Without it O_EXCL makes the
    // open fail when the file exists, so an earlier log is not overwritten.
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_EXCL);
    int fd = ::open(path.c_str(), flags, 0644);
    if (fd < 0) throw std::runtime_error("cannot open log file " + path + ": " + std::strerror(errno));
    size_t done = 0;
    while (done < szMsg.size()) {
        // A write may take only part of the data, so the loop goes on from done. A call
        // interrupted by a signal is repeated.
        ssize_t n = ::write(fd, szMsg.data() + done, szMsg.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Saved first, because close may change errno.
            int err = errno;
            ::close(fd);
            throw std::runtime_error("cannot write log file " + path + ": " + std::strerror(err));
        }
        done += static_cast<size_t>(n);
    }
    ::close(fd);
}

void Log::SetStage(std::string_view stage) {
    std::lock_guard<std::recursive_mutex> g(S().lock);
    S().stage = stage;
    // A case-sensitive search anywhere in the name: "ChinaProduction" counts, an empty stage does
    // not. The answer is kept so that DoLog need not search for each message.
    S().production = stage.find("Production") != std::string_view::npos;
}

const std::string& Log::Stage() { return S().stage; }
bool Log::IsProduction() { return S().production; }

}  // namespace rook
