#pragma once
// Shows a web page, or a page packaged with the app, in the embedded web view over the game.
// The view lives on a scene object of its own, "WebViewObject", named after the component it
// carries; it starts hidden. A packaged page ("help/faq.html") comes with a picture and a
// script of the same base name (".jpg", ".js"), all copied next to each other into the
// document root and loaded from there, so the page finds its siblings beside it.
//
// What the page does reaches the debug log: "CallOnStarted[url]", "CallOnLoaded[url]" (after
// which the page is asked for the browser's user agent, which comes back as the message
// "ua=" + user agent), "CallFromJS[message]" (the page calls rookCall(text)),
// "CallOnError[error]" and "CallOnHooked[url]" (the page asked for a URL of a scheme the
// browser does not load itself, such as "rook://close").

#include <memory>
#include <string>

#include "platform/engine/scene/Behaviour.h"
#include "platform/engine/time/Coroutine.h"

namespace rook::webview {
class WebViewObject;
}

namespace rook {

class InGameWebView final : public engine::Behaviour {
    ROOK_COMPONENT(InGameWebView)

public:
    // The last one started.
    static inline std::shared_ptr<InGameWebView> Instance;

    // What OpenUrl loads: an http(s) URL in its absolute form, or a packaged page's relative
    // path ending in ".html".
    std::string Url;
    // The web view; made when the component starts and again by OpenUrl when its object is gone.
    std::shared_ptr<webview::WebViewObject> webViewObject;

    // Url = the absolute form of `url`; a text that is neither a URL nor a packaged page's path
    // is refused with an error line and Url is left as it was.
    void SetUrl(const std::string& url);
    // Margins in pixels (all 0 when `isFullScreen`), then the loading routine.
    void OpenUrl(bool isFullScreen, int left, int top, int right, int bottom);
    void GoForward();
    void GoBack();
    void Reload();
    // Hides the view; its page stays.
    void Close();

protected:
    void Start() override;
    void OnDestroy() override;
    bool TakesFixedUpdate() const override { return false; }
    bool TakesUpdate() const override { return false; }
    bool TakesLateUpdate() const override { return false; }

private:
    void CreateWebView();
    bool HasView() const;
    engine::Routine LoadingPage();
    void Failed(const std::string& why);
    engine::Coroutine loading_;
};

}  // namespace rook
