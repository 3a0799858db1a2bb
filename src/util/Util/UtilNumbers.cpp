// Numeric conversions of script values and random numbers.

#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "util/Util/Util.h"

namespace rook {
namespace {

std::string_view Trim(std::string_view s) {
    constexpr std::string_view kSpace = " \t\r\n\f\v";
    const size_t b = s.find_first_not_of(kSpace);
    if (b == std::string_view::npos) return {};
    return s.substr(b, s.find_last_not_of(kSpace) - b + 1);
}

template <class Int>
Int ParseInteger(const char* op, const std::string& text) {
    std::string_view s = Trim(text);
    if (s.starts_with('+')) s.remove_prefix(1);
    Int v{};
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec == std::errc::result_out_of_range)
        throw UtilError(std::string(op) + ": \"" + text + "\" is outside the " +
                        std::to_string(sizeof(Int) * 8) + "-bit range");
    if (s.empty() || ec != std::errc() || end != s.data() + s.size())
        throw UtilError(std::string(op) + ": \"" + text + "\" is not an integer");
    return v;
}

double ParseNumber(const char* op, const std::string& text) {
    std::string_view s = Trim(text);
    if (s.starts_with('+')) s.remove_prefix(1);
    double v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size())
        throw UtilError(std::string(op) + ": \"" + text + "\" is not a number");
    return v;
}

// Integers from any script value; reals round to nearest, halves to even.
template <class Int>
Int ToInteger(const char* op, const Util::Value& o) {
    using L = std::numeric_limits<Int>;
    const auto outside = [&](const std::string& what) {
        return UtilError(std::string(op) + ": " + what + " is outside the " + std::to_string(sizeof(Int) * 8) + "-bit range");
    };
    if (const auto* b = std::get_if<bool>(&o)) return *b ? 1 : 0;
    if (const auto* i = std::get_if<int64_t>(&o)) {
        if (*i < static_cast<int64_t>(L::min()) || *i > static_cast<int64_t>(L::max())) throw outside(std::to_string(*i));
        return static_cast<Int>(*i);
    }
    if (const auto* d = std::get_if<double>(&o)) {
        const double r = std::nearbyint(*d);
        // L::max() + 1 is a power of two, exact as a double.
        if (!(r >= static_cast<double>(L::min()) && r < -static_cast<double>(L::min()))) throw outside(std::to_string(*d));
        return static_cast<Int>(r);
    }
    if (const auto* s = std::get_if<std::string>(&o)) return ParseInteger<Int>(op, *s);
    return 0;
}

std::mt19937_64& Engine() {
    static std::mt19937_64 engine{std::random_device{}()};
    return engine;
}

}  // namespace

int32_t Util::Int(const Value& o) { return ToInteger<int32_t>("Int", o); }

int64_t Util::Long(const Value& o) { return ToInteger<int64_t>("Long", o); }

double Util::Float(const Value& o) {
    double v = 0;
    if (const auto* b = std::get_if<bool>(&o)) v = *b ? 1 : 0;
    else if (const auto* i = std::get_if<int64_t>(&o)) v = static_cast<double>(*i);
    else if (const auto* d = std::get_if<double>(&o)) v = *d;
    else if (const auto* s = std::get_if<std::string>(&o)) v = ParseNumber("Float", *s);
    // Scaling by 100 would lose the value beyond this size, which has no decimals left anyway.
    if (std::fabs(v) < 1e16) v = std::nearbyint(v * 100) / 100;
    return v;
}

int32_t Util::Random(int32_t min, int32_t max) {
    if (min == max) return min;
    // A reversed range mirrors: from max + 1 up to min.
    const int64_t lo = min < max ? int64_t{min} : int64_t{max} + 1;
    const int64_t hi = min < max ? int64_t{max} - 1 : int64_t{min};
    return static_cast<int32_t>(std::uniform_int_distribution<int64_t>(lo, hi)(Engine()));
}

double Util::Random(double min, double max) {
    // 53 random bits over 2^53 - 1 reach both ends of [0, 1].
    const double t = static_cast<double>(Engine()() >> 11) / 9007199254740991.0;
    return std::lerp(min, max, t);  // exact at both ends
}

}  // namespace rook
