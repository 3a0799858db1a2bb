#pragma once
// The debug console's own logging facade: every message goes, with its level, to one
// pluggable helper, or nowhere while none is set.

#include <memory>
#include <string>

#include "util/Format.h"

namespace rook::OMDebugger::Runtime {

enum class LogLevel : int32_t { Debug = 0, Info = 1, Warning = 2, Error = 3, Fatal = 4 };

class ILogHelper {
public:
    virtual ~ILogHelper() = default;
    virtual void Log(LogLevel level, const std::string& message) = 0;
};

class OMDebugLogger {
public:
    static void SetLogHelper(std::shared_ptr<ILogHelper> logHelper);

    // With one argument the message is handed over as it is; with a format string and 1 to 16
    // arguments it is formatted first.
#define ROOK_OMDEBUG_LEVEL(Name)                                                        \
    static void Name(const FormatArg& message) { Forward(LogLevel::Name, message.ToString()); } \
    template <class... A>                                                               \
        requires(sizeof...(A) >= 1 && sizeof...(A) <= 16)                               \
    static void Name(std::string_view format, const A&... args) {                       \
        Forward(LogLevel::Name, ::rook::Format(format, args...));                       \
    }
    ROOK_OMDEBUG_LEVEL(Debug)
    ROOK_OMDEBUG_LEVEL(Info)
    ROOK_OMDEBUG_LEVEL(Warning)
    ROOK_OMDEBUG_LEVEL(Error)
    ROOK_OMDEBUG_LEVEL(Fatal)
#undef ROOK_OMDEBUG_LEVEL

    static void Forward(LogLevel level, const std::string& message);
};

// The console's `Log` class forwards each operation unchanged.
class Log {
public:
#define ROOK_OMDEBUG_FORWARD(Name)                                                       \
    static void Name(const FormatArg& message) { OMDebugLogger::Name(message); }         \
    template <class... A>                                                                \
        requires(sizeof...(A) >= 1 && sizeof...(A) <= 16)                                \
    static void Name(std::string_view format, const A&... args) { OMDebugLogger::Name(format, args...); }
    ROOK_OMDEBUG_FORWARD(Debug)
    ROOK_OMDEBUG_FORWARD(Info)
    ROOK_OMDEBUG_FORWARD(Warning)
    ROOK_OMDEBUG_FORWARD(Error)
    ROOK_OMDEBUG_FORWARD(Fatal)
#undef ROOK_OMDEBUG_FORWARD
};

}  // namespace rook::OMDebugger::Runtime
