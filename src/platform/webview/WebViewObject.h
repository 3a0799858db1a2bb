#pragma once
// The embedded web view: one page of the run's headless browser (Browser), carried by a scene
// object as a component. The page opens when the view is initialised and again after its
// browser died; what was asked of the view before the page is ready waits for it.
//
// What the view tells its owner, always on the main thread at the frame step:
//   - started: a navigation of the page's main frame to another document began (its URL);
//   - loaded: that document fired its load event (its URL); an error page never counts;
//   - error: the page could not be loaded ("<error>: <url>"), or there is no browser;
//   - message: the page called the global function rookCall(text) (text, cut at 1 MiB);
//   - hooked: the page asked to go to a URL whose scheme the browser does not load itself
//     (anything but http, https, file, data, about, blob, javascript): the page stays where
//     it is and the URL is handed over, e.g. "rook://close" or "mailto:...".
// The user agent is the browser's own.

#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/assets/ImageCodec.h"
#include "platform/engine/scene/Component.h"

namespace rook::webview {

class Browser;

struct WebViewCallbacks {
    std::function<void(const std::string&)> message;
    std::function<void(const std::string&)> error;
    std::function<void(const std::string&)> started;
    std::function<void(const std::string&)> loaded;
    std::function<void(const std::string&)> hooked;
};

class WebViewObject final : public engine::Component {
    ROOK_COMPONENT(WebViewObject)

public:
    // The global function a page calls to send the native side a text.
    static constexpr std::string_view kBindingName = "rookCall";
    // A page's message past this is cut short (with a warning): it only ever reaches a log
    // line and scripts.
    static constexpr size_t kMaxPageMessageBytes = 1u << 20;

    ~WebViewObject() override;

    // Takes the callbacks and opens the page (starting the browser on first use).
    void Init(WebViewCallbacks callbacks);
    void LoadURL(const std::string& url);
    void EvaluateJS(const std::string& js);
    // Pixels of the screen left free on each side; the page is the rest.
    void SetMargins(int left, int top, int right, int bottom);
    // A hidden view keeps its page (and its scripts running), as a phone's does; it is just
    // not shown (nor in screenshots).
    void SetVisibility(bool visible);
    bool GetVisibility() const { return visible_; }
    // Text size in percent of the page's own (100: as the page sets it).
    void SetTextZoom(int percent);
    int GetTextZoom() const { return textZoom_; }
    void GoBack();
    void GoForward();
    void Reload();

    // The URL of the document on show ("" before the first one).
    const std::string& url() const { return url_; }
    int marginLeft() const { return left_; }
    int marginTop() const { return top_; }
    int marginRight() const { return right_; }
    int marginBottom() const { return bottom_; }
    // Whether the page is open in a live browser and ready for commands.
    bool ready() const;

    static bool IsHookedUrl(std::string_view url);

    // The page as the browser last drew it (after each load, and twice a second while shown),
    // at the page's size; empty before the first picture. Screenshots show it at the margins.
    const engine::DecodedImage& picture() const { return picture_; }
    // The views that are shown now, oldest first.
    static std::vector<std::shared_ptr<WebViewObject>> ShownViews();

protected:
    void Update() override;
    void OnDestroy() override;
    bool TakesFixedUpdate() const override { return false; }
    bool TakesLateUpdate() const override { return false; }

private:
    enum class PageState { Closed, Opening, Ready };

    bool Open();
    void ClosePage();
    // Runs `op` once the page is ready (at once if it is), opening it if needed; `onNoPage`
    // runs (at the frame step) instead when no page can be had.
    void WhenReady(std::function<void()> op, std::function<void()> onNoPage = {});
    void Command(const std::string& method, nlohmann::json params,
                 std::function<void(const nlohmann::json&, const std::string&)> reply = {});
    void OnEvent(const std::string& method, const nlohmann::json& params);
    nlohmann::json Metrics() const;
    void ApplyMetrics();
    void AfterMetrics(std::function<void()> op);
    void MetricsSettled();
    void ApplyTextZoom();
    void Step(int delta);
    void Report(const std::function<void(const std::string&)>& callback, const std::string& text);
    void ReportLoadError(const std::string& loaderId, const std::string& text);
    void CapturePicture();
    static std::vector<std::weak_ptr<WebViewObject>>& Views();

    WebViewCallbacks callbacks_;
    std::weak_ptr<Browser> browser_;
    int subscription_ = 0;
    PageState state_ = PageState::Closed;
    std::string targetId_;
    std::string sessionId_;
    std::vector<std::function<void()>> waiting_;
    std::vector<std::function<void()>> waitingFailed_;

    bool visible_ = false;
    int left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
    int textZoom_ = 100;
    bool textZoomApplied_ = false;  // a zoom other than 100 was ever applied to the page
    int metricsPending_ = 0;        // size changes sent and not yet answered
    bool metricsWanted_ = false;    // a size change waits for the picture in flight
    nlohmann::json sentMetrics_;    // the size last sent to the page
    std::vector<std::function<void()>> afterMetrics_;
    int page_ = 0;                  // which page of this view the replies in flight are for

    std::string url_;
    std::string errorLoader_;        // the document on show is the error page of this load
    std::set<std::string> reportedErrors_;  // loads whose failure was already reported
    bool reloadAsked_ = false;       // the next reload navigation is ours, not an error page's retry
    engine::DecodedImage picture_;
    bool capturing_ = false;
    bool captureAgain_ = false;      // a picture was asked for while it could not be taken
    int capture_ = 0;                // the picture on its way; the answers of others are ignored
    std::chrono::steady_clock::time_point lastCapture_{};
    std::weak_ptr<WebViewObject> self_;  // replies and events that outlive us find nothing
};

}  // namespace rook::webview
