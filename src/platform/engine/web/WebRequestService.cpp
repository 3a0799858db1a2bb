/*
 * Runs the transfers of all sent requests on one shared curl multi handle, without a thread of its
 * own: they advance only when Update is called, directly, through Wait or Poll, or by a read of a
 * request. Add registers a request under its easy handle, Update passes finished ones to Finish,
 * and Remove detaches one early. The map holds plain pointers, so a request must leave it before
 * it is destroyed. The state also holds the certificate bundle that requests pick up when they are
 * configured.
 */
#include "platform/engine/web/WebRequestService.h"

#include <curl/curl.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unordered_map>

#include "platform/engine/time/Engine.h"
#include "platform/engine/time/Time.h"
#include "platform/engine/web/WebRequest.h"

namespace rook::engine {
namespace {

// Set once the service is torn down at exit; requests freed later only clean their own handle.
bool serviceGone = false;

struct State {
    State() {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        multi = curl_multi_init();
        if (!multi) throw std::runtime_error("WebRequestService: curl_multi_init failed");
    }
    ~State() {
        // Requests that outlive the service lose their transfer, never touch a dead handle.
        for (auto& entry : running) curl_multi_remove_handle(multi, entry.first);
        running.clear();
        curl_multi_cleanup(multi);
        serviceGone = true;
    }

    CURLM* multi = nullptr;
    std::unordered_map<CURL*, WebRequest*> running;
    int lastPumpFrame = -1;
    std::string extraCaFile;
    std::string caBundle;
    bool reachable = true;
};

// Built on first use and destroyed at exit, which is why Remove tests serviceGone before calling
// this.
State& S() {
    static State s;
    return s;
}

// A file that cannot be opened reads as empty, the same as an empty one.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The authorities curl trusts by default, as PEM text.
std::string SystemAuthorities() {
    CURL* probe = curl_easy_init();
    std::string path;
    if (probe) {
        char* cainfo = nullptr;
        // The text belongs to the probe handle, so it is copied into `path` before the cleanup.
        if (curl_easy_getinfo(probe, CURLINFO_CAINFO, &cainfo) == CURLE_OK && cainfo) path = cainfo;
        curl_easy_cleanup(probe);
    }
    if (path.empty()) path = "/etc/ssl/certs/ca-certificates.crt";
    return ReadFile(path);
}

}  // namespace

// Does one round of work without blocking, then settles each transfer curl reports as ended.
void WebRequestService::Update() {
    State& s = S();
    if (s.running.empty()) return;
    int stillRunning = 0;
    curl_multi_perform(s.multi, &stillRunning);
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(s.multi, &queued)) {
        if (msg->msg != CURLMSG_DONE) continue;
        auto it = s.running.find(msg->easy_handle);
        if (it == s.running.end()) continue;
        WebRequest* request = it->second;
        // Copied first, because the message is no longer valid once its handle is removed.
        CURLcode code = msg->data.result;
        curl_multi_remove_handle(s.multi, msg->easy_handle);
        s.running.erase(it);
        // The request is out of the map and marked as stopped before Finish runs, so code called
        // from there finds it already detached.
        request->running_ = false;
        request->Finish(static_cast<int>(code));
    }
}

void WebRequestService::Poll(int milliseconds) { Wait(milliseconds, -1); }

// Sleeps until a transfer or extraFd has activity or the time is up, then runs Update. A negative
// extraFd means none. With no transfer running it returns false at once, without watching extraFd.
bool WebRequestService::Wait(int milliseconds, int extraFd) {
    State& s = S();
    if (s.running.empty()) return false;
    curl_waitfd extra{extraFd, CURL_WAIT_POLLIN, 0};
    int ready = 0;
    curl_multi_poll(s.multi, extraFd >= 0 ? &extra : nullptr, extraFd >= 0 ? 1 : 0,
                    milliseconds < 0 ? 0 : milliseconds, &ready);
    const size_t before = s.running.size();
    Update();
    // True when a descriptor was ready or Update ended a transfer.
    return ready > 0 || s.running.size() != before;
}

std::size_t WebRequestService::activeCount() { return S().running.size(); }

// Inside a frame only the first read does any work: if ten requests are read in frame 42, the
// other nine reads skip Update. Outside a frame each read pumps, so a plain loop on isDone() makes
// progress.
void WebRequestService::PumpForRead() {
    State& s = S();
    if (Engine::inFrame()) {
        if (s.lastPumpFrame == Time::frameCount()) return;
        s.lastPumpFrame = Time::frameCount();
    }
    Update();
}

void WebRequestService::Add(WebRequest& request) {
    State& s = S();
    CURLMcode code = curl_multi_add_handle(s.multi, static_cast<CURL*>(request.easy_));
    if (code != CURLM_OK) {
        // The request is settled as failed and never enters the map; running_ stays false.
        request.Fail(WebRequest::Result::ConnectionError, curl_multi_strerror(code));
        return;
    }
    s.running[static_cast<CURL*>(request.easy_)] = &request;
    request.running_ = true;
}

void WebRequestService::Remove(WebRequest& request) {
    if (serviceGone) return;
    State& s = S();
    auto it = s.running.find(static_cast<CURL*>(request.easy_));
    if (it == s.running.end()) return;
    curl_multi_remove_handle(s.multi, it->first);
    s.running.erase(it);
    request.running_ = false;
}

// The file is checked before anything is stored, so a throw leaves the earlier setting in place.
// Requests already configured keep the bundle they copied.
void WebRequestService::SetExtraCaFile(const std::string& path) {
    State& s = S();
    if (path.empty()) {
        s.extraCaFile.clear();
        s.caBundle.clear();
        return;
    }
    std::string extra = ReadFile(path);
    if (extra.find("-----BEGIN CERTIFICATE-----") == std::string::npos) {
        throw std::invalid_argument("WebRequestService: the CA file '" + path +
                                    "' cannot be read or holds no PEM certificate");
    }
    // The bundle takes the place of curl's default authorities, so these must be included for
    // ordinary servers to verify.
    std::string bundle = SystemAuthorities();
    // Without the line break, the last END line and the first BEGIN line could run together.
    if (!bundle.empty() && bundle.back() != '\n') bundle += '\n';
    s.caBundle = bundle + extra;
    s.extraCaFile = path;
}

const std::string& WebRequestService::extraCaFile() { return S().extraCaFile; }
const std::string& WebRequestService::caBundle() { return S().caBundle; }

// Reports the value last set, true at the start; nothing here tests the network.
bool WebRequestService::internetReachable() { return S().reachable; }
void WebRequestService::SetInternetReachable(bool reachable) { S().reachable = reachable; }

}  // namespace rook::engine
