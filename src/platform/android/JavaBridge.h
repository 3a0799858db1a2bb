#pragma once
// The Java side as the bridge sees it: Java classes by fully qualified name, each a stand-in
// for the class's static side, and the two directions of traffic. Calls into Java are routed to
// the stand-ins and written to the journal; messages from Java to scene objects go through the
// engine's posted messages, as on a device. Main thread, except SendMessage (any thread).

#include <memory>
#include <string>
#include <string_view>

#include "platform/android/JavaStandIn.h"

namespace rook::android {

class JavaBridge {
public:
    // The engine's player class; its static field "currentActivity" is the app's activity.
    static constexpr std::string_view PlayerClass = "com.rook.engine.RookPlayer";

    // Registers `javaClass` under its class name, replacing any earlier one.
    static void RegisterClass(JavaRef javaClass);
    static void UnregisterClass(const std::string& className);
    // Null when no such class is registered.
    static JavaRef FindClass(const std::string& className);
    // Forgets every class and clears the journal.
    static void Reset();

    // Journals the call, then runs it; an exception is journalled and passed on.
    static JavaValue Invoke(const JavaStandIn& target, bool isStatic, const std::string& method, const JavaArgs& args);

    // Java to engine: the one-string call `method(arg)` on the scene object `objectName`,
    // delivered at the next frame.
    static void SendMessage(const std::string& objectName, const std::string& method, const std::string& arg);
};

}  // namespace rook::android
