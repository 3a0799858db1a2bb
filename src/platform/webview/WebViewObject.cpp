#include "platform/webview/WebViewObject.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <utility>

#include "platform/engine/device/Console.h"
#include "platform/engine/device/Screen.h"
#include "platform/engine/scene/ComponentRegistry.h"
#include "platform/webview/Browser.h"

namespace rook::webview {

ROOK_REGISTER_COMPONENT(WebViewObject);

namespace {

using engine::Console;
using nlohmann::json;

// What of a page's text reaches a log line.
std::string Shown(std::string_view text) {
    constexpr size_t kShown = 200;
    if (text.size() <= kShown) return std::string(text);
    return std::string(text.substr(0, kShown)) + "... (" + std::to_string(text.size()) + " bytes)";
}

// The browser hands pictures over as base64; anything else in the text ends the decoding.
std::string Base64Decode(std::string_view text) {
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    std::string out;
    out.reserve(text.size() / 4 * 3);
    unsigned bits = 0;
    int count = 0;
    for (char c : text) {
        const int v = value(c);
        if (v < 0) break;
        bits = (bits << 6) | static_cast<unsigned>(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.push_back(static_cast<char>((bits >> count) & 0xff));
        }
    }
    return out;
}

std::string Text(const json& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string{};
}

}  // namespace

bool WebViewObject::IsHookedUrl(std::string_view url) {
    size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    std::string scheme;
    for (size_t i = 0; i < colon; ++i) {
        const unsigned char c = static_cast<unsigned char>(url[i]);
        const bool ok = std::isalpha(c) || (i > 0 && (std::isdigit(c) || c == '+' || c == '-' || c == '.'));
        if (!ok) return false;
        scheme.push_back(static_cast<char>(std::tolower(c)));
    }
    static const std::set<std::string> own = {"http", "https", "file", "data", "about", "blob", "javascript",
                                              "chrome-error"};
    return own.count(scheme) == 0;
}

WebViewObject::~WebViewObject() {
    if (auto browser = browser_.lock(); browser && subscription_ != 0) browser->Unsubscribe(subscription_);
}

std::vector<std::weak_ptr<WebViewObject>>& WebViewObject::Views() {
    static std::vector<std::weak_ptr<WebViewObject>> views;
    return views;
}

std::vector<std::shared_ptr<WebViewObject>> WebViewObject::ShownViews() {
    std::vector<std::shared_ptr<WebViewObject>> shown;
    auto& views = Views();
    views.erase(std::remove_if(views.begin(), views.end(), [](const auto& v) { return !engine::IsAlive(v.lock()); }),
                views.end());
    for (const auto& weak : views) {
        auto view = weak.lock();
        if (view->visible_) shown.push_back(view);
    }
    return shown;
}

void WebViewObject::Init(WebViewCallbacks callbacks) {
    callbacks_ = std::move(callbacks);
    self_ = SelfAs<WebViewObject>();
    Views().push_back(self_);
    WhenReady([] {});
}

void WebViewObject::Update() {
    // A shown page may change on its own (its scripts): its picture follows twice a second.
    constexpr auto kRefresh = std::chrono::milliseconds(500);
    if (visible_ && !capturing_ && ready() && std::chrono::steady_clock::now() - lastCapture_ >= kRefresh) {
        CapturePicture();
    }
}

void WebViewObject::CapturePicture() {
    if (!ready()) return;
    if (capturing_ || metricsPending_ > 0 || metricsWanted_) {
        // Pictures and size changes take turns (see ApplyMetrics): this one is taken when the
        // one before it, or the new size, is in.
        captureAgain_ = true;
        return;
    }
    captureAgain_ = false;
    capturing_ = true;
    lastCapture_ = std::chrono::steady_clock::now();
    std::weak_ptr<WebViewObject> weak = self_;
    const int capture = ++capture_;
    Command("Page.captureScreenshot", {{"format", "png"}}, [weak, capture](const json& result, const std::string& error) {
        auto self = weak.lock();
        // A picture given up on (its document went, or its page) is nobody's any more.
        if (!self || self->capture_ != capture || !self->capturing_) return;
        self->capturing_ = false;
        if (error.empty()) {
            std::string why;
            if (auto image = engine::ImageCodec::Decode(Base64Decode(Text(result, "data")), why)) {
                self->picture_ = std::move(*image);
            }
        }
        if (self->metricsWanted_) {
            self->ApplyMetrics();
        } else if (self->captureAgain_) {
            self->CapturePicture();
        }
    });
}

bool WebViewObject::ready() const {
    auto browser = browser_.lock();
    return state_ == PageState::Ready && browser && browser->alive();
}

bool WebViewObject::Open() {
    if (auto old = browser_.lock(); old && subscription_ != 0) old->Unsubscribe(subscription_);
    subscription_ = 0;
    auto browser = Browser::Instance();
    if (!browser) return false;
    browser_ = browser;
    state_ = PageState::Opening;
    targetId_.clear();
    sessionId_.clear();
    errorLoader_.clear();
    ++page_;
    metricsPending_ = 0;
    metricsWanted_ = false;
    sentMetrics_ = json();
    afterMetrics_.clear();
    capturing_ = false;
    ++capture_;
    captureAgain_ = false;
    std::weak_ptr<WebViewObject> weak = self_;
    subscription_ = browser->Subscribe([weak](const std::string& method, const json& params, const std::string& session) {
        auto self = weak.lock();
        if (!self || self->sessionId_.empty()) return;
        if (session == self->sessionId_) {
            self->OnEvent(method, params);
        } else if (session.empty() && method == "Target.detachedFromTarget" &&
                   Text(params, "sessionId") == self->sessionId_) {
            // The page went away on its own (window.close()): the next request opens another.
            self->state_ = PageState::Closed;
            self->sessionId_.clear();
        }
    });
    auto failed = [weak](const std::string& why) {
        auto self = weak.lock();
        if (!self) return;
        Console::Error("WebView: cannot open a page: " + why);
        self->state_ = PageState::Closed;
        self->waiting_.clear();
        auto failures = std::move(self->waitingFailed_);
        self->waitingFailed_.clear();
        for (auto& f : failures) {
            if (f) f();
        }
    };
    browser->Send("Target.createTarget", {{"url", "about:blank"}}, {},
                  [weak, failed](const json& result, const std::string& error) {
        auto self = weak.lock();
        if (!self) return;
        auto browser = self->browser_.lock();
        if (!error.empty() || !browser) return failed(error.empty() ? "the browser is gone" : error);
        self->targetId_ = Text(result, "targetId");
        browser->Send("Target.attachToTarget", {{"targetId", self->targetId_}, {"flatten", true}}, {},
                      [weak, failed](const json& attached, const std::string& attachError) {
            auto self = weak.lock();
            if (!self) return;
            const std::string session = Text(attached, "sessionId");
            if (!attachError.empty() || session.empty()) return failed(attachError.empty() ? "no session" : attachError);
            self->sessionId_ = session;
            // The page is ready once every domain it needs is on: the browser answers commands
            // of different domains in any order, and a navigation that overtook Page.enable
            // would go unreported.
            auto setupLeft = std::make_shared<int>(0);
            auto done = [weak, setupLeft, failed](const json&, const std::string& setupError) {
                auto self = weak.lock();
                if (!self || self->state_ != PageState::Opening) return;
                if (!setupError.empty()) {
                    auto browser = self->browser_.lock();
                    if (!browser || !browser->alive()) return failed(setupError);
                    Console::Warning("WebView: setting up a page: " + setupError);
                }
                if (--*setupLeft > 0) return;
                self->state_ = PageState::Ready;
                auto waiting = std::move(self->waiting_);
                self->waiting_.clear();
                self->waitingFailed_.clear();
                for (auto& op : waiting) {
                    if (self->state_ != PageState::Ready) break;
                    op();
                }
            };
            const std::pair<const char*, json> setup[] = {
                {"Page.enable", json::object()},
                {"Page.setLifecycleEventsEnabled", {{"enabled", true}}},
                {"Runtime.enable", json::object()},
                {"Runtime.addBinding", {{"name", std::string(kBindingName)}}},
                {"Emulation.setDeviceMetricsOverride", self->sentMetrics_ = self->Metrics()},
            };
            *setupLeft = static_cast<int>(std::size(setup));
            for (const auto& [method, params] : setup) self->Command(method, params, done);
        });
    });
    return true;
}

void WebViewObject::WhenReady(std::function<void()> op, std::function<void()> onNoPage) {
    if (self_.expired()) self_ = SelfAs<WebViewObject>();
    auto browser = browser_.lock();
    if (state_ != PageState::Closed && (!browser || !browser->alive())) {
        // The browser died under the page: the page is gone with it.
        state_ = PageState::Closed;
        sessionId_.clear();
        subscription_ = 0;
    }
    if (state_ == PageState::Ready) return op();
    if (state_ == PageState::Closed && !Open()) {
        if (onNoPage) Browser::Post(std::move(onNoPage));
        return;
    }
    waiting_.push_back(std::move(op));
    waitingFailed_.push_back(std::move(onNoPage));
}

void WebViewObject::Command(const std::string& method, json params,
                            std::function<void(const json&, const std::string&)> reply) {
    auto browser = browser_.lock();
    if (!browser || sessionId_.empty()) {
        if (reply) Browser::Post([reply] { reply(json::object(), "the page is not open"); });
        return;
    }
    std::weak_ptr<WebViewObject> weak = self_;
    browser->Send(method, std::move(params), sessionId_, [weak, reply](const json& result, const std::string& error) {
        if (reply && weak.lock()) reply(result, error);
    });
}

void WebViewObject::LoadURL(const std::string& url) {
    std::weak_ptr<WebViewObject> weak = self_;
    WhenReady(
        [this, weak, url] {
            AfterMetrics([this, weak, url] {
                Command("Page.navigate", {{"url", url}}, [weak, url](const json& result, const std::string& error) {
                    auto self = weak.lock();
                    if (!self) return;
                    if (!error.empty()) return self->Report(self->callbacks_.error, error + ": " + url);
                    const std::string failure = Text(result, "errorText");
                    if (!failure.empty()) self->ReportLoadError(Text(result, "loaderId"), failure + ": " + url);
                });
            });
        },
        [weak, url] {
            if (auto self = weak.lock()) self->Report(self->callbacks_.error, "no browser to load " + url);
        });
}

void WebViewObject::EvaluateJS(const std::string& js) {
    WhenReady([this, js] {
        Command("Runtime.evaluate", {{"expression", js}}, [](const json& result, const std::string& error) {
            if (!error.empty()) {
                Console::Warning("WebView: a script could not run: " + error);
            } else if (auto details = result.find("exceptionDetails"); details != result.end() && details->is_object()) {
                std::string what = Text(*details, "text");
                if (auto ex = details->find("exception"); ex != details->end() && ex->is_object()) {
                    const std::string description = Text(*ex, "description");
                    if (!description.empty()) what = description;
                }
                Console::Warning("WebView: a script failed: " + Shown(what));
            }
        });
    });
}

void WebViewObject::SetMargins(int left, int top, int right, int bottom) {
    // A margin cannot take more than the screen has, nor be negative.
    left_ = std::clamp(left, 0, std::max(0, engine::Screen::width()));
    top_ = std::clamp(top, 0, std::max(0, engine::Screen::height()));
    right_ = std::clamp(right, 0, std::max(0, engine::Screen::width()));
    bottom_ = std::clamp(bottom, 0, std::max(0, engine::Screen::height()));
    if (ready()) {
        ApplyMetrics();
    } else if (state_ == PageState::Opening) {
        // The page's setup may have gone out with the old size already.
        WhenReady([this] { ApplyMetrics(); });
    }
}

json WebViewObject::Metrics() const {
    const int width = std::max(1, engine::Screen::width() - left_ - right_);
    const int height = std::max(1, engine::Screen::height() - top_ - bottom_);
    return {{"width", width}, {"height", height}, {"deviceScaleFactor", 1}, {"mobile", false}};
}

void WebViewObject::ApplyMetrics() {
    // A picture of the page is taken at the size the page had when it was asked for, and
    // when it is done the browser puts that size back: a size sent meanwhile would be undone
    // (the page hears a resize to its old size, and later loads are laid out at it). So the
    // new size waits for the picture in flight, and no picture starts while it is on its way.
    if (capturing_) {
        metricsWanted_ = true;
        return;
    }
    metricsWanted_ = false;
    json metrics = Metrics();
    if (metrics == sentMetrics_) {
        // The page has that size, or it is on its way.
        if (metricsPending_ == 0) MetricsSettled();
        return;
    }
    sentMetrics_ = metrics;
    ++metricsPending_;
    std::weak_ptr<WebViewObject> weak = self_;
    const int page = page_;
    Command("Emulation.setDeviceMetricsOverride", std::move(metrics), [weak, page](const json&, const std::string& error) {
        auto self = weak.lock();
        // A reply for a page that was replaced since must not release what waits on this one.
        if (!self || self->page_ != page || self->metricsPending_ == 0) return;
        if (!error.empty()) Console::Warning("WebView: the page could not be resized: " + error);
        if (--self->metricsPending_ == 0) self->MetricsSettled();
    });
}

void WebViewObject::MetricsSettled() {
    const int page = page_;
    auto waiting = std::move(afterMetrics_);
    afterMetrics_.clear();
    for (auto& op : waiting) op();
    if (page_ == page && captureAgain_) CapturePicture();
}

void WebViewObject::AfterMetrics(std::function<void()> op) {
    // The browser runs Emulation and Page commands in any order: a page loaded while its new
    // size is on the way (or still waiting for a picture to be in) would be laid out at the
    // old one.
    if (metricsPending_ == 0 && !metricsWanted_) return op();
    afterMetrics_.push_back(std::move(op));
}

void WebViewObject::SetVisibility(bool visible) { visible_ = visible; }

void WebViewObject::SetTextZoom(int percent) {
    textZoom_ = std::clamp(percent, 10, 1000);
    if (ready()) ApplyTextZoom();
}

void WebViewObject::ApplyTextZoom() {
    // Text zoom scales the root font size, so text the page sizes relatively (the default, em,
    // rem, percentages) follows; 100 leaves the page's own sizes alone.
    if (textZoom_ == 100 && !textZoomApplied_) return;
    textZoomApplied_ = true;
    const std::string size = textZoom_ == 100 ? "" : std::to_string(textZoom_) + "%";
    Command("Runtime.evaluate",
            {{"expression", "document.documentElement && (document.documentElement.style.fontSize = '" + size + "')"}});
}

void WebViewObject::GoBack() { Step(-1); }
void WebViewObject::GoForward() { Step(+1); }

void WebViewObject::Step(int delta) {
    std::weak_ptr<WebViewObject> weak = self_;
    WhenReady([this, weak, delta] {
        Command("Page.getNavigationHistory", json::object(), [weak, delta](const json& history, const std::string& error) {
            auto self = weak.lock();
            if (!self || !error.empty() || !history.contains("entries") || !history["entries"].is_array()) return;
            const auto& entries = history["entries"];
            const int index = history.value("currentIndex", -1) + delta;
            if (index < 0 || index >= static_cast<int>(entries.size())) return;
            // The blank page a view starts on is not a page the player went to.
            if (index == 0 && Text(entries[0], "url") == "about:blank") return;
            if (!entries[index].contains("id")) return;
            self->Command("Page.navigateToHistoryEntry", {{"entryId", entries[index]["id"]}});
        });
    });
}

void WebViewObject::Reload() {
    WhenReady([this] {
        AfterMetrics([this] {
            reloadAsked_ = true;
            Command("Page.reload", json::object());
        });
    });
}

void WebViewObject::OnEvent(const std::string& method, const json& params) {
    const bool mainFrame = Text(params, "frameId") == targetId_;
    if (method == "Page.frameStartedNavigating") {
        if (!mainFrame) return;
        const std::string url = Text(params, "url");
        const std::string kind = Text(params, "navigationType");
        // A jump within the document (an anchor, pushState) is no new page.
        if (IsHookedUrl(url) || kind == "sameDocument" || kind == "historySameDocument") return;
        if (kind == "reload") {
            // An error page retries on its own; only the reloads asked for are new starts.
            const bool asked = reloadAsked_;
            reloadAsked_ = false;
            if (!asked && !errorLoader_.empty()) return;
        }
        Report(callbacks_.started, url);
    } else if (method == "Page.frameRequestedNavigation") {
        const std::string url = Text(params, "url");
        if (IsHookedUrl(url)) Report(callbacks_.hooked, url);
    } else if (method == "Page.frameNavigated") {
        auto frame = params.find("frame");
        if (frame == params.end() || !frame->is_object() || frame->contains("parentId")) return;
        const std::string unreachable = Text(*frame, "unreachableUrl");
        const std::string loader = Text(*frame, "loaderId");
        if (!unreachable.empty()) {
            url_ = unreachable;
            errorLoader_ = loader;
            ReportLoadError(loader, "the page could not be loaded: " + unreachable);
        } else {
            url_ = Text(*frame, "url");
            errorLoader_.clear();
        }
        if (capturing_) {
            // The browser never answers a picture whose document was replaced while it was
            // being taken: it is given up, and what waited for it goes on.
            capturing_ = false;
            ++capture_;
            captureAgain_ = true;
            if (metricsWanted_) ApplyMetrics();
        }
    } else if (method == "Page.lifecycleEvent") {
        // The blank page a view starts on was never asked for: its load is nobody's.
        if (!mainFrame || Text(params, "name") != "load" || url_.empty()) return;
        if (!errorLoader_.empty() && Text(params, "loaderId") == errorLoader_) return;
        ApplyTextZoom();
        // A picture already on its way may show the document before this one: another
        // follows it.
        CapturePicture();
        Report(callbacks_.loaded, url_);
    } else if (method == "Runtime.bindingCalled") {
        if (Text(params, "name") != kBindingName) return;
        std::string payload = Text(params, "payload");
        if (payload.size() > kMaxPageMessageBytes) {
            Console::Warning("WebView: a page message of " + std::to_string(payload.size()) + " bytes was cut to " +
                             std::to_string(kMaxPageMessageBytes));
            payload.resize(kMaxPageMessageBytes);
        }
        Report(callbacks_.message, payload);
    } else if (method == "Inspector.targetCrashed") {
        Report(callbacks_.error, "the page crashed: " + url_);
    }
}

void WebViewObject::ReportLoadError(const std::string& loaderId, const std::string& text) {
    if (!loaderId.empty()) {
        // The navigation's answer and the error page's commit both tell of one failure.
        if (reportedErrors_.size() > 64) reportedErrors_.clear();
        if (!reportedErrors_.insert(loaderId).second) return;
    }
    Report(callbacks_.error, text);
}

void WebViewObject::Report(const std::function<void(const std::string&)>& callback, const std::string& text) {
    if (!callback || !IsAlive(SelfAs<WebViewObject>())) return;
    // A callback may destroy this view: hold on until it returns.
    auto hold = SelfAs<WebViewObject>();
    auto call = callback;
    call(text);
}

void WebViewObject::ClosePage() {
    auto browser = browser_.lock();
    if (browser && browser->alive()) {
        if (!targetId_.empty()) browser->Send("Target.closeTarget", {{"targetId", targetId_}}, {}, nullptr);
        if (subscription_ != 0) browser->Unsubscribe(subscription_);
    }
    subscription_ = 0;
    state_ = PageState::Closed;
    sessionId_.clear();
    targetId_.clear();
    waiting_.clear();
    waitingFailed_.clear();
}

void WebViewObject::OnDestroy() { ClosePage(); }

}  // namespace rook::webview
