// The application for scripts: quitting (a bot or a demo ends its run this way), the frame
// rate, focus and pause.

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "platform/engine/device/Application.h"

ROOK_SCRIPT_FACE(Application) {
    using rook::engine::Application;
    rook::lua::ClassBuilder<Application>(env, "Application")
        .Function("Quit", &Application::Quit)
        .StaticProperty("targetFrameRate", &Application::targetFrameRate, &Application::SetTargetFrameRate)
        .StaticProperty("isPlaying", &Application::isPlaying)
        .StaticProperty("isFocused", &Application::isFocused);
}
