#pragma once
// The keyboard as the frame loop sees it: which keys went down this frame. A press comes from
// whatever stands in for the device (the terminal `rook run` runs in, a script, a test) and
// counts for the whole of the next frame, from its first moment to its last, whatever the
// moment the press arrived in; the frame loop clears it as the frame ends. So every component
// asking during one frame gets the same answer, and one press is seen in exactly one frame.

namespace rook::engine {

// The keys of a handheld's keyboard the shell cares about; Escape is also the back key.
enum class KeyCode : int {
    None = 0,
    Backspace = 8,
    Tab = 9,
    Return = 13,
    Escape = 27,
    Space = 32,
    UpArrow = 273,
    DownArrow = 274,
    RightArrow = 275,
    LeftArrow = 276,
};

class Input {
public:
    // Main thread: whether `key` went down this frame. False between frames.
    static bool GetKeyDown(KeyCode key);
    // Any thread: `key` goes down at the start of the next frame. Pressing a key again before
    // that frame is the same press.
    static void PressKey(KeyCode key);

private:
    friend class Engine;
    // The frame loop: presses since the last frame become this frame's; cleared at its end.
    static void BeginFrame();
    static void EndFrame();
    // A fresh world: no key down, no press waiting.
    static void Reset();
};

}  // namespace rook::engine
