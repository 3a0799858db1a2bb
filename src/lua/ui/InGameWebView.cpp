/*
 * Drives an embedded web view from a scene component. Starting the component builds a hidden view
 * with logging callbacks; SetUrl checks and stores an address, and OpenUrl sets the margins and
 * starts a coroutine that loads it. Web addresses go straight to the view, while a packaged page
 * is first read with its siblings, then written out, then loaded as a file URL. The view can be
 * destroyed independently of this component, so its liveness is checked before use and again after
 * the coroutine's waits.
 */
#include "lua/ui/InGameWebView.h"

#include <exception>
#include <optional>
#include <utility>
#include <vector>

#include "lua/ui/WebPageUrl.h"
#include "platform/engine/device/Platform.h"
#include "platform/engine/scene/ComponentRegistry.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/web/WebRequest.h"
#include "platform/webview/WebViewObject.h"
#include "resources/KResourceModule.h"
#include "resources/ResMgr/ResMgr.h"
#include "util/Excerpt.h"
#include "util/Log.h"

namespace rook {

ROOK_REGISTER_COMPONENT(InGameWebView);

namespace {

using webview::WebViewObject;

// The search resumes three characters on, just past the inserted "%20": in "a b c" the first space
// is at 1, and the next search starts at 4.
std::string SpacesEscaped(std::string text) {
    for (size_t at = text.find(' '); at != std::string::npos; at = text.find(' ', at + 3)) text.replace(at, 1, "%20");
    return text;
}

void OnError(const std::string& error) { Log::Debug("CallOnError[{0}]", Excerpt(error)); }

}  // namespace

void InGameWebView::Start() {
    Instance = SelfAs<InGameWebView>();
    CreateWebView();
}

void InGameWebView::OnDestroy() {
    // A component started later may have taken Instance over, and destroying this one must not
    // clear that.
    if (Instance.get() == this) Instance.reset();
    // Nobody could hide a view whose owner is gone.
    if (HasView()) engine::Object::Destroy(webViewObject->gameObject());
    webViewObject.reset();
}

// The shared pointer can outlive the scene object it belongs to, so a non-null pointer alone does
// not mean the view is usable.
bool InGameWebView::HasView() const { return webViewObject && engine::IsAlive(webViewObject); }

void InGameWebView::CreateWebView() {
    auto object = engine::GameObject::Create(std::string(WebViewObject::kTypeName));
    webViewObject = object->AddComponent<WebViewObject>();
    // The callbacks are handed to the view itself, so a strong pointer inside one could keep the
    // view alive through its own callback.
    std::weak_ptr<WebViewObject> weak = webViewObject;
    webview::WebViewCallbacks callbacks;
    callbacks.message = [](const std::string& message) { Log::Debug("CallFromJS[{0}]", Excerpt(message)); };
    callbacks.error = &OnError;
    callbacks.started = [](const std::string& url) { Log::Debug("CallOnStarted[{0}]", Excerpt(url)); };
    callbacks.loaded = [weak](const std::string& url) {
        Log::Debug("CallOnLoaded[{0}]", Excerpt(url));
        if (auto view = weak.lock(); view && engine::IsAlive(view)) {
            view->EvaluateJS(std::string(WebViewObject::kBindingName) + "('ua=' + navigator.userAgent)");
        }
    };
    callbacks.hooked = [](const std::string& url) { Log::Debug("CallOnHooked[{0}]", Excerpt(url)); };
    webViewObject->Init(std::move(callbacks));
    webViewObject->SetVisibility(false);
}

void InGameWebView::SetUrl(const std::string& url) {
    if (auto absolute = AbsoluteUrl(url)) {
        Url = std::move(*absolute);
        return;
    }
    if (PackagedPageProblem(url).empty()) {
        Url = url;
        return;
    }
    Log::Error("InGameWebView.SetUrl: not a URL nor a packaged page (\"name.html\"): \"{0}\"; Url stays \"{1}\"",
               Excerpt(url), Excerpt(Url));
}

void InGameWebView::OpenUrl(bool isFullScreen, int left, int top, int right, int bottom) {
    if (!HasView()) CreateWebView();
    if (isFullScreen) left = top = right = bottom = 0;
    webViewObject->SetMargins(left, top, right, bottom);
    // A new page replaces one still being copied.
    if (loading_.running()) StopCoroutine(loading_);
    // The margins are already set here, so the page is laid out at its final size when it loads.
    loading_ = StartCoroutine(LoadingPage());
}

void InGameWebView::GoForward() {
    if (HasView()) webViewObject->GoForward();
}

void InGameWebView::GoBack() {
    if (HasView()) webViewObject->GoBack();
}

void InGameWebView::Reload() {
    if (HasView()) webViewObject->Reload();
}

void InGameWebView::Close() {
    if (HasView()) webViewObject->SetVisibility(false);
}

// Packaging failures also go through OnError, so they show up as "CallOnError[...]" just like
// errors of the browser.
void InGameWebView::Failed(const std::string& why) {
    Log::Error("InGameWebView: {0}", why);
    OnError(why);
}

engine::Routine InGameWebView::LoadingPage() {
    // Local copies of the view and the URL keep one run consistent, since scripts may change
    // either member while the routine waits.
    auto view = webViewObject;
    view->SetTextZoom(100);
    view->SetVisibility(true);
    const std::string url = Url;
    if (url.rfind("http", 0) == 0) {
        view->LoadURL(SpacesEscaped(url));
        co_return;
    }
    // Url is a public field and may have been set without SetUrl, so the path is checked again
    // before any file is touched.
    if (std::string problem = PackagedPageProblem(url); !problem.empty()) {
        Failed("cannot open \"" + Excerpt(url) + "\": " + problem);
        co_return;
    }
    // Every file is read before any is written, so a page that is not there leaves the
    // document root as it was.
    const bool android = engine::Platform::Current() == engine::RuntimePlatform::Android;
    // The check above guarantees the ".html" ending, whose five characters are cut:
    // "help/faq.html" gives "help/faq".
    const std::string base = url.substr(0, url.size() - 5);
    std::vector<std::pair<std::string, std::string>> files;
    // Only the page itself is required; a missing picture or script costs a warning. The page
    // comes last, so it is also written after its siblings.
    for (const char* extension : {".jpg", ".js", ".html"}) {
        const std::string name = base + extension;
        const std::string source =
            (android ? KResourceModule::ProductPathWithProtocol() : KResourceModule::ProductPath()) + name;
        std::optional<std::string> bytes;
        // A source with a scheme other than "jar:" needs a web request; plain paths and "jar:"
        // URLs are read through the asset functions below.
        if (source.find("://") != std::string::npos && source.rfind("jar:", 0) != 0) {
            auto request = engine::WebRequest::Get(source);
            co_await request->SendWebRequest();
            if (request->result() == engine::WebRequest::Result::Success) bytes = request->text();
        } else if (KResourceModule::IsStreamingAssetsExists(name)) {
            // Inside the app package (a "jar:" URL on Android) the packaged-asset bridge reads
            // it, as the web request of a phone's engine would.
            try {
                bytes = KResourceModule::LoadSyncFromStreamingAssets(name);
            } catch (const std::exception& e) {
                Log::Warning("InGameWebView: cannot read {0}: {1}", name, e.what());
            }
        }
        if (!bytes) {
            if (std::string(extension) == ".html") {
                Failed("packaged page not found: " + source);
                co_return;
            }
            Log::Warning("InGameWebView: {0} is not in the package; the page goes without it", name);
            continue;
        }
        files.emplace_back(name, std::move(*bytes));
    }
    for (const auto& [name, bytes] : files) {
        try {
            ResMgr::WriteDocFile(name, bytes);
        } catch (const std::exception& e) {
            Failed("cannot copy " + name + " into the document root: " + e.what());
            co_return;
        }
    }
    // The view may have been destroyed while a web request was awaited.
    if (!engine::IsAlive(view)) co_return;
    // The path is escaped because a "#" or "?" in a file name would otherwise end the path part of
    // the URL.
    view->LoadURL("file://" + FileUrlPath(KResourceModule::DocumentPath() + url));
}

}  // namespace rook
