#pragma once
// A stand-in for the crash-reporting service: it keeps what the app tells it (app id, version
// label, user id, the recent log lines) and, once its exception handler is on, writes a crash
// report file when the process dies of an uncaught exception or a fatal signal.

#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace rook::crash {

class CrashReporter {
public:
    static constexpr size_t KeptLogLines = 64;

    static void SetDebugMode(bool on);
    static void SetAppVersion(std::string version);
    static void Init(std::string appId);
    static void SetUserId(std::string userId);
    // Log lines recorded here go into the next report; safe from any thread.
    static void RecordLog(std::string line);
    static void EnableExceptionHandler();
    // Reports go to this folder (made when a report is written).
    static void SetReportFolder(std::string folder);

    static bool initialized();
    static bool debugMode();
    static bool exceptionHandlerEnabled();
    static std::string appId();
    static std::string appVersion();
    static std::string userId();
    static std::vector<std::string> recentLogs();
    // The report the handler would write now, with `reason` as its cause.
    static std::string BuildReport(const std::string& reason);
    // Writes a report file and answers its path ("" when it could not be written).
    static std::string WriteReport(const std::string& reason);
};

}  // namespace rook::crash
