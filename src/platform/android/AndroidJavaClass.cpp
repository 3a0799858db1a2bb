/*
 * Resolves a class name to a bridge reference before the base handle is built, so a failed lookup
 * throws instead of leaving a null handle.
 */
#include "platform/android/AndroidJavaClass.h"

namespace rook::android {

namespace {

JavaRef Lookup(const std::string& className) {
    JavaRef ref = JavaBridge::FindClass(className);
    if (!ref) throw JavaException("java.lang.ClassNotFoundException", className, "", "no such class");
    return ref;
}

}  // namespace

AndroidJavaClass::AndroidJavaClass(const std::string& className) : AndroidJavaObject(Lookup(className)) {}

}  // namespace rook::android
