// The hot-update screen on a terminal: the status line drawn and redrawn in place, the log
// lines without a terminal, keys answering alerts, and the terminal put back afterwards.

#include "cli/HotUpdateTerminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "platform/engine/device/Application.h"
#include "platform/engine/device/Input.h"
#include "platform/engine/scene/Behaviour.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/time/Engine.h"
#include "testing/HotUpdateTest.h"
#include "update/screen/DownloadStatus.h"
#include "update/screen/LoadingTip.h"

namespace rook::cli {
namespace {

using engine::LogType;

// A pipe takes the place of a terminal descriptor: the code under test gets one end and the test
// holds the other. The members hide the system calls of the same name, hence ::read and ::write
// below. The struct owns both ends, so a copy would close them twice.
struct Pipe {
    int read = -1, write = -1;
    Pipe() {
        int fds[2];
        if (pipe(fds) == 0) {
            read = fds[0];
            write = fds[1];
            // Both ends stay open in this process, so a blocking read of an empty pipe would wait
            // forever. Non-blocking, it fails at once, which is what ends the loop in Drain.
            fcntl(read, F_SETFL, O_NONBLOCK);
        }
    }
    ~Pipe() {
        close(read);
        close(write);
    }
    // Everything written so far.
    std::string Drain() const {
        // Reading consumes the bytes, so each call returns just what was written since the call
        // before. That lets a test compare the exact output of one Tick.
        std::string out;
        char buffer[4096];
        for (ssize_t n; (n = ::read(read, buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<size_t>(n));
        return out;
    }
    // A failed ASSERT here returns from Type only; the calling test carries on and fails at its
    // own expectations.
    void Type(const std::string& keys) const { ASSERT_EQ(::write(write, keys.data(), keys.size()), static_cast<ssize_t>(keys.size())); }
};

class HotUpdateTerminalTest : public testing::HotUpdateTest {
protected:
    // The download figures are static and outlive a test, so they are ended here before a terminal
    // can read what an earlier test left.
    void SetUp() override {
        HotUpdateTest::SetUp();
        DownloadStatus::End();
        // The retry of a failed check runs the check, which reads the installed content.
        for (const char* file : {"version.txt", "stage", "configServer.json"})
            InApp(file, Read(std::string(ROOK_SOURCE_DIR) + "/examples/app/" + file));
    }

    // The terminal's info lines, without the log's time stamp and frame.
    std::vector<std::string> Shown() const {
        std::vector<std::string> out;
        // Other log lines are skipped by type and by the "]HotUpdate " mark. With the bracket at
        // 20 and the "\n\n====" trailer at 43, the text starts at 21 and is 43 - 20 - 1 = 22
        // characters long: "HotUpdate screen: open". A line without the trailer is kept to its
        // end, because substr limits the count.
        for (const auto& [type, line] : lines) {
            auto at = line.find("]HotUpdate ");
            if (type != LogType::Log || at == std::string::npos) continue;
            out.push_back(line.substr(at + 1, line.find("\n\n====") - at - 1));
        }
        return out;
    }

    // The terminal reads in.read and writes out.write; the test types into in.write and drains
    // out.read. A pipe is not a terminal, so Mode::Auto logs and Mode::Terminal has to be asked
    // for.
    Pipe in, out;
};

// The clock is a variable of the test, so the one-second pacing is checked without waiting. The
// expected list is compared whole: an extra or repeated line fails as much as a lost one.
TEST_F(HotUpdateTerminalTest, WithoutATerminalChangesBecomeLogLines) {
    double now = 0;
    HotUpdateTerminal terminal(in.read, out.write, HotUpdateTerminal::Mode::Auto, [&now] { return now; });
    ASSERT_FALSE(terminal.drawing());
    terminal.Tick();
    HULoading::Open();
    terminal.Tick();
    HULoading::SetLoadingTipUp("检测版本更新");
    HULoading::SetLoadingTip("检测版本更新");
    terminal.Tick();
    // At most a line a second within a stage, and a step back is not shown.
    for (auto [at, p] : {std::pair{0.2, 0.05f}, {0.5, 0.125f}, {1.3, 0.10f}, {1.5, 0.31f}, {2.4, 0.31f}, {2.6, 0.4f}}) {
        // The new stage logs 5% at 0.2 at once. 0.5 is too soon for a line; at 1.3 the report of
        // 10% is a step back, so the 12% already reached is logged. 1.5 is too soon again, 2.4
        // logs 31%, and the 40% at 2.6 comes only 0.2 s later and gets no line.
        now = at;
        HULoading::SetLoadingPercent(p, 0, 0);
        terminal.Tick();
    }
    HULoading::AlertLoginFailed("504");
    terminal.Tick();
    // The second Tick sees the same alert and must not log it again.
    terminal.Tick();
    HULoading::Close();
    terminal.Tick();
    // The alert outlives the screen here, so its closing is a change of its own, logged after
    // "screen: closed".
    Top<UI_Alert>()->Dispose();
    terminal.Tick();
    const std::vector<std::string> expected = {
        "HotUpdate screen: open",
        "HotUpdate progress: 0%",
        "HotUpdate up: 检测版本更新",
        "HotUpdate down: 检测版本更新",
        "HotUpdate up: 下载中 5%",
        "HotUpdate progress: 5%",
        "HotUpdate progress: 12%",
        "HotUpdate progress: 31%",
        "HotUpdate alert: " + LoadingTip::tips["login_failed"]["en"] + "错误码:504\n[1] 重新登录  [2] 联系客服  [x] close",
        "HotUpdate screen: closed",
        "HotUpdate alert closed",
    };
    EXPECT_EQ(Shown(), expected);
    EXPECT_EQ(out.Drain(), "");
}

constexpr int64_t kMiB = 1048576;

// Sets the static figures the next Tick reads. The totals stay fixed at 12 files and 5 MiB; the
// bar's fraction is not derived from them and is set apart by SetLoadingPercent.
void Downloading(int32_t files, int64_t bytes) {
    DownloadStatus::Active = true;
    DownloadStatus::FinishedCount = files;
    DownloadStatus::TotalCount = 12;
    DownloadStatus::FinishedSize = bytes;
    DownloadStatus::TotalSize = 5 * kMiB;
}

// The output is drained after each step, so each expected string is the exact bytes of one change,
// control codes included. A change in spacing or in the order of the codes has to be made here
// too.
TEST_F(HotUpdateTerminalTest, OnATerminalTheStatusLineIsRedrawnInPlaceAndNeverGoesBack) {
    double now = 0;
    HotUpdateTerminal terminal(in.read, out.write, HotUpdateTerminal::Mode::Terminal, [&now] { return now; });
    ASSERT_TRUE(terminal.drawing());
    terminal.Tick();
    EXPECT_EQ(out.Drain(), "");

    HULoading::Open();
    HULoading::SetLoadingTipUp("检测版本更新");
    HULoading::setProgress(0.5);
    HULoading::SetLoadingTip("tip");
    terminal.Tick();
    // The first drawing hides the cursor and has no line to clear. Later ones start with a
    // carriage return and a clear-line code and leave the cursor alone.
    EXPECT_EQ(out.Drain(), "\x1b[?25l检测版本更新  [#####-----]  50%  tip");
    terminal.Tick();
    EXPECT_EQ(out.Drain(), "");

    Downloading(3, 3 * kMiB);
    HULoading::SetLoadingPercent(0.6f, 0, 0);
    terminal.Tick();
    // No speed yet: a single sample of the bytes gives no rate. The stage changed as well, so this
    // is a new pass.
    EXPECT_EQ(out.Drain(), "\r\x1b[2K下载中 60%  [######----]  60%  3/12 files  3.0 MiB/5.0 MiB  tip");

    now = 1;
    Downloading(4, 4 * kMiB);
    HULoading::SetLoadingPercent(0.8f, 0, 0);
    terminal.Tick();
    const std::string at80 = "下载中 80%  [########--]  80%  4/12 files  4.0 MiB/5.0 MiB";
    // From 3 MiB at 0 s to 4 MiB at 1 s is 1.0 MiB/s.
    EXPECT_EQ(out.Drain(), "\r\x1b[2K" + at80 + "  1.0 MiB/s  tip");

    // A report that steps back (a retried file) keeps what was shown; the speed follows time.
    now = 2;
    Downloading(3, 3 * kMiB + kMiB / 2);
    HULoading::SetLoadingPercent(0.7f, 0, 0);
    terminal.Tick();
    const std::string status = at80 + "  512.0 KiB/s  tip";
    // The speed is reckoned from the bytes shown, not from those reported: (4 - 3) MiB over 2 s is
    // 512 KiB/s, where the reported 3.5 MiB would give 256.
    EXPECT_EQ(out.Drain(), "\r\x1b[2K" + status);

    // Log lines go above the status line, which is drawn again beneath them.
    terminal.Print("12:00:00.000 WARN  slow network\n");
    EXPECT_EQ(out.Drain(), "\r\x1b[2K12:00:00.000 WARN  slow network\n" + status);

    // An alert is printed above once; the status line asks for its keys.
    HULoading::OnBtnRepairClick();
    terminal.Tick();
    EXPECT_EQ(out.Drain(),
              "\r\x1b[2K==== 数据修复 ====\n执行数据修复时，\n将返回标题画面，再次下载数据。\n请注意不要强行关闭游戏。\n"
              "根据通讯情况，下载数据可能耗时较长。\n\n要执行数据修复吗？\n[1] 取消  [2] 确认  [x] close\n"
              "[1] 取消  [2] 确认  [x] close  (press a key)");
    in.Type("1");
    // Tick handles keys before it shows anything, so one call both closes the alert and brings the
    // status line back, with the figures it had.
    terminal.Tick();
    EXPECT_FALSE(Top<UI_Alert2>());
    EXPECT_EQ(out.Drain(), "\r\x1b[2K" + status);

    // Closed: the line goes and the cursor comes back.
    DownloadStatus::End();
    HULoading::Close();
    terminal.Tick();
    EXPECT_EQ(out.Drain(), "\r\x1b[2K\x1b[?25h");
    // With no status line on the screen, printed text passes through without control codes.
    terminal.Print("after\n");
    EXPECT_EQ(out.Drain(), "after\n");

    // A new opening is a new pass: its progress starts low again.
    HULoading::Open();
    HULoading::SetLoadingPercent(0.1f, 0, 0);
    terminal.Tick();
    // The stage is 下载中 as before, yet 10% is shown after 80%: a pass belongs to one opening as
    // well as to one stage.
    EXPECT_EQ(out.Drain(), "\x1b[?25l下载中 10%  [#---------]  10%");
}

TEST_F(HotUpdateTerminalTest, TheStatusLineIsClearedWhenTheTerminalGoes) {
    {
        HotUpdateTerminal terminal(in.read, out.write, HotUpdateTerminal::Mode::Terminal);
        HULoading::Open();
        HULoading::SetLoadingTipUp("检测版本更新");
        terminal.Tick();
    }
    const std::string shown = out.Drain();
    // The block above ends the terminal's life while the screen is still open, so the clearing and
    // the cursor code must come from the destructor.
    EXPECT_TRUE(shown.ends_with("检测版本更新  [----------]  0%\r\x1b[2K\x1b[?25h")) << shown;
}

TEST_F(HotUpdateTerminalTest, TheStatusLineIsCutToTheTerminalWidth) {
    HotUpdateTerminal terminal(in.read, out.write, HotUpdateTerminal::Mode::Terminal);
    HULoading::Open();
    // Without the bar the line holds the upper text alone, which keeps the count of cells simple.
    HULoading::ins->m_progressBar->SetVisible(false);
    // 80 columns (a pipe has no size): 79 cells, a wide character takes two.
    std::string wide;
    for (int i = 0; i < 50; ++i) wide += "检";
    HULoading::SetLoadingTipUp(wide + "\tend");
    terminal.Tick();
    std::string expectedWide;
    // 39 wide characters fill 78 of the 79 cells. A fortieth would need 80, so one cell stays
    // empty rather than a character being split.
    for (int i = 0; i < 39; ++i) expectedWide += "检";
    EXPECT_EQ(out.Drain(), "\x1b[?25l" + expectedWide);
}

TEST_F(HotUpdateTerminalTest, ATransferOfNothingDrawsAnEmptyBar) {
    HotUpdateTerminal terminal(in.read, out.write, HotUpdateTerminal::Mode::Terminal);
    HULoading::Open();
    // The total is zero, so the fraction must come out as 0 and not as a division by zero.
    HULoading::SetTransferPercent(0, 0);
    terminal.Tick();
    EXPECT_EQ(out.Drain(), "\x1b[?25l转移中 0/0  [----------]  0%");
}

TEST(HotUpdateTerminalFigures, SizesAndStages) {
    EXPECT_EQ(HotUpdateTerminal::Bytes(512), "512 B");
    EXPECT_EQ(HotUpdateTerminal::Bytes(1536), "1.5 KiB");
    EXPECT_EQ(HotUpdateTerminal::Bytes(20.0 * 1048576), "20.0 MiB");
    // The stage must stay the same while its figures change; otherwise each new figure would start
    // a new pass and the progress could go back. Text without figures is returned whole.
    EXPECT_EQ(HotUpdateTerminal::StageOf("下载中 10.00M/20.00M"), "下载中");
    EXPECT_EQ(HotUpdateTerminal::StageOf("转移中 3/10"), "转移中");
    EXPECT_EQ(HotUpdateTerminal::StageOf("检测版本更新"), "检测版本更新");
}

// One alert, the keys typed at it and what must follow. The name becomes part of the test's name,
// so it may hold only letters and digits. The openers are lambdas without captures, which is what
// lets them be plain function pointers.
struct KeyCase {
    const char* name;
    void (*open)();
    const char* keys;
    bool alertRemains;
    bool quits;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of KeyCase;
// without it a failure would print the struct's raw bytes.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

// The leading colons matter: inside rook, a plain testing:: names the project's own namespace, not
// GoogleTest's.
class HotUpdateTerminalKeyTest : public HotUpdateTerminalTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(HotUpdateTerminalKeyTest, AKeyClicksItsButton) {
    // Keys must work the same whether the terminal draws or logs.
    for (auto mode : {HotUpdateTerminal::Mode::Log, HotUpdateTerminal::Mode::Terminal}) {
        SCOPED_TRACE(mode == HotUpdateTerminal::Mode::Log ? "log" : "terminal");
        HotUpdateTerminal terminal(in.read, out.write, mode);
        HULoading::Open();
        GetParam().open();
        terminal.Tick();
        in.Type(GetParam().keys);
        terminal.Tick();
        bool remains = Top<UI_Alert>() || Top<UI_Alert2>();
        EXPECT_EQ(remains, GetParam().alertRemains);
        EXPECT_EQ(engine::Application::isQuitRequested(), GetParam().quits);
        // An alert left open would still be on top in the second mode and spoil its result.
        for (auto* alert : {static_cast<ui::GObject*>(Top<UI_Alert>().get()), static_cast<ui::GObject*>(Top<UI_Alert2>().get())})
            if (alert) alert->Dispose();
        // In the second mode the request would already be set and prove nothing, so the quitting
        // cases run in log mode only.
        if (GetParam().quits) return;  // the quit request stays for the run
    }
}

// The repair alert has two buttons, so 3 and 9 name none. The escape sequences include a 1 inside
// "\x1b[1~", which would press 取消 if the sequence were not swallowed whole. "X" closes as "x"
// does.
INSTANTIATE_TEST_SUITE_P(
    Alerts, HotUpdateTerminalKeyTest,
    ::testing::Values(KeyCase{"RetryTheCheck", [] { HULoading::AlertLoginFailed("504"); }, "1", false, false},
                      KeyCase{"CustomerServiceDoesNothing", [] { HULoading::AlertLoginFailed("504"); }, "2", true, false},
                      KeyCase{"CloseQuits", [] { HULoading::AlertLoginFailed("504"); }, "x", true, true},
                      KeyCase{"StoreUpdateDoesNothing", [] { HULoading::AlertUpdateApp(); }, "1", true, false},
                      KeyCase{"StoreAlertCloseQuits", [] { HULoading::AlertUpdateApp(); }, "X", true, true},
                      KeyCase{"RepairCancel", [] { HULoading::OnBtnRepairClick(); }, "1", false, false},
                      KeyCase{"RepairConfirmStays", [] { HULoading::OnBtnRepairClick(); }, "2", true, false},
                      KeyCase{"RepairClose", [] { HULoading::OnBtnRepairClick(); }, "x", false, false},
                      KeyCase{"EscapeSequencesAreNoAnswer", [] { HULoading::OnBtnRepairClick(); }, "\x1b[1~\x1b[A\x1bOP",
                              true, false},
                      KeyCase{"OtherKeysAreNoAnswer", [] { HULoading::OnBtnRepairClick(); }, "39q\n ", true, false},
                      KeyCase{"EscapeIsNoAnswer", [] { HULoading::OnBtnRepairClick(); }, "\x1b", true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Counts the frames in which the back key was down.
class BackKeyProbe : public engine::Behaviour {
    ROOK_COMPONENT(BackKeyProbe)
public:
    int downFrames = 0;

protected:
    void Update() override {
        if (engine::Input::GetKeyDown(engine::KeyCode::Escape)) ++downFrames;
    }
};

// The Escape key alone is the back key; the escape sequences of other keys, which start with
// the same byte, are not.
TEST_F(HotUpdateTerminalTest, EscapeAloneIsTheBackKeyInTheNextFrame) {
    struct Case {
        const char* name;
        const char* keys;
        int downFrames;
    };
    // In "\x1b\x1b[A" the first Escape is alone, as another Escape follows it, and the second
    // starts the arrow's sequence: one press. Take care when adding cases: a hex escape swallows
    // hex digits that follow it, so "\x1b" and a letter from a to f need separate literals.
    for (const Case& c : {
             Case{"escape", "\x1b", 1},
             Case{"escape after a letter", "a\x1b", 1},
             Case{"escape twice before a frame: one press", "\x1b\x1b", 1},
             Case{"escape, then an arrow", "\x1b\x1b[A", 1},
             Case{"arrow", "\x1b[A", 0},
             Case{"arrow with a modifier", "\x1b[1;5A", 0},
             Case{"function key", "\x1bOP", 0},
             Case{"alt and a letter", "\x1bq", 0},
             Case{"plain keys", "x1 \n", 0},
         }) {
        SCOPED_TRACE(c.name);
        HotUpdateTerminal terminal(in.read, out.write, HotUpdateTerminal::Mode::Log);
        auto probe = engine::GameObject::Create("Probe")->AddComponent<BackKeyProbe>();
        engine::Engine::Frame();
        in.Type(c.keys);
        terminal.Tick();
        // Tick hands the press to the input and the frames deliver it. Running three shows that it
        // arrives and that it does not last: a key left down would count 3.
        for (int i = 0; i < 3; ++i) engine::Engine::Frame();
        EXPECT_EQ(probe->downFrames, c.downFrames);
        engine::Object::DestroyImmediate(probe->gameObject());
    }
}

TEST_F(HotUpdateTerminalTest, AClickThatFailsIsLoggedAndTheRunGoesOn) {
    // Makes the click on the retry button throw from inside Tick, which has to log the failure and
    // leave the alert open for another key.
    testing::fs::remove(content / "version.txt");  // the retried check cannot read the installation
    HotUpdateTerminal terminal(in.read, out.write);
    HULoading::Open();
    HULoading::AlertLoginFailed("504");
    terminal.Tick();
    in.Type("1");
    EXPECT_NO_THROW(terminal.Tick());
    EXPECT_TRUE(Logged("the click on [1] 重新登录 failed: ")) << AllLines();
    EXPECT_TRUE(Top<UI_Alert>());
}

// A pseudo-terminal: the shell's side (`slave`) and the side a person types on (`master`).
struct Pty {
    int master = -1, slave = -1;
    Pty() {
        // O_NOCTTY keeps the pseudo-terminal from becoming the controlling terminal of the test
        // process. The slave can be opened only after grantpt and unlockpt; if a step fails it
        // stays -1, which the tests check first.
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
        slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    }
    ~Pty() {
        close(slave);
        close(master);
    }
    // The modes belong to the device, not to a descriptor or a process, so this sees what the
    // terminal object sets, even from a forked child. On failure it returns 0, which has no
    // ICANON.
    tcflag_t LocalModes() const {
        termios mode{};
        tcgetattr(slave, &mode);
        return mode.c_lflag;
    }
};

TEST_F(HotUpdateTerminalTest, OnARealTerminalKeysArriveUnbufferedAndTheModeIsRestored) {
    Pty pty;
    ASSERT_GE(pty.slave, 0);
    const tcflag_t before = pty.LocalModes();
    // The pair must start out line-buffered, or the check for raw mode below would prove nothing.
    ASSERT_TRUE(before & ICANON);
    {
        HotUpdateTerminal terminal(pty.slave, pty.slave);
        ASSERT_TRUE(terminal.drawing());
        EXPECT_FALSE(pty.LocalModes() & (ICANON | ECHO));
        EXPECT_TRUE(pty.LocalModes() & ISIG);  // ^C still interrupts
        HULoading::Open();
        HULoading::OnBtnRepairClick();
        terminal.Tick();
        // One key, no Enter: a line-buffered terminal would hold it back.
        ASSERT_EQ(write(pty.master, "x", 1), 1);
        terminal.Tick();
        EXPECT_FALSE(Top<UI_Alert2>());
    }
    EXPECT_EQ(pty.LocalModes(), before);
}

struct SignalCase {
    const char* name;
    int signal;
    bool ownHandler;  // the process had a handler of its own, which exits with 42
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

class HotUpdateTerminalSignalTest : public ::testing::TestWithParam<SignalCase> {};

// _exit may be called from a signal handler and runs neither destructors nor exit handlers, so it
// cannot restore the terminal itself.
extern "C" void ExitWith42(int) { _exit(42); }

TEST_P(HotUpdateTerminalSignalTest, AnEndingSignalRestoresTheTerminalAndStillEndsTheProcess) {
    Pty pty;
    ASSERT_GE(pty.slave, 0);
    const tcflag_t before = pty.LocalModes();
    // The signal has to end a process, so a child takes it and the parent looks at how it died and
    // at the modes it left behind.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Installed before the terminal is made, so that it is the earlier handler the terminal
        // must still run.
        if (GetParam().ownHandler) std::signal(GetParam().signal, ExitWith42);
        HotUpdateTerminal terminal(pty.slave, pty.slave);
        if (pty.LocalModes() & ICANON) _exit(3);  // never went raw
        std::raise(GetParam().signal);
        // The codes 3 and 4 tell a terminal that never went raw from a signal that was survived;
        // neither matches 42 or a death by signal.
        _exit(4);  // the signal did not end the process
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (GetParam().ownHandler) {
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 42);
    } else {
        // Without an own handler the process must die of the signal itself, not exit normally, so
        // that whoever waits for it sees the true cause.
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), GetParam().signal);
    }
    // The child's destructor never ran, so the modes can only have been restored while the signal
    // was handled.
    EXPECT_EQ(pty.LocalModes(), before);
}

INSTANTIATE_TEST_SUITE_P(Signals, HotUpdateTerminalSignalTest,
                         ::testing::Values(SignalCase{"Term", SIGTERM, false}, SignalCase{"Hangup", SIGHUP, false},
                                           SignalCase{"InterruptWithItsOwnHandler", SIGINT, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rook::cli
