#pragma once
// A handle on a Java object, as the shell holds one: calls by method name with any of the
// bridge's argument kinds, answers converted to the type asked for. A default handle is Java's
// null; calls on it throw like a NullPointerException would.

#include <concepts>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/android/JavaBridge.h"
#include "platform/android/JavaValue.h"

namespace rook::android {

class AndroidJavaObject {
public:
    AndroidJavaObject() = default;
    explicit AndroidJavaObject(JavaRef ref) : ref_(std::move(ref)) {}
    virtual ~AndroidJavaObject() = default;

    template <class R = void, class... A>
    R Call(const std::string& method, A&&... args) const {
        return As<R>(Invoke(false, method, {ToJava(std::forward<A>(args))...}), method);
    }

    template <class T>
    T Get(const std::string& field) const {
        return As<T>(Read(field), field);
    }

    bool IsNull() const { return ref_ == nullptr; }
    // "null" for a null handle.
    std::string className() const;
    const JavaRef& ref() const { return ref_; }

    static JavaValue ToJava(JavaValue value) { return value; }
    static JavaValue ToJava(const char* text) { return text ? JavaValue(std::string(text)) : JavaValue{}; }
    static JavaValue ToJava(std::string_view text) { return std::string(text); }
    static JavaValue ToJava(const std::string& text) { return text; }
    static JavaValue ToJava(std::string&& text) { return std::move(text); }
    static JavaValue ToJava(const AndroidJavaObject& object) { return object.ref_; }
    template <class T>
        requires std::is_arithmetic_v<std::remove_cvref_t<T>>
    static JavaValue ToJava(T value) {
        using V = std::remove_cvref_t<T>;
        if constexpr (std::is_same_v<V, bool>) return value;
        else if constexpr (std::is_floating_point_v<V>) return static_cast<float>(value);
        else if constexpr (sizeof(V) <= 4 && std::is_signed_v<V>) return static_cast<std::int32_t>(value);
        else return static_cast<std::int64_t>(value);
    }

protected:
    JavaValue Invoke(bool isStatic, const std::string& method, JavaArgs args) const;
    JavaValue Read(const std::string& field) const;

    // Converts an answer; int widens to long and float, null gives the neutral value of
    // texts and arrays. Anything else throws JavaException naming the member.
    template <class R>
    R As(JavaValue value, const std::string& member) const {
        if constexpr (std::is_void_v<R>) {
            return;
        } else if constexpr (std::is_same_v<R, JavaValue>) {
            return value;
        } else if constexpr (std::is_same_v<R, AndroidJavaObject>) {
            if (auto* ref = std::get_if<JavaRef>(&value)) return AndroidJavaObject(*ref);
            if (std::holds_alternative<std::monostate>(value)) return AndroidJavaObject();
            WrongType(value, "Object", member);
        } else if constexpr (std::is_same_v<R, std::int64_t>) {
            if (auto* i = std::get_if<std::int32_t>(&value)) return *i;
            return Exactly<R>(value, member);
        } else if constexpr (std::is_same_v<R, float>) {
            if (auto* i = std::get_if<std::int32_t>(&value)) return static_cast<float>(*i);
            if (auto* l = std::get_if<std::int64_t>(&value)) return static_cast<float>(*l);
            return Exactly<R>(value, member);
        } else if constexpr (std::is_same_v<R, std::string> || std::is_same_v<R, JavaStrings> ||
                             std::is_same_v<R, JavaBytes>) {
            if (std::holds_alternative<std::monostate>(value)) return R{};
            return Exactly<R>(value, member);
        } else {
            return Exactly<R>(value, member);
        }
    }

private:
    template <class R>
    R Exactly(JavaValue& value, const std::string& member) const {
        if (auto* v = std::get_if<R>(&value)) return std::move(*v);
        WrongType(value, JavaTypeName(JavaValue(R{})), member);
    }
    [[noreturn]] void WrongType(const JavaValue& value, const std::string& wanted, const std::string& member) const;

    JavaRef ref_;
};

}  // namespace rook::android
