/*
 * Collects app details and a bounded tail of log lines in one shared state and leaves crash
 * evidence on two separate paths. The setters, getters and BuildReport take the state's mutex; an
 * uncaught exception goes through OnTerminate to WriteReport, which saves the full report. A fatal
 * signal uses neither the lock nor the heap: OnFatalSignal writes just the signal number to a path
 * computed beforehand. That path depends on the folder, so EnableExceptionHandler and
 * SetReportFolder both prepare it.
 */
#include "platform/crash/CrashReporter.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <ctime>
#include <exception>
#include <filesystem>
#include <fstream>

namespace rook::crash {
namespace {

struct State {
    std::mutex lock;
    bool debug = true;
    bool initialized = false;
    bool handler = false;
    std::string appId, version, userId;
    std::string folder = "crash_reports";
    std::deque<std::string> logs;
    // Prepared while the process is healthy: a signal handler may only call write().
    char signalPath[4096] = {0};
};

State& S() {
    static State s;
    return s;
}

// Runs with the state's lock already held by the caller and must not take it again, as std::mutex
// is not recursive. The folder is made here because open() in the handler creates a file but no
// directories.
void PrepareSignalPath() {
    State& s = S();
    std::string p = s.folder + "/crash_signal.txt";
    std::error_code ec;
    std::filesystem::create_directories(s.folder, ec);
    // Copies at most 4095 characters and zero-fills the rest, so the last byte stays 0 and a
    // shorter path leaves nothing of a longer one behind.
    std::strncpy(s.signalPath, p.c_str(), sizeof s.signalPath - 1);
}

void OnTerminate() {
    std::string reason = "uncaught exception";
    if (auto e = std::current_exception()) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& ex) {
            reason += ": " + std::string(ex.what());
        } catch (...) {
        }
    }
    CrashReporter::WriteReport(reason);
    // _Exit raises no SIGABRT, so OnFatalSignal does not run on top of the report just written.
    std::_Exit(134);
}

extern "C" void OnFatalSignal(int sig) {
    State& s = S();
    int fd = ::open(s.signalPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
        const char msg[] = "fatal signal ";
        ssize_t w = ::write(fd, msg, sizeof msg - 1);
        // Two digits without any formatting call: signal 11 gives "11", signal 6 gives "06".
        char num[4] = {static_cast<char>('0' + sig / 10 % 10), static_cast<char>('0' + sig % 10), '\n', 0};
        w += ::write(fd, num, 3);
        (void)w;
        ::close(fd);
    }
    // With the default action back, the raise below ends the process by the same signal instead of
    // entering this handler again.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

}  // namespace

void CrashReporter::SetDebugMode(bool on) {
    std::lock_guard<std::mutex> g(S().lock);
    S().debug = on;
}
void CrashReporter::SetAppVersion(std::string version) {
    std::lock_guard<std::mutex> g(S().lock);
    S().version = std::move(version);
}
void CrashReporter::Init(std::string appId) {
    std::lock_guard<std::mutex> g(S().lock);
    S().appId = std::move(appId);
    S().initialized = true;
}
void CrashReporter::SetUserId(std::string userId) {
    std::lock_guard<std::mutex> g(S().lock);
    S().userId = std::move(userId);
}
void CrashReporter::RecordLog(std::string line) {
    std::lock_guard<std::mutex> g(S().lock);
    auto& logs = S().logs;
    logs.push_back(std::move(line));
    while (logs.size() > KeptLogLines) logs.pop_front();
}
void CrashReporter::SetReportFolder(std::string folder) {
    std::lock_guard<std::mutex> g(S().lock);
    S().folder = std::move(folder);
    if (S().handler) PrepareSignalPath();
}

void CrashReporter::EnableExceptionHandler() {
    std::lock_guard<std::mutex> g(S().lock);
    if (S().handler) return;
    S().handler = true;
    PrepareSignalPath();
    std::set_terminate(OnTerminate);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) std::signal(sig, OnFatalSignal);
}

bool CrashReporter::initialized() { std::lock_guard<std::mutex> g(S().lock); return S().initialized; }
bool CrashReporter::debugMode() { std::lock_guard<std::mutex> g(S().lock); return S().debug; }
bool CrashReporter::exceptionHandlerEnabled() { std::lock_guard<std::mutex> g(S().lock); return S().handler; }
std::string CrashReporter::appId() { std::lock_guard<std::mutex> g(S().lock); return S().appId; }
std::string CrashReporter::appVersion() { std::lock_guard<std::mutex> g(S().lock); return S().version; }
std::string CrashReporter::userId() { std::lock_guard<std::mutex> g(S().lock); return S().userId; }
std::vector<std::string> CrashReporter::recentLogs() {
    std::lock_guard<std::mutex> g(S().lock);
    return {S().logs.begin(), S().logs.end()};
}

std::string CrashReporter::BuildReport(const std::string& reason) {
    std::lock_guard<std::mutex> g(S().lock);
    const State& s = S();
    std::string r = "crash report\nreason: " + reason + "\napp id: " + s.appId + "\nversion: " + s.version +
                    "\nuser: " + s.userId + "\ntime: " + std::to_string(std::time(nullptr)) + "\n\nrecent log:\n";
    for (const auto& l : s.logs) r += l + "\n";
    return r;
}

// BuildReport takes and releases the lock itself, so it has to be called outside the locked block
// below. The disk work then runs with no lock held, and other threads can go on recording.
std::string CrashReporter::WriteReport(const std::string& reason) {
    std::string report = BuildReport(reason);
    std::string folder;
    {
        std::lock_guard<std::mutex> g(S().lock);
        folder = S().folder;
    }
    std::error_code ec;
    // A failure here is not reported by itself: opening the file then fails and the caller gets an
    // empty path.
    std::filesystem::create_directories(folder, ec);
    std::string path = folder + "/crash_" + std::to_string(std::time(nullptr)) + "_" + std::to_string(::getpid()) + ".txt";
    std::ofstream out(path, std::ios::binary);
    if (!out) return "";
    out << report;
    return out ? path : "";
}

}  // namespace rook::crash
