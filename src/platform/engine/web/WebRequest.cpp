/*
 * Carries one HTTP request from its setters to a settled result on a curl easy handle.
 * SendWebRequest freezes the settings, Configure turns them into curl options, and the service
 * then runs the transfer. While it runs, curl calls OnHeader and OnBody, which store the answer
 * and enforce the limits; Finish or Fail settles the result. A callback stops a transfer by
 * returning a short count after noting the reason in refused_ or fileError_, which Finish turns
 * into the error text. The read accessors pump the service first, so they can change the state
 * they report.
 */
#include "platform/engine/web/WebRequest.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <filesystem>
#include <stdexcept>

#include "platform/engine/web/WebRequestService.h"

namespace rook::engine {
namespace {

// Header names match without regard to case. The size test comes first because std::equal reads as
// many characters of b as a has; the casts are needed because tolower is undefined for negative
// char values.
bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Returns a view into the caller's buffer. Stripping CR and LF turns the blank line that ends a
// header block into an empty view, which OnHeader relies on.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) {
        s.remove_suffix(1);
    }
    return s;
}

// Replaces in place, so the first spelling and position stay: "Accept: a" followed by "accept: b"
// leaves the one entry "Accept: b".
void Put(WebRequest::Headers& headers, std::string_view name, std::string_view value) {
    for (auto& [n, v] : headers) {
        if (SameName(n, name)) {
            v = std::string(value);
            return;
        }
    }
    headers.emplace_back(std::string(name), std::string(value));
}

// A status line longer than this is kept cut: it becomes the error text, which callers log.
constexpr size_t kStatusLineBytes = 256;

// Other 3xx answers, such as 300, count as final, so their announced length is held to the cap.
bool IsFollowedRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The digits of a Content-Length value; none for anything else (curl judges that itself).
// A figure past 64 bits reads as the largest one.
std::optional<uint64_t> ParseLength(std::string_view text) {
    // An absent header arrives here as an empty view and so counts as no length.
    if (text.empty()) return std::nullopt;
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const uint64_t digit = static_cast<uint64_t>(c - '0');
        // Tests for overflow before multiplying. With value 1844674407370955161, a digit 5 still
        // fits (the result is exactly UINT64_MAX), while a digit 6 gives the bound
        // 1844674407370955160 and returns the maximum.
        if (value > (UINT64_MAX - digit) / 10) return UINT64_MAX;
        value = value * 10 + digit;
    }
    return value;
}

// The view points into `headers` and lasts only until that list changes. An absent header and one
// with an empty value look the same.
std::string_view GetHeaderValue(const WebRequest::Headers& headers, std::string_view name) {
    for (const auto& [n, v] : headers) {
        if (SameName(n, name)) return v;
    }
    return {};
}

std::string BodyTooLarge(uint64_t cap) { return "Response body larger than " + std::to_string(cap) + " bytes"; }

// application/x-www-form-urlencoded: space as '+', everything but [A-Za-z0-9*-._] escaped.
std::string FormEncode(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '*' || c == '-' || c == '.' || c == '_') {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            // High four bits first, then the low four: '&' is 0x26 and becomes "%26". The unsigned
            // loop variable keeps both indexes within 0 to 15.
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace

WebRequest::WebRequest(Tag, std::string method, std::string url) : method_(std::move(method)), url_(std::move(url)) {}

// Requests are created inside a shared_ptr because SendWebRequest calls shared_from_this, which
// needs an owner.
std::shared_ptr<WebRequest> WebRequest::Get(std::string url) {
    return std::make_shared<WebRequest>(Tag{}, "GET", std::move(url));
}

std::shared_ptr<WebRequest> WebRequest::Post(std::string url, std::string body) {
    auto request = std::make_shared<WebRequest>(Tag{}, "POST", std::move(url));
    request->body_ = std::move(body);
    return request;
}

std::shared_ptr<WebRequest> WebRequest::PostForm(std::string url, const Fields& fields) {
    std::string body;
    for (const auto& [name, value] : fields) {
        // Once a field is written the body holds at least "=", so this test separates even empty
        // fields. {a, "1 2"} and {b, "&"} give "a=1+2&b=%26".
        if (!body.empty()) body += '&';
        body += FormEncode(name) + "=" + FormEncode(value);
    }
    auto request = Post(std::move(url), std::move(body));
    request->SetRequestHeader("Content-Type", "application/x-www-form-urlencoded");
    return request;
}

// The order matters: the service drops its raw pointer and detaches the handle before the handle
// is freed, and the header list goes last because curl uses it without copying it.
WebRequest::~WebRequest() {
    if (running_) WebRequestService::Remove(*this);
    if (easy_) curl_easy_cleanup(static_cast<CURL*>(easy_));
    if (headerList_) curl_slist_free_all(static_cast<curl_slist*>(headerList_));
}

void WebRequest::SetRequestHeader(std::string name, std::string value) {
    if (!sent_) Put(requestHeaders_, name, value);
}

void WebRequest::SetTimeout(int seconds) { timeout_ = std::max(seconds, 0); }

void WebRequest::SetMinimumRate(uint64_t bytesPerSecond, int seconds) {
    if (sent_) return;
    minimumRate_ = bytesPerSecond;
    rateSeconds_ = std::max(seconds, 0);
}

void WebRequest::SetMaxBodyBytes(uint64_t bytes) {
    if (sent_) return;
    // Remembers that a choice was made even when cap_ ends up empty; otherwise Configure would put
    // the default memory cap back.
    capChosen_ = true;
    cap_ = bytes == 0 ? std::nullopt : std::optional<uint64_t>(bytes);
}

void WebRequest::RequireEmptyBody() {
    if (sent_) return;
    capChosen_ = true;
    // A cap of 0 differs from no cap: OnBody then refuses the first byte, and a Content-Length of
    // 1 is refused before the body starts.
    cap_ = 0;
}

const char* WebRequest::RedirectProtocols(std::string_view url) {
    // The scheme as curl reads it (in lower case, guessed when the URL has none); a URL it
    // cannot read gets the stricter answer, and fails on its own anyway.
    std::string scheme;
    if (CURLU* parsed = curl_url()) {
        // curl needs a terminated string, which a string_view does not promise.
        const std::string text(url);
        if (curl_url_set(parsed, CURLUPART_URL, text.c_str(), CURLU_GUESS_SCHEME | CURLU_NON_SUPPORT_SCHEME) ==
            CURLUE_OK) {
            char* part = nullptr;
            if (curl_url_get(parsed, CURLUPART_SCHEME, &part, 0) == CURLUE_OK && part) scheme = part;
            // curl allocates the scheme text, so it is copied above and released with curl_free,
            // which accepts null.
            curl_free(part);
        }
        curl_url_cleanup(parsed);
    }
    return scheme == "http" ? "http,https" : "https";
}

void WebRequest::SetDownloadFile(std::string path) {
    if (!sent_) downloadPath_ = std::move(path);
}

void WebRequest::SetBodyObserver(BodyObserver observer) {
    if (!sent_) observer_ = std::move(observer);
}

void WebRequest::SetDoneObserver(DoneObserver observer) {
    if (!sent_) doneObserver_ = std::move(observer);
}

// sent_ is set before Configure, so a later call only returns another wait. When Configure fails,
// the result is already settled, the service never sees the request, and awaiting it ends at once.
WaitForWebRequest WebRequest::SendWebRequest() {
    if (!sent_) {
        sent_ = true;
        Configure();
        if (result_ == Result::InProgress) WebRequestService::Add(*this);
    }
    return WaitForWebRequest(shared_from_this());
}

// Leaves result_ at InProgress when the request is ready to run; each early return goes through
// Fail, which is how SendWebRequest tells the two apart.
void WebRequest::Configure() {
    if (!downloadPath_.empty()) {
        std::error_code ignored;
        std::filesystem::path parent = std::filesystem::path(downloadPath_).parent_path();
        // A folder that cannot be made is not reported here; opening the file then fails and gives
        // the error.
        if (!parent.empty()) std::filesystem::create_directories(parent, ignored);
        file_.open(downloadPath_, std::ios::binary | std::ios::trunc);
        if (!file_) return Fail(Result::DataProcessingError, "Cannot write the file '" + downloadPath_ + "'");
    }
    // A body kept in memory is capped unless its caller chose otherwise; a file is the
    // caller's to bound.
    if (!capChosen_ && downloadPath_.empty()) cap_ = kMemoryBodyCap;
    CURL* easy = curl_easy_init();
    if (!easy) return Fail(Result::ConnectionError, "Cannot create a transfer");
    // Stored at once so that the destructor frees the handle however the request ends.
    easy_ = easy;
    curl_easy_setopt(easy, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, RedirectProtocols(url_));
    // Keeps curl from using signals for its time-outs, which would affect the whole process.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(kMaxRedirects));
    // curl keeps this pointer and the `this` pointers below for the life of the handle, so the
    // object must stay at its address until the handle is cleaned up.
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer_);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WebRequest::OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &WebRequest::OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, static_cast<long>(timeout_));
    if (!downloadPath_.empty()) curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, kFileBufferBytes);
    if (minimumRate_ > 0 && rateSeconds_ > 0) {
        // The option takes a long, so a larger rate is cut to LONG_MAX instead of wrapping.
        const auto rate = static_cast<long>(std::min<uint64_t>(minimumRate_, LONG_MAX));
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, rate);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(rateSeconds_));
    }
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    const std::string& authorities = WebRequestService::caBundle();
    if (!authorities.empty()) {
        // curl takes its own copy, so a later SetExtraCaFile can replace the service's string
        // while this transfer runs.
        curl_blob blob{const_cast<char*>(authorities.data()), authorities.size(), CURL_BLOB_COPY};
        curl_easy_setopt(easy, CURLOPT_CAINFO_BLOB, &blob);
    }
    if (method_ == "POST") {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        // The explicit size lets a body contain zero bytes. curl does not copy the body, so body_
        // must stay unchanged until the transfer ends.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body_.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body_.data());
    }
    curl_slist* list = nullptr;
    for (const auto& [name, value] : requestHeaders_) list = curl_slist_append(list, (name + ": " + value).c_str());
    // A body waits for no "100 Continue".
    if (method_ == "POST") list = curl_slist_append(list, "Expect:");
    // Kept in the object because curl reads the list during the transfer; the destructor frees it.
    headerList_ = list;
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list);
}

// Returning anything but n makes curl end the transfer with CURLE_WRITE_ERROR, which Finish
// explains from refused_ or fileError_.
size_t WebRequest::OnBody(char* data, size_t size, size_t count, void* self) {
    auto* request = static_cast<WebRequest*>(self);
    size_t n = size * count;
    // received_ never passes the cap, so the subtraction cannot wrap. With a cap of 100 and 90
    // bytes received, a block of 10 is taken and one of 11 is refused whole.
    if (request->cap_ && n > *request->cap_ - request->received_) {
        // Over the cap: the transfer ends here, and a partial answer is worth nothing.
        request->refused_ = BodyTooLarge(*request->cap_);
        // Swapping with an empty string releases the memory, which clear() would keep.
        std::string().swap(request->text_);
        return 0;
    }
    if (request->file_.is_open()) {
        // curl hands the body over 16 KiB at a time; the file takes it in larger writes.
        request->pending_.append(data, n);
        // Blocks are not split, so a write can be somewhat larger than kFileWriteBytes; the rest
        // is written by Finish.
        if (request->pending_.size() >= kFileWriteBytes && !request->WritePending()) return 0;
    } else {
        request->text_.append(data, n);
    }
    // Counted only after the block was stored or queued, and before the observer runs.
    request->received_ += n;
    if (request->observer_) {
        // Nothing may be thrown through curl's C frames.
        try {
            request->observer_(std::string_view(data, n));
        } catch (const std::exception& e) {
            request->refused_ = std::string("The body's observer failed: ") + e.what();
            return 0;
        }
    }
    return n;
}

// curl calls this once per header line, with the line end included and no terminator. As in
// OnBody, a short return ends the transfer.
size_t WebRequest::OnHeader(char* data, size_t size, size_t count, void* self) {
    auto* request = static_cast<WebRequest*>(self);
    size_t n = size * count;
    std::string_view line = Trim(std::string_view(data, n));
    if (line.starts_with("HTTP/")) {
        // A new response (after a redirect or "100 Continue"): its headers replace the old.
        request->statusLine_ = std::string(line.substr(0, kStatusLineBytes));
        request->responseHeaders_.clear();
        request->headerBytes_ = 0;
        request->haveHeaders_ = true;
        const size_t space = line.find(' ');
        // "HTTP/1.1 404 Not Found" has its first space at 8, so the three characters from 9 give
        // 404. A line without a readable code leaves status 0, which AnnouncedLengthFits treats
        // like an informational answer.
        const auto code = space == std::string_view::npos ? std::nullopt : ParseLength(line.substr(space + 1, 3));
        request->status_ = code ? static_cast<int>(*code) : 0;
    } else if (line.empty()) {
        // The end of this response's headers: an announced body over the cap is refused
        // before any of it arrives.
        if (!request->AnnouncedLengthFits()) {
            // cap_ holds a value here, since AnnouncedLengthFits returns false only when there is
            // a cap.
            request->refused_ = BodyTooLarge(*request->cap_);
            return 0;
        }
    } else if (auto colon = line.find(':'); colon != std::string_view::npos && colon > 0) {
        Put(request->responseHeaders_, Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
    }
    // The status line reset the count above, so the limit applies to each response separately and
    // includes its status line and blank line.
    request->headerBytes_ += n;
    if (request->headerBytes_ > kMaxHeaderBytes) {
        request->refused_ = "Response headers larger than " + std::to_string(kMaxHeaderBytes) + " bytes";
        return 0;
    }
    return n;
}

bool WebRequest::AnnouncedLengthFits() {
    if (!cap_) return true;
    // Informational answers and those without a body announce nothing; the body of a redirect
    // that is followed is never read.
    if (status_ < 200 || status_ == 204 || status_ == 304) return true;
    // Without a Location there is nothing to follow, so the body of such an answer does arrive and
    // must fit.
    if (IsFollowedRedirect(status_) && !GetHeaderValue(responseHeaders_, "Location").empty()) return true;
    const auto length = ParseLength(GetHeaderValue(responseHeaders_, "Content-Length"));
    // A missing or unreadable length passes; OnBody still counts the bytes that really come.
    return !length || *length <= *cap_;
}

bool WebRequest::WritePending() {
    file_.write(pending_.data(), static_cast<std::streamsize>(pending_.size()));
    // Cleared even after a failed write, so the bytes are not tried again; a failed stream stays
    // failed and later calls return false too.
    pending_.clear();
    if (!file_) fileError_ = "Cannot write the file '" + downloadPath_ + "'";
    return static_cast<bool>(file_);
}

// Runs after the service has dropped the request. The file is settled first, because a late write
// failure can still turn a good transfer into a failed one.
void WebRequest::Finish(int curlCode) {
    if (file_.is_open()) {
        // The body's last blocks, and the close that may report a failed write only now.
        const bool written = WritePending();
        file_.close();
        if (written && !file_) fileError_ = "Cannot write the file '" + downloadPath_ + "'";
        // Only a transfer that curl called good is changed; a time-out, for example, keeps its own
        // reason.
        if (!fileError_.empty() && curlCode == CURLE_OK) curlCode = CURLE_WRITE_ERROR;
    }
    CURL* easy = static_cast<CURL*>(easy_);
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &responseCode_);
    auto code = static_cast<CURLcode>(curlCode);
    // refused_ is looked at first, so a body over the cap is reported as such even if the last
    // file write failed as well.
    if (code == CURLE_WRITE_ERROR && !refused_.empty()) {
        Fail(Result::DataProcessingError, refused_);
    } else if (code == CURLE_WRITE_ERROR && !fileError_.empty()) {
        Fail(Result::DataProcessingError, fileError_);
    } else if (code != CURLE_OK) {
        // The buffer holds the detailed message when curl wrote one; the generic text for the code
        // is the fallback.
        Fail(Result::ConnectionError, errorBuffer_[0] ? std::string(errorBuffer_) : curl_easy_strerror(code));
    } else if (responseCode_ >= 400) {
        Fail(Result::ProtocolError, statusLine_.empty() ? "HTTP " + std::to_string(responseCode_) : statusLine_);
    } else {
        result_ = Result::Success;
    }
    if (doneObserver_) {
        try {
            // The member is emptied before the call, so the observer runs at most once and its
            // captures are released afterwards. result_ is already final here.
            std::exchange(doneObserver_, {})(result_);
        } catch (const std::exception&) {
            // The observer's work is its own; the request's result stands.
        }
    }
}

// Closes the file but leaves what was written on disk. It does not call the done observer; only
// Finish does.
void WebRequest::Fail(Result kind, std::string error) {
    if (file_.is_open()) file_.close();
    result_ = kind;
    error_ = std::move(error);
}

void WebRequest::Abort() {
    // Also set for a request never sent, so that a later SendWebRequest cannot start it.
    sent_ = true;
    if (result_ != Result::InProgress) return;
    // Detached first, so the service cannot call Finish on a request already failed here. A
    // finished request keeps its result, by the test above.
    if (running_) WebRequestService::Remove(*this);
    Fail(Result::ConnectionError, "Request aborted");
}

bool WebRequest::isDone() {
    WebRequestService::PumpForRead();
    return result_ != Result::InProgress;
}

WebRequest::Result WebRequest::result() {
    WebRequestService::PumpForRead();
    return result_;
}

std::string WebRequest::error() {
    WebRequestService::PumpForRead();
    return error_;
}

long WebRequest::responseCode() {
    WebRequestService::PumpForRead();
    // Finish fills responseCode_ only at the end, so a running transfer is asked directly.
    if (running_ && easy_) curl_easy_getinfo(static_cast<CURL*>(easy_), CURLINFO_RESPONSE_CODE, &responseCode_);
    return responseCode_;
}

// Refers to the live buffer: a later read that pumps the service may append to it or, over the
// cap, empty it.
const std::string& WebRequest::text() {
    WebRequestService::PumpForRead();
    return text_;
}

// For a download file this includes bytes still waiting in pending_.
uint64_t WebRequest::downloadedBytes() {
    WebRequestService::PumpForRead();
    return received_;
}

float WebRequest::downloadProgress() {
    WebRequestService::PumpForRead();
    if (result_ != Result::InProgress) return 1.0f;
    if (!running_) return 0.0f;
    curl_off_t length = -1;
    curl_easy_getinfo(static_cast<CURL*>(easy_), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    // An unknown length (-1) or a length of 0 reads as no progress until the request is done. With
    // 16 of 64 bytes received the result is 0.25.
    if (length <= 0) return 0.0f;
    return std::min(1.0f, static_cast<float>(static_cast<double>(received_) / static_cast<double>(length)));
}

// Points at the live list, which is cleared and refilled when a redirect brings a new response.
const WebRequest::Headers* WebRequest::GetResponseHeaders() {
    WebRequestService::PumpForRead();
    return haveHeaders_ ? &responseHeaders_ : nullptr;
}

std::string WebRequest::GetResponseHeader(std::string_view name) {
    WebRequestService::PumpForRead();
    return std::string(GetHeaderValue(responseHeaders_, name));
}

}  // namespace rook::engine
