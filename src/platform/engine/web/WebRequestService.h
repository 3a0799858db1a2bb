#pragma once
// The engine's request service: one libcurl multi handle that runs every WebRequest on the
// main thread. There is no thread of its own; reading a request pumps it (inside a frame at
// most once per frame, outside frames on every read), and transfers run as far as the
// sockets allow without blocking. Server certificates are checked against the system's
// authorities, plus those of an extra CA file when one is set.

#include <cstddef>
#include <string>

namespace rook::engine {

class WebRequest;

class WebRequestService {
public:
    // Moves every running transfer on and finishes those that ended.
    static void Update();
    // Waits up to `milliseconds` for socket activity of a running transfer, then updates.
    // For callers outside the frame loop (tools, tests); routines simply wait a frame.
    static void Poll(int milliseconds);
    // Waits up to `milliseconds` for socket activity of a running transfer or for `extraFd`
    // to read ready (-1: none), then updates. Answers whether anything had news.
    static bool Wait(int milliseconds, int extraFd);
    static std::size_t activeCount();

    // PEM certificates trusted in addition to the system's; empty drops the extra file.
    // A file that cannot be read, or holds no certificate, is refused with
    // std::invalid_argument naming it, and the previous setting stays.
    static void SetExtraCaFile(const std::string& path);
    static const std::string& extraCaFile();

    // Whether the device reports the internet reachable; a headless host says yes unless told.
    static bool internetReachable();
    static void SetInternetReachable(bool reachable);

private:
    friend class WebRequest;
    static void Add(WebRequest& request);
    static void Remove(WebRequest& request);
    // Where the request reads before answering: keeps pumping to once per frame.
    static void PumpForRead();
    // The trusted authorities as one PEM text; empty while no extra file is set.
    static const std::string& caBundle();
};

}  // namespace rook::engine
