/*
 * Stops calls and field reads on a null handle with a Java-style exception; otherwise calls go
 * through the bridge and fields come from the reference itself, both as unconverted values.
 */
#include "platform/android/AndroidJavaObject.h"

#include "platform/android/JavaJournal.h"
#include "platform/android/JavaStandIn.h"

namespace rook::android {

std::string AndroidJavaObject::className() const { return ref_ ? ref_->className() : "null"; }

JavaValue AndroidJavaObject::Invoke(bool isStatic, const std::string& method, JavaArgs args) const {
    if (!ref_) throw JavaException("java.lang.NullPointerException", "null", method, "call on a null object");
    return JavaBridge::Invoke(*ref_, isStatic, method, args);
}

JavaValue AndroidJavaObject::Read(const std::string& field) const {
    if (!ref_) throw JavaException("java.lang.NullPointerException", "null", field, "field of a null object");
    return ref_->Field(field);
}

// Has to throw on every path: it is declared noreturn, and the header's conversions return nothing
// after calling it.
void AndroidJavaObject::WrongType(const JavaValue& value, const std::string& wanted, const std::string& member) const {
    throw JavaException("java.lang.ClassCastException", className(), member,
                        JavaTypeName(value) + " cannot be read as " + wanted);
}

}  // namespace rook::android
