// InGameWebView for scripts: the last started view, the page to open and the view's controls.

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "lua/ui/InGameWebView.h"
#include "platform/webview/WebViewObject.h"

ROOK_SCRIPT_FACE(InGameWebView) {
    using rook::InGameWebView;
    rook::lua::ClassBuilder<InGameWebView>(env, "InGameWebView")
        .Base<rook::engine::Component>()
        // Set when a view starts; scripts read it.
        .StaticProperty("Instance", [] { return InGameWebView::Instance; })
        .Field("Url", &InGameWebView::Url)
        // Native code calls through it: scripts read it.
        .Property("webViewObject", [](const InGameWebView& v) { return v.webViewObject; })
        .Method("SetUrl", &InGameWebView::SetUrl)
        .Method("OpenUrl", &InGameWebView::OpenUrl)
        .Method("GoForward", &InGameWebView::GoForward)
        .Method("GoBack", &InGameWebView::GoBack)
        .Method("Reload", &InGameWebView::Reload)
        .Method("Close", &InGameWebView::Close);
}
