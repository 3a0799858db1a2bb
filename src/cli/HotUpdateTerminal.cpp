#include "cli/HotUpdateTerminal.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/engine/device/Input.h"
#include "platform/ui/GButton.h"
#include "platform/ui/GProgressBar.h"
#include "platform/ui/GRoot.h"
#include "platform/ui/GTextField.h"
#include "update/screen/DownloadStatus.h"
#include "update/screen/HULoading.h"
#include "update/screen/UI_Alert.h"
#include "update/screen/UI_Alert2.h"
#include "update/screen/UI_HotUpdate.h"
#include "util/Log.h"
#include "util/Utf8.h"

namespace rook::cli {
namespace {

// ---- raw mode, restored on exit and on the signals that end the process

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT};
constexpr int kSignalCount = sizeof(kSignals) / sizeof(kSignals[0]);

// Plain data, so the signal handler reads it without any initialisation guard.
struct RawState {
    int fd;
    termios saved;
    volatile std::sig_atomic_t active;
    struct sigaction previous[kSignalCount];
};
RawState gRaw{};

// The descriptor a status line is drawn on, while one is: cleared when the process ends.
volatile std::sig_atomic_t gStatusFd = -1;
constexpr char kClearLine[] = "\r\x1b[2K\x1b[?25h";

void ClearStatusNow() {
    const int fd = gStatusFd;
    if (fd < 0) return;
    gStatusFd = -1;
    // write() may be called from a signal handler; nothing else here may.
    [[maybe_unused]] const ssize_t n = ::write(fd, kClearLine, sizeof kClearLine - 1);
}

void RestoreNow() {
    ClearStatusNow();
    if (!gRaw.active) return;
    gRaw.active = 0;
    tcsetattr(gRaw.fd, TCSANOW, &gRaw.saved);
}

extern "C" void RestoreAtExit() { RestoreNow(); }

extern "C" void OnEndingSignal(int sig, siginfo_t* info, void* context) {
    RestoreNow();
    for (int i = 0; i < kSignalCount; ++i) {
        if (kSignals[i] != sig) continue;
        const struct sigaction& previous = gRaw.previous[i];
        if (previous.sa_flags & SA_SIGINFO) {
            if (previous.sa_sigaction) previous.sa_sigaction(sig, info, context);
        } else if (previous.sa_handler == SIG_DFL) {
            // Blocked while this handler runs; delivered, with its default action, when it returns.
            std::signal(sig, SIG_DFL);
            std::raise(sig);
        } else if (previous.sa_handler != SIG_IGN) {
            previous.sa_handler(sig);
        }
    }
}

bool OurHandler(const struct sigaction& action) {
    return (action.sa_flags & SA_SIGINFO) && action.sa_sigaction == OnEndingSignal;
}

void RegisterAtExit() {
    static bool atExitRegistered = false;
    if (!atExitRegistered) atExitRegistered = std::atexit(RestoreAtExit) == 0;
}

bool EnterRaw(int fd) {
    if (gRaw.active || !isatty(fd)) return false;
    termios mode;
    if (tcgetattr(fd, &mode) != 0) return false;
    RegisterAtExit();
    gRaw.fd = fd;
    gRaw.saved = mode;
    struct sigaction ours {};
    ours.sa_sigaction = OnEndingSignal;
    ours.sa_flags = SA_SIGINFO;
    sigemptyset(&ours.sa_mask);
    for (int i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &ours, &gRaw.previous[i]);
    // Keys arrive one by one and unechoed; ^C still interrupts.
    mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    mode.c_cc[VMIN] = 0;
    mode.c_cc[VTIME] = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    gRaw.active = 1;
    if (tcsetattr(fd, TCSANOW, &mode) != 0) {
        gRaw.active = 0;
        for (int i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &gRaw.previous[i], nullptr);
        return false;
    }
    return true;
}

void LeaveRaw() {
    RestoreNow();
    for (int i = 0; i < kSignalCount; ++i) {
        struct sigaction current {};
        // A handler installed after ours stays.
        if (sigaction(kSignals[i], nullptr, &current) == 0 && OurHandler(current))
            sigaction(kSignals[i], &gRaw.previous[i], nullptr);
    }
}

// ---- text measures

// Terminal cells of a code point: East Asian wide and full-width forms take two.
int CellWidth(char32_t cp) {
    if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) return 0;
    if ((cp >= 0x0300 && cp <= 0x036F) || (cp >= 0x200B && cp <= 0x200F)) return 0;
    if ((cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0x303E) || (cp >= 0x3041 && cp <= 0x33FF) ||
        (cp >= 0x3400 && cp <= 0x4DBF) || (cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0xA000 && cp <= 0xA4CF) ||
        (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFE30 && cp <= 0xFE4F) ||
        (cp >= 0xFF00 && cp <= 0xFF60) || (cp >= 0xFFE0 && cp <= 0xFFE6) || (cp >= 0x20000 && cp <= 0x3FFFD))
        return 2;
    return 1;
}

// The line cut to `cells` terminal cells, so that no line wraps and the redraw stays in place.
std::string Fit(const std::string& line, int cells) {
    std::string out;
    int used = 0;
    for (size_t pos = 0; pos < line.size();) {
        size_t start = pos;
        char32_t cp = Utf8::Next(line, pos);
        int w = CellWidth(cp);
        if (cp < 0x20) continue;  // control characters would move the cursor
        if (used + w > cells) break;
        used += w;
        out.append(line, start, pos - start);
    }
    return out;
}

int Columns(int fd) {
    winsize size{};
    if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return 80;
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t pos = 0;
    while (true) {
        size_t end = text.find('\n', pos);
        lines.push_back(text.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
        if (end == std::string::npos) break;
        pos = end + 1;
    }
    return lines;
}

std::string KeysLine(const std::vector<HotUpdateTerminal::Key>& keys) {
    std::string line;
    for (const auto& k : keys) {
        if (!line.empty()) line += "  ";
        line += "[" + std::string(1, k.key) + "] " + k.title;
    }
    return line;
}

int Percent(double fraction) { return static_cast<int>(std::floor(std::clamp(fraction, 0.0, 1.0) * 100)); }

bool SameKeys(const std::vector<HotUpdateTerminal::Key>& a, const std::vector<HotUpdateTerminal::Key>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const auto& x, const auto& y) { return x.key == y.key && x.title == y.title; });
}

// ---- reading the screen

std::string TextOf(const std::shared_ptr<ui::GTextField>& field) {
    return field && field->visible() ? field->text() : std::string();
}

// The alert's buttons as the player sees them, left to right, numbered; the close button is x.
std::vector<HotUpdateTerminal::Key> KeysOf(std::vector<std::shared_ptr<ui::GButton>> buttons,
                                           const std::shared_ptr<ui::GButton>& close) {
    std::erase_if(buttons, [](const auto& b) { return !b || !b->visible(); });
    std::stable_sort(buttons.begin(), buttons.end(), [](const auto& a, const auto& b) { return a->x() < b->x(); });
    std::vector<HotUpdateTerminal::Key> keys;
    for (const auto& b : buttons) {
        if (keys.size() == 9) break;
        keys.push_back({static_cast<char>('1' + keys.size()), b->title(), b});
    }
    if (close && close->visible() && close->enabled()) keys.push_back({'x', "close", close});
    return keys;
}

}  // namespace

HotUpdateTerminal::HotUpdateTerminal(int in, int out, Mode mode, Clock clock)
    : in_(in), out_(out), clock_(std::move(clock)) {
    if (!clock_) {
        clock_ = [] {
            using namespace std::chrono;
            return duration<double>(steady_clock::now().time_since_epoch()).count();
        };
    }
    drawing_ = mode == Mode::Terminal || (mode == Mode::Auto && isatty(out) == 1);
    if (drawing_) raw_ = EnterRaw(in_);
}

HotUpdateTerminal::~HotUpdateTerminal() {
    Clear();
    if (raw_) LeaveRaw();
}

HotUpdateTerminal::View HotUpdateTerminal::Read() {
    View view;
    const auto& screen = HULoading::ins;
    if (screen && !screen->isDisposed()) {
        view.open = true;
        view.up = TextOf(screen->m_txtUp);
        view.down = TextOf(screen->m_textDown);
        if (screen->m_progressBar && screen->m_progressBar->visible()) {
            view.progressShown = true;
            // A transfer of 0 of 0 files sets 0/0: no number to draw a bar from.
            const double p = screen->m_progressBar->percent();
            view.progress = std::isfinite(p) ? p : 0;
        }
        if (DownloadStatus::Active) {
            view.downloading = true;
            view.filesDone = DownloadStatus::FinishedCount;
            view.filesTotal = DownloadStatus::TotalCount;
            view.bytesDone = DownloadStatus::FinishedSize;
            view.bytesTotal = DownloadStatus::TotalSize;
        }
    }
    if (!ui::GRoot::exists()) return view;
    const auto& children = ui::GRoot::inst()->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if ((*it)->isDisposed()) continue;
        if (auto alert = std::dynamic_pointer_cast<UI_Alert>(*it)) {
            view.content = TextOf(alert->m_content);
            view.keys = KeysOf({alert->m_btnLeft, alert->m_btnRight}, alert->m_btnClose);
        } else if (auto dialog = std::dynamic_pointer_cast<UI_Alert2>(*it)) {
            view.title = TextOf(dialog->m_title);
            view.content = TextOf(dialog->m_content);
            view.keys = KeysOf({dialog->m_btnCancel, dialog->m_btnConfirm}, dialog->m_btnClose);
        } else {
            continue;
        }
        view.alert = true;
        view.alertId = (*it)->id();
        break;
    }
    return view;
}

void HotUpdateTerminal::SetAnswers(std::vector<Answer> answers) {
    answers_ = std::move(answers);
    answering_ = true;
    answersExhausted_ = false;
}

HotUpdateTerminal::Answer HotUpdateTerminal::ParseAnswer(std::string_view text) {
    Answer answer;
    std::string_view key = text;
    if (auto colon = text.rfind(':'); colon != std::string_view::npos) {
        key = text.substr(0, colon);
        const std::string count(text.substr(colon + 1));
        size_t used = 0;
        int times = 0;
        try {
            times = std::stoi(count, &used);
        } catch (const std::exception&) {
            used = 0;
        }
        if (used == 0 || used != count.size() || times < 1 || times > 1000)
            throw std::invalid_argument("--answer \"" + std::string(text).substr(0, 64) +
                                        "\": the count after \":\" must be a whole number from 1 to 1000");
        answer.times = times;
    }
    if (key.empty() || key.size() > 64)
        throw std::invalid_argument("--answer: expected KEY or KEY:N, with KEY the key shown (1, 2, x) or a "
                                    "button's title of up to 64 bytes");
    answer.key = std::string(key);
    return answer;
}

// Answers an alert that opened since the last one answered; false when it was left open.
bool HotUpdateTerminal::AnswerAlert(const View& view) {
    if (!answering_ || answersExhausted_ || !view.alert || view.alertId == answeredAlertId_) return false;
    if (answers_.empty()) {
        Log::Info("HotUpdate terminal: no --answer left for the alert; the run ends");
        answersExhausted_ = true;
        return false;
    }
    Answer& answer = answers_.front();
    std::string wanted = answer.key;
    if (wanted == "X") wanted = "x";
    auto k = std::find_if(view.keys.begin(), view.keys.end(), [&wanted](const Key& x) {
        return wanted == std::string(1, x.key) || wanted == x.title;
    });
    if (k == view.keys.end()) {
        std::string shown;
        for (const auto& x : view.keys) shown += (shown.empty() ? "" : ", ") + std::string(1, x.key) + " " + x.title;
        Log::Error("HotUpdate terminal: --answer {0} names no button of the alert ({1}); the run ends", wanted, shown);
        answersExhausted_ = true;
        return false;
    }
    if (--answer.times == 0) answers_.erase(answers_.begin());
    answeredAlertId_ = view.alertId;
    Log::Info("HotUpdate terminal: answered [{0}] {1}", std::string(1, k->key), k->title);
    if (auto button = k->button.lock()) {
        try {
            button->FireClick();
        } catch (const std::exception& e) {
            Log::Error("HotUpdate terminal: the click on [{0}] {1} failed: {2}", std::string(1, k->key), k->title,
                       e.what());
        }
    }
    return true;
}

void HotUpdateTerminal::Tick() {
    HandleKeys(Read());
    View view = Read();
    if (view.alert) alertShown_ = true;
    if (AnswerAlert(view)) view = Read();
    Show(view);
    last_ = std::move(view);
}

void HotUpdateTerminal::HandleKeys(const View& before) {
    if (inputEnded_) return;
    View view = before;
    char buffer[64];
    // A terminal sends an arrow or function key as one burst starting with ESC; the Escape
    // key alone is an ESC with nothing after it (or another ESC). It is the back key.
    auto loneEscape = [this] {
        if (escape_ != 1) return;
        escape_ = 0;
        engine::Input::PressKey(engine::KeyCode::Escape);
    };
    for (int rounds = 0; rounds < 16; ++rounds) {
        pollfd p{in_, POLLIN, 0};
        if (poll(&p, 1, 0) <= 0) return loneEscape();
        ssize_t n = read(in_, buffer, sizeof buffer);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
        if (n <= 0) {
            inputEnded_ = true;  // end of input, or a descriptor that cannot be read
            return loneEscape();
        }
        for (ssize_t i = 0; i < n; ++i) {
            unsigned char c = static_cast<unsigned char>(buffer[i]);
            // Arrow and function keys come as escape sequences; their bytes are no answers.
            if (escape_ == 1) {
                if (c == 0x1B) {
                    loneEscape();
                    escape_ = 1;
                    continue;
                }
                escape_ = c == '[' ? 2 : c == 'O' ? 3 : 0;
                continue;
            }
            if (escape_ == 2) {
                if (c >= 0x40 && c <= 0x7E) escape_ = 0;
                continue;
            }
            if (escape_ == 3) {
                escape_ = 0;
                continue;
            }
            if (c == 0x1B) {
                escape_ = 1;
                continue;
            }
            char key = c == 'X' ? 'x' : static_cast<char>(c);
            auto k = std::find_if(view.keys.begin(), view.keys.end(), [key](const Key& x) { return x.key == key; });
            if (k == view.keys.end()) continue;
            if (auto button = k->button.lock()) {
                // Key presses arrive outside any engine callback; nothing may escape from here.
                try {
                    button->FireClick();
                } catch (const std::exception& e) {
                    Log::Error("HotUpdate terminal: the click on [{0}] {1} failed: {2}", std::string(1, k->key),
                               k->title, e.what());
                }
            }
            view = Read();
        }
    }
}

std::string HotUpdateTerminal::StageOf(const std::string& up) {
    const size_t digit = up.find_first_of("0123456789");
    std::string stage = up.substr(0, digit);
    while (!stage.empty() && (stage.back() == ' ' || stage.back() == '\t')) stage.pop_back();
    return stage;
}

std::string HotUpdateTerminal::Bytes(double bytes) {
    static const char* const kUnits[] = {"B", "KiB", "MiB", "GiB", "TiB"};
    int unit = 0;
    while (bytes >= 1024 && unit < 4) {
        bytes /= 1024;
        ++unit;
    }
    char text[32];
    if (unit == 0) std::snprintf(text, sizeof text, "%.0f B", bytes);
    else std::snprintf(text, sizeof text, "%.1f %s", bytes, kUnits[unit]);
    return text;
}

namespace {

void Append(std::string& line, const std::string& text) {
    if (text.empty()) return;
    if (!line.empty()) line += "  ";
    line += text;
}

}  // namespace

std::string HotUpdateTerminal::Figures(const Shown& shown) {
    std::string line;
    if (shown.progressShown) Append(line, std::to_string(Percent(shown.progress)) + "%");
    if (shown.downloading) {
        Append(line, std::to_string(shown.filesDone) + "/" + std::to_string(shown.filesTotal) + " files");
        Append(line, Bytes(static_cast<double>(shown.bytesDone)) + "/" + Bytes(static_cast<double>(shown.bytesTotal)));
        if (shown.bytesPerSecond >= 0) Append(line, Bytes(shown.bytesPerSecond) + "/s");
    }
    return line;
}

std::string HotUpdateTerminal::StatusLine(const Shown& shown, int cells) {
    std::string line = shown.up;
    if (shown.progressShown) {
        constexpr int kBar = 10;
        const int filled = static_cast<int>(std::floor(std::clamp(shown.progress, 0.0, 1.0) * kBar));
        Append(line, "[" + std::string(filled, '#') + std::string(kBar - filled, '-') + "]");
    }
    Append(line, Figures(shown));
    Append(line, shown.down);
    return Fit(line, cells);
}

// What the view shows after the pass's rule: within one stage of one opening, the progress,
// the bytes and the files only go forward; a step back keeps what was shown.
HotUpdateTerminal::Shown HotUpdateTerminal::Follow(const View& view) {
    if (view.open && !last_.open) ++openings_;
    const std::string stage = StageOf(view.up);
    const double now = clock_();
    const bool newPass = passOpening_ != openings_ || stage != passStage_;
    if (newPass) {
        passOpening_ = openings_;
        passStage_ = stage;
        shown_ = Shown{};
        samples_.clear();
    }
    Shown next = shown_;
    next.down = view.down;
    next.progressShown = view.progressShown;
    if (newPass || !view.progressShown || !shown_.progressShown || view.progress >= shown_.progress) {
        next.up = view.up;
        next.progress = view.progress;
    }
    next.downloading = view.downloading;
    if (view.downloading) {
        next.filesTotal = view.filesTotal;
        next.bytesTotal = view.bytesTotal;
        next.filesDone = std::max(shown_.filesDone, view.filesDone);
        next.bytesDone = std::max(shown_.bytesDone, view.bytesDone);
        // The speed over the last three seconds.
        samples_.emplace_back(now, next.bytesDone);
        while (samples_.size() > 2 && now - samples_.front().first > 3) samples_.pop_front();
        const double span = now - samples_.front().first;
        next.bytesPerSecond = span >= 0.25 ? static_cast<double>(next.bytesDone - samples_.front().second) / span : -1;
    }
    shown_ = next;
    return next;
}

void HotUpdateTerminal::Show(const View& view) {
    const bool newPass = (view.open && !last_.open) || StageOf(view.up) != passStage_;
    const Shown shown = Follow(view);
    if (drawing_) Draw(view, shown);
    else LogChanges(view, shown, newPass);
}

void HotUpdateTerminal::LogChanges(const View& view, const Shown& shown, bool newPass) {
    if (view.open != last_.open) Log::Info("HotUpdate screen: {0}", view.open ? "open" : "closed");
    if (view.open) {
        if (newPass && !view.up.empty()) Log::Info("HotUpdate up: {0}", view.up);
        if (view.down != last_.down && !view.down.empty()) Log::Info("HotUpdate down: {0}", view.down);
        // The progress at most once a second, and as each stage begins; never the same twice.
        const double now = clock_();
        if (shown.progressShown || shown.downloading) {
            const std::string text = Figures(shown);
            if (text != lastProgressText_ && (newPass || now - lastProgressLine_ >= 1)) {
                Log::Info("HotUpdate progress: {0}", text);
                lastProgressLine_ = now;
                lastProgressText_ = text;
            }
        }
    } else {
        lastProgressText_.clear();
    }
    const bool alertChanged = view.alertId != last_.alertId || view.title != last_.title ||
                              view.content != last_.content || !SameKeys(view.keys, last_.keys);
    if (view.alert && alertChanged) {
        std::string text = view.title.empty() ? view.content : view.title + "\n" + view.content;
        Log::Info("HotUpdate alert: {0}\n{1}", text, KeysLine(view.keys));
    } else if (!view.alert && last_.alert) {
        Log::Info("HotUpdate alert closed");
    }
}

void HotUpdateTerminal::Draw(const View& view, const Shown& shown) {
    const int cells = Columns(out_) - 1;
    const bool alertChanged = view.alertId != last_.alertId || view.title != last_.title ||
                              view.content != last_.content || !SameKeys(view.keys, last_.keys);
    std::string above;
    if (view.alert && alertChanged) {
        above += Fit(view.title.empty() ? "====" : "==== " + view.title + " ====", cells) + "\n";
        for (const auto& line : SplitLines(view.content)) above += Fit(line, cells) + "\n";
        above += Fit(KeysLine(view.keys), cells) + "\n";
    }
    std::string status;
    if (view.alert) status = Fit(KeysLine(view.keys) + "  (press a key)", cells);
    else if (view.open) status = StatusLine(shown, cells);

    std::lock_guard<std::mutex> guard(lock_);
    if (above.empty() && status == status_) return;
    std::string bytes;
    if (!status_.empty()) bytes += "\r\x1b[2K";
    bytes += above;
    if (!status.empty()) {
        // The cursor would blink at the end of the line being redrawn.
        if (status_.empty()) bytes += "\x1b[?25l";
        bytes += status;
        gStatusFd = out_;
        RegisterAtExit();
    } else if (!status_.empty()) {
        bytes += "\x1b[?25h";
        gStatusFd = -1;
    }
    Write(bytes);
    status_ = std::move(status);
}

void HotUpdateTerminal::Print(const std::string& lines) {
    std::lock_guard<std::mutex> guard(lock_);
    if (status_.empty()) return Write(lines);
    Write("\r\x1b[2K" + lines + status_);
}

void HotUpdateTerminal::Clear() {
    std::lock_guard<std::mutex> guard(lock_);
    if (status_.empty()) return;
    status_.clear();
    gStatusFd = -1;
    Write(kClearLine);
}

void HotUpdateTerminal::Write(const std::string& bytes) const {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(out_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // a closed terminal: nothing more to show
        done += static_cast<size_t>(n);
    }
}

}  // namespace rook::cli
