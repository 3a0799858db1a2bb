#pragma once
// What the player would see of the hot-update screen, on the terminal `rook run` runs in.
// On a terminal it keeps one status line at the bottom: the screen's upper line, a text
// progress bar, the download's files, bytes and speed, and the lower line; log lines scroll
// above it, and it is redrawn in place (carriage return, clear line) whenever it changes. An
// alert is printed above once, with its content and its buttons, each with a key ([1] 重新登录
// [2] 联系客服 [x] close), and the status line asks for a key; a key typed at the terminal
// clicks its button. The Escape key is the device's back key: it goes to the engine's input,
// down in the next frame. Within one pass (one stage of one opening of the screen) the
// progress shown never goes back. The status line goes when the screen closes, and the
// terminal is left clean (line cleared, cursor shown) however the process ends.
//
// Without a terminal, the screen's opening and closing, each new stage, the lower line and
// each alert become info log lines, and the progress a plain line at most once a second or on
// a change of stage. `rook run` ticks it once a frame.
//
// Keys are read without blocking; on a terminal the input goes to raw mode (no echo, no line
// buffering, signal keys kept) and is restored when the object goes, when the process exits
// and on the signals that end it (INT, TERM, HUP, QUIT, ABRT), whose earlier handlers still run.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/device/Console.h"

namespace rook::ui {
class GButton;
}

namespace rook::cli {

class HotUpdateTerminal {
public:
    enum class Mode {
        Auto,      // draw when `out` is a terminal, log otherwise
        Terminal,  // draw, whatever `out` is
        Log,       // log lines only
    };

    // Seconds on a steady clock: the speed and the pace of the progress lines.
    using Clock = std::function<double()>;

    // Neither descriptor is closed. Raw mode is only ever set on an `in` that is a terminal.
    explicit HotUpdateTerminal(int in = 0, int out = 2, Mode mode = Mode::Auto, Clock clock = {});
    ~HotUpdateTerminal();
    HotUpdateTerminal(const HotUpdateTerminal&) = delete;
    HotUpdateTerminal& operator=(const HotUpdateTerminal&) = delete;

    bool drawing() const { return drawing_; }
    // Whether an alert was open at any tick so far: a boot that showed one and never got
    // further ended on a failure.
    bool alertShown() const { return alertShown_; }

    // Once a frame, on the main thread: clicks the buttons of the keys typed since the last
    // tick, presses the back key for each lone Escape, then shows what changed.
    void Tick();

    // Answers given ahead for the alerts, as `rook run --answer` takes them: each alert that
    // opens is answered by the next one, `times` alerts in a row, by the key shown ('1', 'x')
    // or by a button's title. Once they are used up, or one names no button of its alert, the
    // next alert is not answered and answersExhausted() turns true.
    struct Answer {
        std::string key;
        int times = 1;
    };
    void SetAnswers(std::vector<Answer> answers);
    bool answersExhausted() const { return answersExhausted_; }
    // "KEY" or "KEY:N" (N from 1 to 1000); throws std::invalid_argument naming what is wrong.
    static Answer ParseAnswer(std::string_view text);

    // Printed lines (each ending in a line feed), put above the status line, which is drawn
    // again beneath them. Any thread.
    void Print(const std::string& lines);
    // Takes the status line off the terminal and shows the cursor; the next change draws it
    // again. Any thread.
    void Clear();

    // One key of the open alert, as shown.
    struct Key {
        char key;
        std::string title;
        std::weak_ptr<ui::GButton> button;
    };
    // What is shown: the screen's lines while it is open, and the topmost alert.
    struct View {
        bool open = false;
        std::string up, down;
        bool progressShown = false;
        double progress = 0;  // fraction, 0 to 1
        bool alert = false;
        std::string alertId, title, content;
        std::vector<Key> keys;
        // The download's figures while one runs.
        bool downloading = false;
        int32_t filesDone = 0, filesTotal = 0;
        int64_t bytesDone = 0, bytesTotal = 0;
    };
    // What the status line shows of a view, after the pass's rules (never backwards).
    struct Shown {
        std::string up, down;
        bool progressShown = false;
        double progress = 0;
        bool downloading = false;
        int32_t filesDone = 0, filesTotal = 0;
        int64_t bytesDone = 0, bytesTotal = 0;
        double bytesPerSecond = -1;  // unknown below 0
    };
    // The progress and download figures of what is shown: "45%  3/12 files  1.2 MiB/20.0 MiB
    // 300.0 KiB/s"; "" when there are none.
    static std::string Figures(const Shown& shown);
    // The status line of what is shown, cut to `cells` terminal cells.
    static std::string StatusLine(const Shown& shown, int cells);
    // "1.5 MiB" and the like.
    static std::string Bytes(double bytes);
    // The upper line without its figures: what stays the same through one stage ("下载中").
    static std::string StageOf(const std::string& up);

private:
    static View Read();
    void HandleKeys(const View& view);
    bool AnswerAlert(const View& view);
    void Show(const View& view);
    Shown Follow(const View& view);
    void LogChanges(const View& view, const Shown& shown, bool newPass);
    void Draw(const View& view, const Shown& shown);
    void Write(const std::string& bytes) const;

    int in_, out_;
    Clock clock_;
    bool drawing_ = false;
    bool raw_ = false;
    bool inputEnded_ = false;
    bool alertShown_ = false;
    std::vector<Answer> answers_;
    bool answering_ = false;
    bool answersExhausted_ = false;
    std::string answeredAlertId_;
    int escape_ = 0;  // where a typed escape sequence is: 0 none, 1 after ESC, 2 inside CSI
    View last_;

    // The pass: one stage of one opening of the screen, and what it has shown so far.
    int openings_ = 0;
    int passOpening_ = -1;
    std::string passStage_;
    Shown shown_;
    std::deque<std::pair<double, int64_t>> samples_;  // (seconds, bytes) of the last seconds
    double lastProgressLine_ = -1e18;
    std::string lastProgressText_;

    mutable std::mutex lock_;  // guards what is on the screen
    std::string status_;       // the status line as drawn; empty when none is
};

}  // namespace rook::cli
