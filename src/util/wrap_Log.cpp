// Log for scripts: Log.Info(text), Log.Debug, Log.Warning, Log.Error (with the script's call
// site from the binding's error line), and the threshold Log.LogLevel.

#include <string>

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "util/Log.h"

ROOK_SCRIPT_FACE(Log) {
    using rook::Log;
    using rook::LogLevel;

    rook::lua::ExposeEnum(env, "LogLevel",
                          {{"All", 0}, {"Trace", 1}, {"Debug", 2}, {"Info", 3}, {"Warning", 4}, {"Error", 5}});
    // Script texts are logged as they are: a "{0}" in them is not a format of ours.
    rook::lua::ClassBuilder<Log>(env, "Log")
        .StaticField("LogLevel", &Log::LogLevel)
        .Function("Trace", [](const std::string& text) { Log::Trace("{0}", text); })
        .Function("Debug", [](const std::string& text) { Log::Debug("{0}", text); })
        .Function("Info", [](const std::string& text) { Log::Info("{0}", text); })
        .Function("Warning", [](const std::string& text) { Log::Warning("{0}", text); })
        .Function("LogWarning", [](const std::string& text) { Log::Warning("{0}", text); })
        .Function("Error", [](const std::string& text) { Log::Error("{0}", text); })
        .Function("LogError", [](const std::string& text) { Log::Error("{0}", text); });
}
