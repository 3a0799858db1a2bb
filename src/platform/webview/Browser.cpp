#include "platform/webview/Browser.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/engine/device/Console.h"
#include "platform/webview/DevToolsFramer.h"

namespace rook::webview {
namespace {

namespace fs = std::filesystem;
using engine::Console;

// The environment may name another browser (a path, or a name on PATH) for a whole run.
std::string DefaultProgram() {
    const char* chosen = std::getenv("ROOK_BROWSER");
    return chosen && *chosen ? std::string(chosen) : std::string("chromium");
}

struct Settings {
    std::string program = DefaultProgram();
    // Only a browser that hangs needs it (one that dies closes its pipe): a browser starting
    // cold on a busy machine takes well over ten seconds to open its first page.
    std::chrono::milliseconds timeout{30000};
    bool toldMissing = false;
    bool startFailed = false;  // the program ran but exited before it ever answered
    bool exitHookInstalled = false;
    std::deque<std::function<void()>> posted;
};

Settings& settings() {
    static Settings s;
    return s;
}

std::shared_ptr<Browser>& slot() {
    static std::shared_ptr<Browser> browser;
    return browser;
}

// Moves a descriptor above the ones the child is handed (3 and 4), close-on-exec, so that
// the child's dup2 never lands on itself and keeps the flag.
int Lift(int fd) {
    int lifted = ::fcntl(fd, F_DUPFD_CLOEXEC, 10);
    ::close(fd);
    return lifted;
}

constexpr std::string_view kProfilePrefix = "rook-webview-";

fs::path TempFolder() {
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    return ec ? fs::path("/tmp") : base;
}

// Profiles are named after the process that made them: one whose process is gone (a run
// that was killed could not remove its own) is removed by the next run that starts a browser.
void RemoveStaleProfiles() {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(TempFolder(), ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(kProfilePrefix, 0) != 0) continue;
        const size_t end = name.find('-', kProfilePrefix.size());
        if (end == std::string::npos) continue;
        const std::string digits = name.substr(kProfilePrefix.size(), end - kProfilePrefix.size());
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9) continue;
        const pid_t owner = static_cast<pid_t>(std::stol(digits));
        if (owner == ::getpid() || ::kill(owner, 0) == 0 || errno != ESRCH) continue;
        std::error_code ignored;
        fs::remove_all(entry.path(), ignored);
    }
}

std::string MakeProfileDir() {
    RemoveStaleProfiles();
    std::string pattern = (TempFolder() / (std::string(kProfilePrefix) + std::to_string(::getpid()) + "-XXXXXX")).string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (::mkdtemp(buf.data()) == nullptr) return {};
    return buf.data();
}

}  // namespace

void Browser::SetProgram(std::string program) {
    settings().program = std::move(program);
    settings().toldMissing = false;
    settings().startFailed = false;
}

const std::string& Browser::program() { return settings().program; }

void Browser::SetCommandTimeout(std::chrono::milliseconds timeout) { settings().timeout = timeout; }

std::string Browser::FindProgram() {
    const std::string& name = settings().program;
    if (name.empty()) return {};
    auto runnable = [](const std::string& p) { return ::access(p.c_str(), X_OK) == 0 && !fs::is_directory(p); };
    if (name.find('/') != std::string::npos) return runnable(name) ? name : std::string{};
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        if (dir.empty()) dir = ".";
        std::string candidate = dir + "/" + name;
        if (runnable(candidate)) return candidate;
        start = end + 1;
    }
    return {};
}

std::shared_ptr<Browser> Browser::Current() {
    auto& b = slot();
    return b && b->alive_ ? b : nullptr;
}

std::shared_ptr<Browser> Browser::Instance() {
    auto& b = slot();
    if (b && b->alive_) return b;
    if (b) {
        // It died: reap it before starting another.
        std::shared_ptr<Browser> gone = std::move(b);
        gone->Stop();
    }
    if (settings().startFailed) return nullptr;
    std::string path = FindProgram();
    if (path.empty()) {
        if (!settings().toldMissing) {
            settings().toldMissing = true;
            Console::Error("WebView: no browser: \"" + settings().program +
                           "\" is not installed or not runnable (Debian package chromium); web pages will not load");
        }
        return nullptr;
    }
    std::shared_ptr<Browser> fresh(new Browser());
    if (!fresh->Start(path)) return nullptr;
    if (!settings().exitHookInstalled) {
        settings().exitHookInstalled = true;
        std::atexit([] { Browser::Shutdown(); });
    }
    b = fresh;
    return b;
}

void Browser::Shutdown() {
    settings().posted.clear();
    auto& b = slot();
    if (!b) return;
    std::shared_ptr<Browser> gone = std::move(b);
    gone->Stop();
}

void Browser::Post(std::function<void()> call) { settings().posted.push_back(std::move(call)); }

void Browser::Pump() {
    // Calls posted by these calls wait for the next Pump, so a loop of them cannot starve a frame.
    if (!settings().posted.empty()) {
        std::deque<std::function<void()>> posted;
        posted.swap(settings().posted);
        for (auto& call : posted) {
            if (call) call();
        }
    }
    auto b = slot();
    if (!b) return;
    b->Drain();
}

Browser::~Browser() { Stop(); }

bool Browser::Start(const std::string& path) {
    userDataDir_ = MakeProfileDir();
    if (userDataDir_.empty()) {
        Console::Error(std::string("WebView: cannot make a browser profile folder: ") + std::strerror(errno));
        return false;
    }
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0) return false;
    if (::pipe2(out, O_CLOEXEC) != 0) {
        ::close(in[0]);
        ::close(in[1]);
        return false;
    }
    int childReads = Lift(in[0]), parentWrites = Lift(in[1]);
    int parentReads = Lift(out[0]), childWrites = Lift(out[1]);

    // Everything the child needs is built before fork: after it only async-signal-safe calls.
    std::vector<std::string> args = {path,
                                     "--headless=new",
                                     "--remote-debugging-pipe",
                                     "--user-data-dir=" + userDataDir_,
                                     "--no-first-run",
                                     "--no-default-browser-check",
                                     "--disable-gpu",
                                     "--mute-audio",
                                     "--disable-extensions",
                                     // A page that comes back through the history loads again,
                                     // with its load event, as in a phone's web view.
                                     "--disable-features=BackForwardCache",
                                     "--disable-background-networking",
                                     "--disable-component-update",
                                     "--disable-sync",
                                     "--password-store=basic",
                                     "--use-mock-keychain"};
    // Chromium's sandbox refuses to start as root (CI runs as root in a container); anywhere
    // else the sandbox stays on.
    if (::geteuid() == 0) args.push_back("--no-sandbox");
    args.push_back("about:blank");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t parent = ::getpid();

    pid_t pid = ::fork();
    if (pid == 0) {
        // Its own process group, so Stop takes the helpers it starts along with it; and it
        // dies with us even when we are killed.
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(127);
        int devnull = ::open("/dev/null", O_RDWR);
        if (devnull >= 0) {
            ::dup2(devnull, 0);
            ::dup2(devnull, 1);
            ::dup2(devnull, 2);
        }
        ::dup2(childReads, 3);
        ::dup2(childWrites, 4);
        // Nothing else of ours (sockets, files, the other pipe ends) leaks into the browser.
        ::close_range(5, ~0U, 0);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(childReads);
    ::close(childWrites);
    if (pid < 0) {
        ::close(parentWrites);
        ::close(parentReads);
        std::error_code ec;
        fs::remove_all(userDataDir_, ec);
        Console::Error(std::string("WebView: cannot start the browser: ") + std::strerror(errno));
        return false;
    }
    ::setpgid(pid, pid);  // both sides set it, whichever runs first
    pid_ = pid;
    toBrowser_ = parentWrites;
    fromBrowser_ = parentReads;
    ::fcntl(toBrowser_, F_SETFL, ::fcntl(toBrowser_, F_GETFL) | O_NONBLOCK);
    alive_ = true;
    reader_ = std::thread([this] { ReadLoop(); });
    std::weak_ptr<Browser> weak = weak_from_this();
    Send("Browser.getVersion", nlohmann::json::object(), {}, [weak](const nlohmann::json& result, const std::string&) {
        auto self = weak.lock();
        if (self && result.contains("userAgent") && result["userAgent"].is_string()) self->userAgent_ = result["userAgent"];
    });
    return true;
}

void Browser::Stop() {
    alive_ = false;
    if (pid_ > 0) {
        ::kill(-pid_, SIGKILL);
        ::kill(pid_, SIGKILL);
        while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
    }
    stopping_ = true;
    if (reader_.joinable()) reader_.join();
    if (toBrowser_ >= 0) ::close(toBrowser_);
    if (fromBrowser_ >= 0) ::close(fromBrowser_);
    toBrowser_ = fromBrowser_ = -1;
    pending_.clear();
    subscribers_.clear();
    if (!userDataDir_.empty()) {
        // Helpers of the killed group may still be writing their last files: try again.
        std::error_code ec;
        for (int attempt = 0; attempt < 20; ++attempt) {
            fs::remove_all(userDataDir_, ec);
            if (!fs::exists(userDataDir_, ec)) break;
            ::usleep(10000);
        }
        userDataDir_.clear();
    }
}

void Browser::ReadLoop() {
    DevToolsFramer framer(kMaxMessageBytes);
    size_t framerDropped = 0;
    std::vector<char> buf(64 * 1024);
    while (!stopping_) {
        pollfd p{fromBrowser_, POLLIN, 0};
        int ready = ::poll(&p, 1, 50);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) {
            if (ready < 0) break;
            continue;
        }
        ssize_t n = ::read(fromBrowser_, buf.data(), buf.size());
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) break;
        auto messages = framer.Feed(std::string_view(buf.data(), static_cast<size_t>(n)));
        std::lock_guard<std::mutex> g(lock_);
        for (auto& m : messages) {
            // A page that floods (console output in a loop) must not fill our memory while the
            // main thread catches up: past the cap, events are dropped; answers are kept, as
            // their commands wait for them. The browser puts "id" first in an answer.
            if (inboxBytes_ > kMaxInboxBytes && m.rfind("{\"id\"", 0) != 0) {
                ++oversized_;
                continue;
            }
            inboxBytes_ += m.size();
            inbox_.push_back(std::move(m));
        }
        oversized_ += framer.dropped() - framerDropped;
        framerDropped = framer.dropped();
    }
    std::lock_guard<std::mutex> g(lock_);
    closed_ = true;
}

void Browser::Send(const std::string& method, nlohmann::json params, const std::string& sessionId, Reply reply) {
    auto fail = [&](const std::string& why) {
        if (reply) Post([reply = std::move(reply), why] { reply(nlohmann::json::object(), why); });
    };
    if (!alive_ || toBrowser_ < 0) return fail("the browser is not running");
    int id = nextId_++;
    nlohmann::json message = {{"id", id}, {"method", method}, {"params", std::move(params)}};
    if (!sessionId.empty()) message["sessionId"] = sessionId;
    std::string text = message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (text.size() > kMaxMessageBytes) return fail("command too large");
    text.push_back('\0');
    if (!Write(text)) return fail("the browser's pipe is closed");
    pending_[id] = {std::move(reply), std::chrono::steady_clock::now() + settings().timeout};
}

bool Browser::Write(const std::string& bytes) {
    // A browser that died closes the pipe: writing then must fail with EPIPE, not kill us with
    // SIGPIPE. The signal is blocked on this thread for the write and a pending one consumed.
    sigset_t pipeOnly, old;
    sigemptyset(&pipeOnly);
    sigaddset(&pipeOnly, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeOnly, &old);
    bool ok = true;
    bool broken = false;
    size_t sent = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (sent < bytes.size()) {
        ssize_t n = ::write(toBrowser_, bytes.data() + sent, bytes.size() - sent);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN && std::chrono::steady_clock::now() < deadline) {
            // A browser that stopped reading for seconds is as good as dead.
            pollfd p{toBrowser_, POLLOUT, 0};
            ::poll(&p, 1, 50);
            continue;
        }
        broken = n < 0 && errno == EPIPE;
        ok = false;
        break;
    }
    if (broken) {
        timespec zero{0, 0};
        sigtimedwait(&pipeOnly, nullptr, &zero);
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return ok;
}

int Browser::Subscribe(EventHandler handler) {
    int id = nextSubscriber_++;
    subscribers_[id] = std::move(handler);
    return id;
}

void Browser::Unsubscribe(int id) { subscribers_.erase(id); }

void Browser::Drain() {
    std::deque<std::string> inbox;
    bool closed;
    size_t oversized;
    {
        std::lock_guard<std::mutex> g(lock_);
        inbox.swap(inbox_);
        inboxBytes_ = 0;
        closed = closed_;
        oversized = oversized_;
        oversized_ = 0;
    }
    // Callbacks may Shutdown: hold on to ourselves until the batch is done.
    auto self = slot();
    if (oversized > 0) {
        Console::Warning("WebView: dropped " + std::to_string(oversized) + " browser message(s): over " +
                         std::to_string(kMaxMessageBytes) + " bytes, or events past " +
                         std::to_string(kMaxInboxBytes) + " bytes waiting");
    }
    for (const auto& text : inbox) {
        if (!alive_) return;
        Handle(text);
    }
    if (closed && alive_ && !answered_) {
        // Not a browser that died but one that never ran: trying again would only fail again.
        settings().startFailed = true;
        Console::Error("WebView: the browser \"" + settings().program +
                       "\" exited before it answered; web pages will not load");
    } else if (closed && alive_) {
        Console::Warning("WebView: the browser exited; the next page starts a new one");
    }
    if (closed && alive_) {
        alive_ = false;
        FailPending("the browser exited");
        // Reap it and its profile now rather than at the next page.
        Stop();
        return;
    }
    ExpireCommands();
}

void Browser::Handle(const std::string& text) {
    answered_ = true;
    nlohmann::json message = nlohmann::json::parse(text, nullptr, false);
    if (message.is_discarded() || !message.is_object()) {
        Console::Warning("WebView: a browser message that is not JSON was dropped");
        return;
    }
    if (auto id = message.find("id"); id != message.end() && id->is_number_integer()) {
        auto it = pending_.find(id->get<int>());
        if (it == pending_.end()) return;  // timed out already
        Reply reply = std::move(it->second.reply);
        pending_.erase(it);
        if (!reply) return;
        if (auto error = message.find("error"); error != message.end()) {
            std::string why = error->is_object() ? error->value("message", std::string("error")) : "error";
            reply(nlohmann::json::object(), why.empty() ? "error" : why);
        } else {
            auto result = message.find("result");
            reply(result != message.end() && result->is_object() ? *result : nlohmann::json::object(), {});
        }
        return;
    }
    auto method = message.find("method");
    if (method == message.end() || !method->is_string()) return;
    const nlohmann::json params = message.contains("params") && message["params"].is_object()
                                      ? message["params"]
                                      : nlohmann::json::object();
    const std::string session = message.contains("sessionId") && message["sessionId"].is_string()
                                    ? message["sessionId"].get<std::string>()
                                    : std::string{};
    const std::string name = method->get<std::string>();
    // A handler may unsubscribe itself or others: walk ids, not iterators.
    std::vector<int> ids;
    for (const auto& [sid, _] : subscribers_) ids.push_back(sid);
    for (int sid : ids) {
        auto it = subscribers_.find(sid);
        if (it == subscribers_.end()) continue;
        EventHandler handler = it->second;
        handler(name, params, session);
        if (!alive_) return;
    }
}

void Browser::FailPending(const std::string& why) {
    auto pending = std::move(pending_);
    pending_.clear();
    for (auto& [id, p] : pending) {
        if (p.reply) p.reply(nlohmann::json::object(), why);
    }
}

void Browser::ExpireCommands() {
    auto now = std::chrono::steady_clock::now();
    std::vector<Reply> expired;
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->second.deadline <= now) {
            expired.push_back(std::move(it->second.reply));
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& reply : expired) {
        if (reply) reply(nlohmann::json::object(), "timed out");
    }
}

}  // namespace rook::webview
