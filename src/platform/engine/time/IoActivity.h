#pragma once
// Outside I/O that the frame loop waits for, besides the web transfers it runs itself: a
// socket that connects, an answer a game connection awaits. Any thread reports that such an
// operation began or ended, or that something arrived (`Wake`); the frame loop sleeps on
// `fd()` beside the web transfers' sockets, so it wakes the moment either has news rather
// than on a time-out. On the virtual clock, an operation in flight holds time to the pace of
// real time (Clock), so a fast run waits for its servers as a real one does.

#include <atomic>

namespace rook::engine {

class IoActivity {
public:
    // Any thread. Every Begin is matched by one End; End wakes the frame loop.
    static void Begin();
    static void End();
    // Any thread: something arrived that the main thread should see now.
    static void Wake();
    // Operations begun and not yet ended.
    static int pending();

    // A descriptor that reads ready after a Wake or an End (an eventfd); -1 when none could
    // be made, and the frame loop then waits on its time-outs alone.
    static int fd();
    // Main thread, after waking: takes the wake back.
    static void Drain();

    // One operation in flight for as long as the flag is set: Set(true) twice begins once.
    class Flag {
    public:
        Flag() = default;
        Flag(const Flag&) = delete;
        Flag& operator=(const Flag&) = delete;
        ~Flag() { Set(false); }
        void Set(bool on) {
            if (on_.exchange(on) != on) on ? Begin() : End();
        }
        bool on() const { return on_; }

    private:
        std::atomic<bool> on_{false};
    };
};

}  // namespace rook::engine
