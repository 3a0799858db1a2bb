/*
 * Ties package items to Lua tables, swaps registered fonts and keeps a bounded list of log
 * messages that scripts can also hear as an event. A log line travels from a callback installed
 * once, through a check of the calling thread, into HandleLog, which stores it and then raises the
 * event. The flags of the capture sit in one function-local static, while the list and its cap are
 * public static members that other code can change at run time.
 */
#include "lua/ui/FUIUtils.h"

#include <algorithm>
#include <thread>

#include "lua/ZeluaEvent.h"
#include "lua/bind/ui/LuaScriptPeer.h"
#include "platform/engine/device/Application.h"
#include "platform/ui/DynamicFont.h"
#include "platform/ui/FontManager.h"
#include "platform/ui/GComponent.h"
#include "platform/ui/UIObjectFactory.h"
#include "util/Excerpt.h"
#include "util/Log.h"

namespace rook {
namespace {

struct Capture {
    bool started = false;
    std::thread::id mainThread;
    int token = 0;
    bool inside = false;  // a line logged by HandleLog itself is not captured again
};

Capture& State() {
    static Capture capture;
    return capture;
}

// The engine's numbering of message kinds, which scripts receive.
int EngineType(LogLevel level) {
    switch (level) {
        case LogLevel::Error: return 0;
        case LogLevel::Warning: return 2;
        default: return 3;
    }
}

}  // namespace

void FUIUtils::SetExtension(const std::string& url, ui::ObjectType baseType, const lua::LuaRef& table) {
    // Url and table are captured by value because the factory runs this later, when a component is
    // made, long after the caller's references are gone.
    ui::UIObjectFactory::SetPackageItemExtension(url, [url, baseType, table]() -> std::shared_ptr<ui::GComponent> {
        auto component = std::dynamic_pointer_cast<ui::GComponent>(ui::UIObjectFactory::NewObject(baseType));
        if (!component) return nullptr;
        lua::LuaRef extend = table.isTable() ? table.Get<lua::LuaRef>("Extend") : lua::LuaRef{};
        if (!extend.isFunction()) {
            Log::Error("FUIUtils.SetExtension: the table for {0} has no function Extend", Excerpt(url));
            return component;
        }
        lua::LuaRef peer = extend.Call<lua::LuaRef>(component);
        if (peer.isTable()) component->SetScriptPeer(std::make_shared<lua::LuaScriptPeer>(peer));
        return component;
    });
}

void FUIUtils::ReplaceFont(const std::string& oldname, const std::string& newname) {
    if (ui::FontManager::IsRegistered(oldname)) ui::FontManager::UnregisterFont(ui::FontManager::GetFont(oldname));
    ui::FontManager::RegisterFont(ui::DynamicFont::FromSystem(newname), oldname);
}

void FUIUtils::StartLogConsole() {
    Capture& s = State();
    if (s.started) return;
    s.started = true;
    s.mainThread = std::this_thread::get_id();
    // Stays on for the life of the process, as the capture is meant to.
    s.token = Log::AddLogCallback([](const std::string& condition, const std::string& stackTrace, LogLevel level) {
        // Neither linkList nor the inside flag has a lock, so lines from other threads are dropped
        // before they touch them.
        if (std::this_thread::get_id() != State().mainThread) return;
        HandleLog(condition, stackTrace, EngineType(level));
    });
}

void FUIUtils::HandleLog(const std::string& logString, const std::string& stackTrace, int type) {
    Capture& s = State();
    if (s.inside) return;
    s.inside = true;
    // A destructor clears the flag, so capture resumes even when an event handler throws.
    struct Leave {
        ~Leave() { State().inside = false; }
    } leave;
    // New lines enter at the front, so trimming from the back drops the oldest; a cap of zero or
    // less empties the list.
    linkList.push_front(logString);
    while (static_cast<int>(linkList.size()) > std::max(logMaxCount, 0)) linkList.pop_back();
    // Unheard, the event would log a lookup error for every line of the log.
    if (ZeluaEvent::Has("HandleLog")) ZeluaEvent::Raise("HandleLog", logString, stackTrace, type);
}

std::vector<std::string> FUIUtils::GetConsole() { return {linkList.begin(), linkList.end()}; }

void FUIUtils::QuitGame() {
    Log::Debug("退出游戏");
    engine::Application::Quit();
}

}  // namespace rook
