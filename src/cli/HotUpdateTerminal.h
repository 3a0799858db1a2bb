#pragma once
// What the player would see of the hot-update screen, on the terminal `rook run` runs in.
// On a terminal it draws the screen's upper line, a text progress bar and the lower line, and
// an open alert with its content and its buttons, each with a key ([1] 重新登录 [2] 联系客服
// [x] close); the block is redrawn in place whenever it changes, and a key typed at the
// terminal clicks its button. The Escape key is the device's back key: it goes to the
// engine's input, down in the next frame. Without a terminal every change of a line, every 10% of
// progress and every alert becomes an info log line instead. `rook run` ticks it once a frame.
//
// Keys are read without blocking; on a terminal the input goes to raw mode (no echo, no line
// buffering, signal keys kept) and is restored when the object goes, when the process exits
// and on the signals that end it (INT, TERM, HUP, QUIT, ABRT), whose earlier handlers still run.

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

    // Neither descriptor is closed. Raw mode is only ever set on an `in` that is a terminal.
    explicit HotUpdateTerminal(int in = 0, int out = 1, Mode mode = Mode::Auto);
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

    // A console line, printed above the drawn block so the block stays whole. Any thread.
    void Print(engine::LogType type, std::string_view text);
    // While drawing, routes the engine console through Print until this object goes.
    void AttachConsole();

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
    };

private:
    static View Read();
    void HandleKeys(const View& view);
    bool AnswerAlert(const View& view);
    void Show(const View& view);
    void LogChanges(const View& view);
    std::vector<std::string> Lines(const View& view) const;
    void Draw(std::vector<std::string> lines);
    void Erase(std::string& out) const;
    void Write(const std::string& bytes) const;

    int in_, out_;
    bool drawing_ = false;
    bool raw_ = false;
    bool inputEnded_ = false;
    bool consoleAttached_ = false;
    bool alertShown_ = false;
    std::vector<Answer> answers_;
    bool answering_ = false;
    bool answersExhausted_ = false;
    std::string answeredAlertId_;
    int escape_ = 0;  // where a typed escape sequence is: 0 none, 1 after ESC, 2 inside CSI
    View last_;
    int lastDecile_ = -1;

    mutable std::mutex lock_;  // guards what is on the screen
    std::vector<std::string> drawn_;
};

}  // namespace rook::cli
