#include "platform/android/JavaBridge.h"

#include <mutex>
#include <unordered_map>

#include "platform/android/JavaJournal.h"
#include "platform/engine/time/Engine.h"

namespace rook::android {

namespace {

// Guards the table below; every access to Classes() in this file holds it.
std::mutex& ClassesLock() {
    static std::mutex lock;
    return lock;
}

std::unordered_map<std::string, JavaRef>& Classes() {
    static std::unordered_map<std::string, JavaRef> classes;
    return classes;
}

}  // namespace

void JavaBridge::RegisterClass(JavaRef javaClass) {
    if (!javaClass) return;
    std::lock_guard<std::mutex> g(ClassesLock());
    Classes()[javaClass->className()] = std::move(javaClass);
}

void JavaBridge::UnregisterClass(const std::string& className) {
    std::lock_guard<std::mutex> g(ClassesLock());
    Classes().erase(className);
}

JavaRef JavaBridge::FindClass(const std::string& className) {
    std::lock_guard<std::mutex> g(ClassesLock());
    auto it = Classes().find(className);
    return it == Classes().end() ? nullptr : it->second;
}

// The inner block releases the class lock before the journal takes its own, so the two are never
// held together.
void JavaBridge::Reset() {
    {
        std::lock_guard<std::mutex> g(ClassesLock());
        Classes().clear();
    }
    JavaJournal::Clear();
}

JavaValue JavaBridge::Invoke(const JavaStandIn& target, bool isStatic, const std::string& method,
                             const JavaArgs& args) {
    const auto kind = isStatic ? JavaCall::Kind::StaticCall : JavaCall::Kind::Call;
    // Recorded before the call runs, so that messages the Java side sends meanwhile come after it.
    // The index lets a later error be added to this entry.
    const std::size_t entry =
        JavaJournal::RecordCall(kind, target.className(), method, target.ParamNames(method), args);
    try {
        return target.Invoke(method, args);
    } catch (const std::exception& e) {
        JavaJournal::RecordError(entry, e.what());
        // Rethrows the same exception, so its type reaches the caller unchanged.
        throw;
    }
}

void JavaBridge::SendMessage(const std::string& objectName, const std::string& method, const std::string& arg) {
    JavaJournal::RecordMessage(objectName, method, arg);
    engine::Engine::PostMessage(objectName, method, arg);
}

}  // namespace rook::android
