#pragma once
// A Java-side stand-in: an object (or a class's static side) of the app's Java layer with named
// methods and fields, which the bridge routes calls to.

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/android/JavaValue.h"

namespace rook::android {

class JavaStandIn {
public:
    using Method = std::function<JavaValue(const JavaArgs&)>;

    explicit JavaStandIn(std::string className);

    const std::string& className() const { return className_; }

    // `params` names the arguments, so that the journal can mask secret ones; arguments past
    // the named ones (a varargs method) go unnamed. Defining a name again replaces it.
    void Define(const std::string& method, std::vector<std::string> params, Method body);
    void SetField(const std::string& name, JavaValue value);

    bool HasMethod(const std::string& method) const;
    // Empty for an unknown method.
    const std::vector<std::string>& ParamNames(const std::string& method) const;

    // Throw JavaException for an unknown method or field.
    JavaValue Invoke(const std::string& method, const JavaArgs& args) const;
    JavaValue Field(const std::string& name) const;

private:
    struct Entry {
        std::vector<std::string> params;
        Method body;
    };

    std::string className_;
    std::unordered_map<std::string, Entry> methods_;
    std::unordered_map<std::string, JavaValue> fields_;
};

}  // namespace rook::android
