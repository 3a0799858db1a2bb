#pragma once
// A handle on a Java class by its fully qualified name: its static methods and fields.

#include <string>
#include <utility>

#include "platform/android/AndroidJavaObject.h"

namespace rook::android {

class AndroidJavaClass : public AndroidJavaObject {
public:
    // Throws JavaException (ClassNotFoundException) when the Java layer has no such class.
    explicit AndroidJavaClass(const std::string& className);

    template <class R = void, class... A>
    R CallStatic(const std::string& method, A&&... args) const {
        return As<R>(Invoke(true, method, {ToJava(std::forward<A>(args))...}), method);
    }

    template <class T>
    T GetStatic(const std::string& field) const {
        return As<T>(Read(field), field);
    }
};

}  // namespace rook::android
