// The embedded web view for scripts: what a page shows and how, without its callbacks, which
// belong to the view's owner (InGameWebView).

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "platform/webview/WebViewObject.h"

ROOK_SCRIPT_FACE(WebViewObject) {
    using rook::webview::WebViewObject;
    rook::lua::ClassBuilder<WebViewObject>(env, "WebViewObject")
        .Base<rook::engine::Component>()
        .Property("url", [](const WebViewObject& v) { return v.url(); })
        .Property("marginLeft", &WebViewObject::marginLeft)
        .Property("marginTop", &WebViewObject::marginTop)
        .Property("marginRight", &WebViewObject::marginRight)
        .Property("marginBottom", &WebViewObject::marginBottom)
        .Method("LoadURL", &WebViewObject::LoadURL)
        .Method("EvaluateJS", &WebViewObject::EvaluateJS)
        .Method("SetMargins", &WebViewObject::SetMargins)
        .Method("SetVisibility", &WebViewObject::SetVisibility)
        .Method("GetVisibility", &WebViewObject::GetVisibility)
        .Method("SetTextZoom", &WebViewObject::SetTextZoom)
        .Method("GetTextZoom", &WebViewObject::GetTextZoom)
        .Method("GoBack", &WebViewObject::GoBack)
        .Method("GoForward", &WebViewObject::GoForward)
        .Method("Reload", &WebViewObject::Reload);
}
