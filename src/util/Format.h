#pragma once
// Composite formatting as the game's scripts and logs use it: "{0}", "{1,8}", "{0:0.00}",
// "{0:F2}", with "{{" and "}}" for literal braces. A malformed format string raises FormatError.

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace rook {

class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One argument of a composite format: nothing, a truth value, an integer, a real or a text.
class FormatArg {
public:
    using Value = std::variant<std::monostate, bool, int64_t, uint64_t, double, std::string>;

    FormatArg() = default;
    FormatArg(std::nullptr_t) {}
    FormatArg(bool b) : v_(b) {}
    FormatArg(const char* s) : v_(s ? std::string(s) : std::string()) {}
    FormatArg(std::string s) : v_(std::move(s)) {}
    FormatArg(std::string_view s) : v_(std::string(s)) {}
    template <class T>
        requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
    FormatArg(T i) {
        if constexpr (std::is_signed_v<T>) v_ = static_cast<int64_t>(i);
        else v_ = static_cast<uint64_t>(i);
    }
    template <class T>
        requires std::is_floating_point_v<T>
    FormatArg(T d) : v_(static_cast<double>(d)) {}

    const Value& value() const { return v_; }
    // The argument as "{0}" shows it.
    std::string ToString() const;

private:
    Value v_;
};

using FormatArgs = std::vector<FormatArg>;

std::string Format(std::string_view fmt, std::span<const FormatArg> args);

inline std::string Format(std::string_view fmt, const std::vector<FormatArg>& args) {
    return Format(fmt, std::span<const FormatArg>(args));
}

template <class... A>
std::string Format(std::string_view fmt, const A&... args) {
    const FormatArg list[] = {FormatArg(args)..., FormatArg()};
    return Format(fmt, std::span<const FormatArg>(list, sizeof...(A)));
}

// A number as a .NET-style format string shows it: "F2", "N0", "D5", "X", "E3", "0.00", "#,##0".
std::string FormatNumber(double value, std::string_view spec);
std::string FormatInteger(int64_t value, std::string_view spec);
// The shortest text that reads back as the same double ("0.1", "3", "1E-07").
std::string RoundTrip(double value);

}  // namespace rook
