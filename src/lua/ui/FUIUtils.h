#pragma once
// Utilities for scripts: package-item extensions bound to Lua tables, font replacement, the
// capture of log lines for an in-game console, and quitting the app.

#include <deque>
#include <string>
#include <vector>

#include "lua/bind/LuaRef.h"
#include "platform/ui/ObjectType.h"

namespace rook {

class FUIUtils {
public:
    static inline int logMaxCount = 100;
    // Captured log messages, newest first.
    static inline std::deque<std::string> linkList;

    // Components of the package item `url` are made as `baseType` and given to
    // table.Extend(component); a table it answers becomes the component's script peer.
    static void SetExtension(const std::string& url, ui::ObjectType baseType, const lua::LuaRef& table);
    // `oldname` then stands for the system font `newname`.
    static void ReplaceFont(const std::string& oldname, const std::string& newname);
    // From now on every log message of the main thread reaches HandleLog.
    static void StartLogConsole();
    static void HandleLog(const std::string& logString, const std::string& stackTrace, int type);
    static std::vector<std::string> GetConsole();
    static void QuitGame();
};

}  // namespace rook
