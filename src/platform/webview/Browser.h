#pragma once
// The run's one headless browser, driven over its DevTools pipe: the browser reads commands
// on its fd 3 and answers on its fd 4, each message NUL-terminated JSON; no network port is
// opened. It starts on first use (Instance) and stops with Shutdown, which the engine's
// Shutdown and the process's exit call. It runs in a process group of its own and is killed
// with us even when we are killed (PR_SET_PDEATHSIG), so no browser outlives a run. A browser
// that dies mid-run is replaced by the next Instance().
//
// Threads: a reader thread takes the browser's messages off the pipe and queues them; Pump,
// on the main thread once a frame (the engine's frame loop calls it after the posted
// messages), matches answers to their commands, runs their callbacks, dispatches events and
// fails commands past the timeout. Every callback runs in Pump, on the main thread.

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

namespace rook::webview {

class Browser : public std::enable_shared_from_this<Browser> {
public:
    // The command's `result`; on failure `error` says why and `result` is empty.
    using Reply = std::function<void(const nlohmann::json& result, const std::string& error)>;
    using EventHandler =
        std::function<void(const std::string& method, const nlohmann::json& params, const std::string& sessionId)>;

    // Past this a message from the browser is dropped whole (a screenshot of a large page
    // stays well below it).
    static constexpr size_t kMaxMessageBytes = 32u << 20;
    // Past this much waiting for the main thread, events are dropped (answers are kept).
    static constexpr size_t kMaxInboxBytes = 64u << 20;

    // The running browser, started now if there is none; null where none can be started (no
    // browser program, or one that exits before it answers: said once in a log line, and not
    // tried again until the program setting changes).
    static std::shared_ptr<Browser> Instance();
    // The running browser if there is one; never starts one.
    static std::shared_ptr<Browser> Current();
    // Kills the browser and its helpers, reaps it and removes its profile folder. Commands
    // still waiting get no answer; deferred calls are dropped.
    static void Shutdown();
    // Main thread, once a frame: deferred calls, then the browser's answers and events.
    static void Pump();
    // Runs `call` in the next Pump, browser or not: callbacks that have nothing to wait for
    // still reach the main thread at the frame step, as the browser's do.
    static void Post(std::function<void()> call);

    // The browser program: a path, or a name looked up on PATH; the environment's
    // ROOK_BROWSER, else "chromium", unless set.
    static void SetProgram(std::string program);
    static const std::string& program();
    // Where the program is; empty when it is not there (or not runnable).
    static std::string FindProgram();
    // How long a command waits for its answer before it fails with "timed out".
    static void SetCommandTimeout(std::chrono::milliseconds timeout);

    Browser(const Browser&) = delete;
    Browser& operator=(const Browser&) = delete;
    ~Browser();

    // Sends a command (to a page's session when `sessionId` is given); `reply` runs in a later
    // Pump, also when the command cannot be sent.
    void Send(const std::string& method, nlohmann::json params, const std::string& sessionId, Reply reply);
    int Subscribe(EventHandler handler);
    void Unsubscribe(int id);

    bool alive() const { return alive_; }
    pid_t pid() const { return pid_; }
    const std::string& userDataDir() const { return userDataDir_; }
    // The browser's own user agent, once Browser.getVersion has answered ("" before).
    const std::string& userAgent() const { return userAgent_; }

private:
    Browser() = default;
    bool Start(const std::string& path);
    void Stop();
    void ReadLoop();
    void Drain();
    void Handle(const std::string& text);
    void FailPending(const std::string& why);
    void ExpireCommands();
    bool Write(const std::string& bytes);

    struct Pending {
        Reply reply;
        std::chrono::steady_clock::time_point deadline;
    };

    pid_t pid_ = -1;
    int toBrowser_ = -1;
    int fromBrowser_ = -1;
    std::string userDataDir_;
    std::string userAgent_;
    bool alive_ = false;
    bool answered_ = false;  // it said something: it did start
    int nextId_ = 1;
    int nextSubscriber_ = 1;
    std::map<int, Pending> pending_;
    std::map<int, EventHandler> subscribers_;

    std::thread reader_;
    std::atomic<bool> stopping_{false};
    std::mutex lock_;               // guards what the reader hands over
    std::deque<std::string> inbox_;
    bool closed_ = false;           // the reader saw the pipe end
    size_t inboxBytes_ = 0;
    size_t oversized_ = 0;          // messages the reader dropped for their size or the flood
};

}  // namespace rook::webview
