/*
 * Holds what one Java object or class side answers: Define and SetField fill two tables keyed by
 * name, and Invoke and Field look the name up on each call, so an unknown one surfaces as the
 * exception Java would raise.
 */
#include "platform/android/JavaStandIn.h"

namespace rook::android {

JavaStandIn::JavaStandIn(std::string className) : className_(std::move(className)) {}

void JavaStandIn::Define(const std::string& method, std::vector<std::string> params, Method body) {
    methods_[method] = Entry{std::move(params), std::move(body)};
}

void JavaStandIn::SetField(const std::string& name, JavaValue value) { fields_[name] = std::move(value); }

bool JavaStandIn::HasMethod(const std::string& method) const { return methods_.count(method) != 0; }

const std::vector<std::string>& JavaStandIn::ParamNames(const std::string& method) const {
    // The caller gets a reference, so the empty answer has to outlive this call.
    static const std::vector<std::string> none;
    auto it = methods_.find(method);
    return it == methods_.end() ? none : it->second.params;
}

JavaValue JavaStandIn::Invoke(const std::string& method, const JavaArgs& args) const {
    auto it = methods_.find(method);
    if (it == methods_.end()) throw JavaException("java.lang.NoSuchMethodError", className_, method, "no such method");
    // A method defined with an empty body answers null; calling the empty std::function would
    // throw std::bad_function_call.
    return it->second.body ? it->second.body(args) : JavaValue{};
}

JavaValue JavaStandIn::Field(const std::string& name) const {
    auto it = fields_.find(name);
    if (it == fields_.end()) throw JavaException("java.lang.NoSuchFieldError", className_, name, "no such field");
    return it->second;
}

}  // namespace rook::android
