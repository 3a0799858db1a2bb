// Windows for scripts: the content, show and hide (with the window's animations), and its state.

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "platform/ui/Window.h"

ROOK_SCRIPT_FACE(Window) {
    using rook::ui::GComponent;
    using rook::ui::Window;
    rook::lua::ClassBuilder<Window>(env, "Window")
        .Base<GComponent>()
        .Constructor<>()
        .Property("contentPane", &Window::contentPane,
                  [](Window& w, const std::shared_ptr<GComponent>& content) { w.SetContentPane(content); })
        .Method("Show", &Window::Show)
        .Method("Hide", &Window::Hide)
        .Method("HideImmediately", &Window::HideImmediately)
        .Property("isShowing", &Window::isShowing)
        .Method("Init", &Window::Init)
        .Property("inited", &Window::inited);
}
