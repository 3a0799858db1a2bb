#include "cli/HotUpdateTerminal.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>

#include "platform/engine/device/Input.h"
#include "platform/ui/GButton.h"
#include "platform/ui/GProgressBar.h"
#include "platform/ui/GRoot.h"
#include "platform/ui/GTextField.h"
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

void RestoreNow() {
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

bool EnterRaw(int fd) {
    if (gRaw.active || !isatty(fd)) return false;
    termios mode;
    if (tcgetattr(fd, &mode) != 0) return false;
    static bool atExitRegistered = false;
    if (!atExitRegistered) atExitRegistered = std::atexit(RestoreAtExit) == 0;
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

HotUpdateTerminal::HotUpdateTerminal(int in, int out, Mode mode) : in_(in), out_(out) {
    drawing_ = mode == Mode::Terminal || (mode == Mode::Auto && isatty(out) == 1);
    if (drawing_) raw_ = EnterRaw(in_);
}

HotUpdateTerminal::~HotUpdateTerminal() {
    if (consoleAttached_) engine::Console::SetWriter({});
    if (raw_) LeaveRaw();
}

void HotUpdateTerminal::AttachConsole() {
    if (!drawing_ || consoleAttached_) return;
    consoleAttached_ = true;
    engine::Console::SetWriter([this](engine::LogType type, std::string_view text) { Print(type, text); });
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
            view.progress = screen->m_progressBar->percent();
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

void HotUpdateTerminal::Show(const View& view) {
    if (drawing_) Draw(Lines(view));
    else LogChanges(view);
}

std::vector<std::string> HotUpdateTerminal::Lines(const View& view) const {
    std::vector<std::string> lines;
    if (view.open) {
        lines.push_back(view.up);
        if (view.progressShown) {
            constexpr int kBar = 30;
            int filled = static_cast<int>(std::lround(std::clamp(view.progress, 0.0, 1.0) * kBar));
            lines.push_back("[" + std::string(filled, '#') + std::string(kBar - filled, '-') + "] " +
                            std::to_string(Percent(view.progress)) + "%");
        }
        lines.push_back(view.down);
    }
    if (view.alert) {
        if (view.open) lines.emplace_back();
        lines.push_back(view.title.empty() ? "====" : "==== " + view.title + " ====");
        for (auto& line : SplitLines(view.content)) lines.push_back(std::move(line));
        lines.push_back(KeysLine(view.keys));
    }
    return lines;
}

void HotUpdateTerminal::LogChanges(const View& view) {
    if (view.open != last_.open) Log::Info("HotUpdate screen: {0}", view.open ? "open" : "closed");
    if (view.open) {
        if (view.up != last_.up && !view.up.empty()) Log::Info("HotUpdate up: {0}", view.up);
        if (view.down != last_.down && !view.down.empty()) Log::Info("HotUpdate down: {0}", view.down);
        int decile = view.progressShown ? Percent(view.progress) / 10 : -1;
        if (decile >= 0 && decile != lastDecile_) Log::Info("HotUpdate progress: {0}%", decile * 10);
        lastDecile_ = decile;
    } else {
        lastDecile_ = -1;
    }
    bool alertChanged = view.alertId != last_.alertId || view.title != last_.title ||
                        view.content != last_.content || !SameKeys(view.keys, last_.keys);
    if (view.alert && alertChanged) {
        std::string text = view.title.empty() ? view.content : view.title + "\n" + view.content;
        Log::Info("HotUpdate alert: {0}\n{1}", text, KeysLine(view.keys));
    } else if (!view.alert && last_.alert) {
        Log::Info("HotUpdate alert closed");
    }
}

void HotUpdateTerminal::Draw(std::vector<std::string> lines) {
    int cells = Columns(out_) - 1;
    for (auto& line : lines) line = Fit(line, cells);
    std::lock_guard<std::mutex> guard(lock_);
    if (lines == drawn_) return;
    std::string bytes;
    Erase(bytes);
    for (const auto& line : lines) bytes += line + "\n";
    Write(bytes);
    drawn_ = std::move(lines);
}

// Back to the block's first line, clearing it and everything below.
void HotUpdateTerminal::Erase(std::string& out) const {
    if (drawn_.empty()) return;
    out += "\r\x1b[" + std::to_string(drawn_.size()) + "A\x1b[J";
}

void HotUpdateTerminal::Print(engine::LogType type, std::string_view text) {
    std::string line = engine::Console::Readable(type, text) + "\n";
    std::lock_guard<std::mutex> guard(lock_);
    std::string bytes;
    Erase(bytes);
    bytes += line;
    for (const auto& l : drawn_) bytes += l + "\n";
    Write(bytes);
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
