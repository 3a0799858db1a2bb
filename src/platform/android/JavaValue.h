#pragma once
// What passes across the Java bridge: the argument and answer kinds the shell uses (strings,
// booleans, ints, longs, floats, string and byte arrays, object references, null).

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace rook::android {

class JavaStandIn;

using JavaStrings = std::vector<std::string>;
using JavaBytes = std::vector<std::uint8_t>;
using JavaRef = std::shared_ptr<JavaStandIn>;

// std::monostate is Java's null.
using JavaValue =
    std::variant<std::monostate, std::string, bool, std::int32_t, std::int64_t, float, JavaStrings, JavaBytes, JavaRef>;
using JavaArgs = std::vector<JavaValue>;

// The Java type of a value, as error messages name it: "String", "boolean", "long[]"...
std::string JavaTypeName(const JavaValue& value);
// A value as a journal line shows it: "text" quoted, 7L for a long, byte[3] for bytes.
std::string DescribeJavaValue(const JavaValue& value);

// A Java exception surfacing in the shell: a missing class, method or field, a wrong answer
// type, or an exception thrown by the Java side itself.
class JavaException : public std::runtime_error {
public:
    JavaException(const std::string& kind, std::string className, std::string member, const std::string& detail);

    const std::string& className() const { return className_; }
    const std::string& member() const { return member_; }

private:
    std::string className_;
    std::string member_;
};

}  // namespace rook::android
