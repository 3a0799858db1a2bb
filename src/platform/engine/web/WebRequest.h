#pragma once
// One HTTP request of the engine's request service: GET or POST with headers and a body, a
// time-out, the response body collected in memory or streamed into a file, download progress,
// response headers and a result kind. Every answer is bounded: its body by a cap (64 MiB by
// default in memory), its headers by kMaxHeaderBytes, its redirects by kMaxRedirects, and its
// pace by an optional minimum rate. Transfers run inside WebRequestService, which is pumped
// from the main thread whenever a request is read, so a routine waits for one with
//
//     auto request = WebRequest::Get(url);
//     request->SetTimeout(10);
//     co_await request->SendWebRequest();
//     if (request->result() != WebRequest::Result::Success) ... request->error() ...
//
// Dropping the last handle of a running request aborts its transfer.

#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/time/Wait.h"

namespace rook::engine {

class WaitForWebRequest;

class WebRequest : public std::enable_shared_from_this<WebRequest> {
public:
    enum class Result {
        InProgress,           // not sent yet, or still running
        Success,              // the server answered with a status below 400
        ConnectionError,      // no answer: resolution, connect, TLS, time-out, broken transfer
        ProtocolError,        // the server answered with an error status (400 and above)
        DataProcessingError,  // the answer could not be stored (file not writable, over its cap...)
    };
    // The body cap of a request kept in memory that sets none.
    static constexpr uint64_t kMemoryBodyCap = uint64_t{64} << 20;
    // Headers of one response past this size fail the request (a data-processing error).
    static constexpr uint64_t kMaxHeaderBytes = uint64_t{256} << 10;
    // One more redirect than this fails the request as a connection error.
    static constexpr int kMaxRedirects = 5;
    // In the order the server sent them; a repeated name keeps its first place, the last value.
    using Headers = std::vector<std::pair<std::string, std::string>>;
    using Fields = std::vector<std::pair<std::string, std::string>>;

    static std::shared_ptr<WebRequest> Get(std::string url);
    // An empty body sends a POST without content.
    static std::shared_ptr<WebRequest> Post(std::string url, std::string body);
    // A standard URL-encoded form ("application/x-www-form-urlencoded").
    static std::shared_ptr<WebRequest> PostForm(std::string url, const Fields& fields);

    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;
    ~WebRequest();

    const std::string& url() const { return url_; }
    const std::string& method() const { return method_; }

    // Before sending. A header named again replaces the earlier value.
    void SetRequestHeader(std::string name, std::string value);
    // Whole-transfer limit in seconds; 0 (the default) means none. Negative values count as 0.
    void SetTimeout(int seconds);
    int timeout() const { return timeout_; }
    // Ends the transfer as a connection error when fewer than `bytesPerSecond` arrive on
    // average over `seconds` in a row; a rate or window of 0 (the default) never does. For
    // transfers without a whole-transfer limit, so that a server that stalls or trickles
    // mid-body does not hold one for ever.
    void SetMinimumRate(uint64_t bytesPerSecond, int seconds);
    // Before sending: the most body bytes the answer may have; 0 means no cap. More bytes, or a
    // Content-Length announcing more, end the transfer at once as a data-processing error
    // "Response body larger than N bytes", and what arrived of the body is dropped. Without a
    // call, a body kept in memory is capped at kMemoryBodyCap and a download file has no cap.
    void SetMaxBodyBytes(uint64_t bytes);
    // Before sending: the answer may have no body at all, as under a cap of 0 bytes (which
    // SetMaxBodyBytes cannot say, its 0 meaning no cap).
    void RequireEmptyBody();
    // Streams the response body into `path` (parent folders are made) instead of memory. The
    // file is truncated when the transfer starts: a body is always written from its first byte.
    void SetDownloadFile(std::string path);
    // Before sending: told every block of the body once it is taken (for the download file,
    // which holds it by the time the request is done, or in memory), in order, on the thread
    // that runs the transfer; so a digest fed by it covers exactly the bytes stored. A block
    // refused by the cap is not told.
    using BodyObserver = std::function<void(std::string_view block)>;
    void SetBodyObserver(BodyObserver observer);
    // Before sending: told once, with the result, when the transfer has ended, on the thread
    // that runs it and before anyone reading the request sees it done; so work that follows a
    // transfer can start in the idle time it ended in instead of waiting for the next frame.
    // It must not touch the request service.
    using DoneObserver = std::function<void(Result result)>;
    void SetDoneObserver(DoneObserver observer);
    // The receive buffer of a transfer into a file: larger blocks mean fewer calls and writes
    // per megabyte (bench/update.sh).
    static constexpr long kFileBufferBytes = 256 * 1024;
    // The body goes into the file in writes of this size.
    static constexpr size_t kFileWriteBytes = 1024 * 1024;

    // The protocols a redirect of `url` may go to: "https" for an https URL, so a secure
    // request is never led onto plain http; "http,https" otherwise.
    static const char* RedirectProtocols(std::string_view url);

    // Starts the transfer; a second call does nothing. The answer can be co_awaited, and keeps
    // the request alive while a routine waits on it.
    WaitForWebRequest SendWebRequest();
    // Ends a running transfer as a connection error "Request aborted".
    void Abort();

    // These read the service's progress first, so polling them drives the transfer.
    bool isDone();
    Result result();
    // Empty on success; otherwise the reason ("HTTP/1.1 404 Not Found", "Could not resolve host...").
    std::string error();
    // The HTTP status of the last response, 0 when no server answered.
    long responseCode();
    // The body received so far (empty when it streams into a file).
    const std::string& text();
    uint64_t downloadedBytes();
    // Fraction of the announced length received; 0 while unknown, 1 once done.
    float downloadProgress();
    // Null when no response headers arrived.
    const Headers* GetResponseHeaders();
    // The value of a response header (name without regard to case); empty when absent.
    std::string GetResponseHeader(std::string_view name);

private:
    friend class WebRequestService;
    struct Tag {};

public:
    WebRequest(Tag, std::string method, std::string url);

private:
    static size_t OnBody(char* data, size_t size, size_t count, void* self);
    static size_t OnHeader(char* data, size_t size, size_t count, void* self);
    // At the end of a response's headers: false when its announced length is over the cap.
    bool AnnouncedLengthFits();
    void Configure();
    // Writes what the body left pending; false, with fileError_ set, when the write failed.
    bool WritePending();
    // Called by the service when curl reports the transfer finished.
    void Finish(int curlCode);
    void Fail(Result kind, std::string error);

    std::string method_;
    std::string url_;
    std::string body_;
    Headers requestHeaders_;
    int timeout_ = 0;
    uint64_t minimumRate_ = 0;
    int rateSeconds_ = 0;
    bool capChosen_ = false;        // SetMaxBodyBytes or RequireEmptyBody was called
    std::optional<uint64_t> cap_;   // the most body bytes allowed; none: no cap
    std::string downloadPath_;
    BodyObserver observer_;
    DoneObserver doneObserver_;
    std::ofstream file_;
    std::string pending_;  // body bytes not yet written to the file
    std::string fileError_;
    // Why the answer was cut short on our side ("Response body larger than..."); "" while not.
    std::string refused_;

    void* easy_ = nullptr;    // CURL*
    void* headerList_ = nullptr;  // curl_slist*
    char errorBuffer_[256] = {};
    bool sent_ = false;
    bool running_ = false;

    Result result_ = Result::InProgress;
    std::string error_;
    long responseCode_ = 0;
    std::string statusLine_;
    std::string text_;
    uint64_t received_ = 0;
    Headers responseHeaders_;
    uint64_t headerBytes_ = 0;      // of the current response
    int status_ = 0;                // of the current response, from its status line
    bool haveHeaders_ = false;
};

// Lets a routine wait for a request: `co_await request->SendWebRequest();`.
class WaitForWebRequest final : public Wait {
public:
    explicit WaitForWebRequest(std::shared_ptr<WebRequest> request) : request_(std::move(request)) {}
    bool await_ready() const { return request_->isDone(); }
    bool Ready() override { return request_->isDone(); }
    const std::shared_ptr<WebRequest>& await_resume() const noexcept { return request_; }

private:
    std::shared_ptr<WebRequest> request_;
};

}  // namespace rook::engine
