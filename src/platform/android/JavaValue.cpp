/*
 * Turns bridge values into text by visiting the variant with one of two overload sets, Namer for
 * types and Describer for contents, and builds the one-line message of a JavaException. A kind
 * added to JavaValue needs an overload in both sets.
 */
#include "platform/android/JavaValue.h"

#include <sstream>

#include "platform/android/JavaStandIn.h"

namespace rook::android {

namespace {

// Escapes quotes and backslashes so the end of the text stays clear; other characters, line breaks
// included, pass unchanged.
std::string Quote(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

struct Namer {
    std::string operator()(std::monostate) const { return "null"; }
    std::string operator()(const std::string&) const { return "String"; }
    std::string operator()(bool) const { return "boolean"; }
    std::string operator()(std::int32_t) const { return "int"; }
    std::string operator()(std::int64_t) const { return "long"; }
    std::string operator()(float) const { return "float"; }
    std::string operator()(const JavaStrings&) const { return "String[]"; }
    std::string operator()(const JavaBytes&) const { return "byte[]"; }
    // A reference can be null inside the variant too, apart from std::monostate, so it is tested
    // before className() is read.
    std::string operator()(const JavaRef& ref) const { return ref ? ref->className() : "null"; }
};

struct Describer {
    std::string operator()(std::monostate) const { return "null"; }
    std::string operator()(const std::string& s) const { return Quote(s); }
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(std::int32_t i) const { return std::to_string(i); }
    std::string operator()(std::int64_t i) const { return std::to_string(i) + "L"; }
    std::string operator()(float f) const {
        std::ostringstream out;
        // A stream drops trailing zeros, giving 1.5f where std::to_string would give 1.500000f.
        out << f << "f";
        return out.str();
    }
    std::string operator()(const JavaStrings& items) const {
        std::string out = "[";
        for (std::size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + Quote(items[i]);
        return out + "]";
    }
    // Gives the length alone, so the contents stay out of the text.
    std::string operator()(const JavaBytes& bytes) const { return "byte[" + std::to_string(bytes.size()) + "]"; }
    std::string operator()(const JavaRef& ref) const { return ref ? "<" + ref->className() + ">" : "null"; }
};

}  // namespace

std::string JavaTypeName(const JavaValue& value) { return std::visit(Namer{}, value); }

std::string DescribeJavaValue(const JavaValue& value) { return std::visit(Describer{}, value); }

// The base is initialised first, so the message is built while both names are still whole; only
// then are they moved. Empty parts drop out with their separator.
JavaException::JavaException(const std::string& kind, std::string className, std::string member,
                             const std::string& detail)
    : std::runtime_error(kind + ": " + className + (member.empty() ? "" : "." + member) +
                         (detail.empty() ? "" : ": " + detail)),
      className_(std::move(className)),
      member_(std::move(member)) {}

}  // namespace rook::android
