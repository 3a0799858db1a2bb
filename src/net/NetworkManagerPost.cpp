// NetworkManager's HTTP posts: routines on the manager that run one request each and call
// back once on the main thread, unless stopped. Answers are read into memory, so each has a
// cap: a JSON answer (the gate's among them) kJsonAnswerBytes, a form post's the request's
// default (WebRequest::kMemoryBodyCap). An answer over its cap is a failed post.

#include <cstdint>
#include <string_view>

#include "net/NetworkManager.h"
#include "util/Excerpt.h"
#include "util/Log.h"

namespace rook {
namespace {

using engine::WebRequest;

// A gate answer is a small JSON object; a megabyte leaves room for any real one.
constexpr uint64_t kJsonAnswerBytes = uint64_t{1} << 20;

// "a=1&b=2": a field per piece, split at its first "=" (later parts are ignored); no decoding.
WebRequest::Fields FormFields(std::string_view data) {
    WebRequest::Fields fields;
    while (!data.empty()) {
        size_t amp = data.find('&');
        std::string_view piece = data.substr(0, amp);
        data = amp == std::string_view::npos ? std::string_view() : data.substr(amp + 1);
        if (piece.empty()) continue;
        size_t eq = piece.find('=');
        std::string_view name = piece.substr(0, eq);
        std::string_view value;
        if (eq != std::string_view::npos) {
            value = piece.substr(eq + 1);
            value = value.substr(0, value.find('='));
        }
        fields.emplace_back(std::string(name), std::string(value));
    }
    return fields;
}

bool Failed(WebRequest::Result r) {
    return r == WebRequest::Result::ConnectionError || r == WebRequest::Result::ProtocolError ||
           r == WebRequest::Result::DataProcessingError;
}

}  // namespace

void NetworkManager::Post(const std::string& url, const std::string& data, Callback callback) {
    lastPost_ = StartCoroutine(PostRoutine(url, data, std::move(callback)));
}

void NetworkManager::StopConnectHttp() {
    if (lastPost_ && lastPost_.running()) StopCoroutine(lastPost_);
    lastPost_ = {};
}

void NetworkManager::PostJson(const std::string& url, const std::string& jsonParam, Callback callback,
                              int32_t customTimeout) {
    StartCoroutine(PostJsonRoutine(url, jsonParam, std::move(callback), customTimeout));
}

engine::Routine NetworkManager::PostRoutine(std::string url, std::string data, Callback callback) {
    auto request = WebRequest::PostForm(url, FormFields(data));
    request->SetTimeout(timeout);
    co_await request->SendWebRequest();
    if (request->result() != WebRequest::Result::Success) {
        Log::Info("NetworkManager post err: {0}, {1}", url, Excerpt(request->error()));
        if (callback) callback(request->error(), request->text());
    } else if (callback) {
        callback("", request->text());
    }
}

engine::Routine NetworkManager::PostJsonRoutine(std::string url, std::string jsonParam, Callback callback,
                                                int32_t customTimeout) {
    auto request = WebRequest::Post(url, jsonParam);
    request->SetRequestHeader("Content-Type", "application/json;charset=utf-8");
    request->SetTimeout(customTimeout);
    request->SetMaxBodyBytes(kJsonAnswerBytes);
    co_await request->SendWebRequest();
    std::string errorText;
    if (Failed(request->result())) {
        long code = request->responseCode();
        std::string error = request->error();
        Log::Info("POST ERROR code: {0}, err: {1}, header: {2}, url: {3}", code, Excerpt(error),
                  Excerpt(ToPrettyString(request->GetResponseHeaders())), url);
        if (tracker_) tracker_("CheckUpdatePostFail", "", "");
        if (error.empty()) {
            errorText = "http error: " + std::to_string(code);
        } else if (code == 0) {
            errorText = error;
        } else {
            errorText = error + ". http error: " + std::to_string(code);
        }
    }
    if (callback) callback(errorText, request->text());
}

std::string NetworkManager::ToPrettyString(const engine::WebRequest::Headers* dict) {
    if (!dict) return "null";
    std::string out = "{";
    for (const auto& [key, value] : *dict) out += " " + key + "=" + value + " ";
    return out + "}";
}

}  // namespace rook
