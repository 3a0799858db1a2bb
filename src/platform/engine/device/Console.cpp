#include "platform/engine/device/Console.h"

#include <cstdio>
#include <mutex>
#include <utility>

namespace rook::engine {
namespace {

std::mutex& Lock() {
    static std::mutex m;
    return m;
}
Console::Hook& CurrentHook() {
    static Console::Hook h;
    return h;
}
Console::Writer& CurrentWriter() {
    static Console::Writer w;
    return w;
}

bool IsSeparator(std::string_view line) {
    return line.size() >= 8 && line.find_first_not_of('=') == std::string_view::npos;
}

}  // namespace

std::string Console::Readable(LogType type, std::string_view text) {
    std::string out;
    switch (type) {
        case LogType::Warning: out = "W "; break;
        case LogType::Error:
        case LogType::Assert:
        case LogType::Exception: out = "E "; break;
        case LogType::Log: break;
    }
    // Keep the text's own lines, without the blank and "=====" lines that frame each entry.
    bool first = true;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        if (!line.empty() && !IsSeparator(line)) {
            if (!first) out += "\n  ";
            out += line;
            first = false;
        }
        pos = end + 1;
    }
    return out;
}

void Console::Write(LogType type, std::string_view message, std::string_view stackTrace) {
    Hook hook;
    Writer writer;
    {
        std::lock_guard<std::mutex> g(Lock());
        hook = CurrentHook();
        writer = CurrentWriter();
    }
    if (writer) {
        writer(type, message);
    } else {
        std::string line = Readable(type, message);
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), stderr);
    }
    if (hook) hook(message, stackTrace, type);
}

void Console::Print(std::string_view line) {
    Writer writer;
    {
        std::lock_guard<std::mutex> g(Lock());
        writer = CurrentWriter();
    }
    if (writer) {
        writer(LogType::Log, line);
    } else {
        std::string out = Readable(LogType::Log, line);
        out += '\n';
        std::fwrite(out.data(), 1, out.size(), stderr);
    }
}

void Console::Log(std::string_view message) { Write(LogType::Log, message); }
void Console::Warning(std::string_view message) { Write(LogType::Warning, message); }
void Console::Error(std::string_view message) { Write(LogType::Error, message); }
void Console::Exception(std::string_view message, std::string_view stackTrace) {
    Write(LogType::Exception, message, stackTrace);
}

void Console::SetHook(Hook hook) {
    std::lock_guard<std::mutex> g(Lock());
    CurrentHook() = std::move(hook);
}

void Console::SetWriter(Writer writer) {
    std::lock_guard<std::mutex> g(Lock());
    CurrentWriter() = std::move(writer);
}

}  // namespace rook::engine
