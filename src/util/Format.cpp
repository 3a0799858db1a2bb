#include "util/Format.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace rook {
namespace {

[[noreturn]] void Malformed(std::string_view fmt, const char* why) {
    throw FormatError(std::string("format string \"") + std::string(fmt) + "\" is malformed: " + why);
}

std::string Pad(std::string s, int width) {
    const bool left = width < 0;
    size_t w = static_cast<size_t>(left ? -width : width);
    if (s.size() >= w) return s;
    std::string fill(w - s.size(), ' ');
    return left ? s + fill : fill + s;
}

std::string Group(std::string digits) {
    std::string out;
    int n = 0;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it, ++n) {
        if (n && n % 3 == 0) out.insert(out.begin(), ',');
        out.insert(out.begin(), *it);
    }
    return out;
}

// Fixed-point text with `decimals` digits, rounded half away from zero as .NET does.
std::string Fixed(double v, int decimals) {
    double scale = std::pow(10.0, decimals);
    double r = std::round(std::fabs(v) * scale) / scale;
    if (!std::isfinite(r)) r = std::fabs(v);
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, r);
    std::string s = buf;
    bool zero = s.find_first_not_of("0.") == std::string::npos;
    return (v < 0 && !zero) ? "-" + s : s;
}

int Precision(std::string_view spec, int fallback) {
    if (spec.size() <= 1) return fallback;
    int p = 0;
    for (char c : spec.substr(1)) {
        if (c < '0' || c > '9') throw FormatError("bad numeric format \"" + std::string(spec) + "\"");
        p = p * 10 + (c - '0');
        if (p > 99) throw FormatError("bad numeric format \"" + std::string(spec) + "\"");
    }
    return p;
}

// Custom patterns made of '0', '#', '.', ',' and literal text, e.g. "0.00" or "#,##0.0".
std::string Custom(double v, std::string_view pat) {
    auto dot = pat.find('.');
    std::string_view ip = pat.substr(0, dot);
    std::string_view fp = dot == std::string_view::npos ? std::string_view{} : pat.substr(dot + 1);
    int minInt = 0, minFrac = 0, maxFrac = 0;
    bool grouping = false;
    std::string prefix, suffix;
    bool seenDigit = false;
    for (char c : ip) {
        if (c == '0') { ++minInt; seenDigit = true; }
        else if (c == '#') seenDigit = true;
        else if (c == ',') grouping = true;
        else (seenDigit ? suffix : prefix) += c;
    }
    for (char c : fp) {
        if (c == '0') { ++minFrac; ++maxFrac; }
        else if (c == '#') ++maxFrac;
        else suffix += c;
    }
    std::string s = Fixed(v, maxFrac);
    bool neg = !s.empty() && s[0] == '-';
    if (neg) s.erase(0, 1);
    auto sdot = s.find('.');
    std::string intPart = s.substr(0, sdot);
    std::string frac = sdot == std::string::npos ? "" : s.substr(sdot + 1);
    while (static_cast<int>(frac.size()) > minFrac && !frac.empty() && frac.back() == '0') frac.pop_back();
    intPart.erase(0, std::min(intPart.find_first_not_of('0'), intPart.size()));
    while (static_cast<int>(intPart.size()) < minInt) intPart.insert(intPart.begin(), '0');
    if (grouping) intPart = Group(intPart);
    std::string out = intPart;
    if (!frac.empty()) out += "." + frac;
    if (out.empty()) out = "0";
    return (neg ? "-" : "") + prefix + out + suffix;
}

}  // namespace

std::string RoundTrip(double v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    if (v == 0) return "0";
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    std::string sci(buf, r.ptr);
    auto e = sci.find('e');
    int exp = std::atoi(sci.c_str() + e + 1);
    if (exp >= 15 || exp < -5) {
        // 1.5e+20 -> 1.5E+20, 1e-07 -> 1E-07
        std::string mant = sci.substr(0, e);
        char sign = exp < 0 ? '-' : '+';
        int a = std::abs(exp);
        char eb[16];
        std::snprintf(eb, sizeof eb, "%02d", a);
        return mant + "E" + sign + eb;
    }
    r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    return std::string(buf, r.ptr);
}

std::string FormatInteger(int64_t v, std::string_view spec) {
    if (spec.empty()) return std::to_string(v);
    char k = spec[0];
    switch (k) {
        case 'D': case 'd': {
            int p = Precision(spec, 0);
            unsigned long long mag = v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
            std::string digits = std::to_string(mag);
            while (static_cast<int>(digits.size()) < p) digits.insert(digits.begin(), '0');
            return (v < 0 ? "-" : "") + digits;
        }
        case 'X': case 'x': {
            int p = Precision(spec, 0);
            char buf[32];
            std::snprintf(buf, sizeof buf, k == 'X' ? "%llX" : "%llx", static_cast<unsigned long long>(v));
            std::string s = buf;
            while (static_cast<int>(s.size()) < p) s.insert(s.begin(), '0');
            return s;
        }
        default: return FormatNumber(static_cast<double>(v), spec);
    }
}

std::string FormatNumber(double v, std::string_view spec) {
    if (spec.empty()) return RoundTrip(v);
    char k = spec[0];
    bool standard = spec.size() <= 3 && std::isalpha(static_cast<unsigned char>(k));
    if (standard) {
        switch (k) {
            case 'F': case 'f': return Fixed(v, Precision(spec, 2));
            case 'N': case 'n': {
                std::string s = Fixed(v, Precision(spec, 2));
                bool neg = s[0] == '-';
                if (neg) s.erase(0, 1);
                auto dot = s.find('.');
                std::string out = Group(s.substr(0, dot)) + (dot == std::string::npos ? "" : s.substr(dot));
                return (neg ? "-" : "") + out;
            }
            case 'E': case 'e': {
                char buf[64];
                std::snprintf(buf, sizeof buf, k == 'E' ? "%.*E" : "%.*e", Precision(spec, 6), v);
                // .NET writes three exponent digits: 1.000000E+003.
                std::string s = buf;
                auto e = s.find_first_of("Ee");
                std::string exp = s.substr(e + 2);
                while (exp.size() < 3) exp.insert(exp.begin(), '0');
                return s.substr(0, e + 2) + exp;
            }
            case 'P': case 'p': return Fixed(v * 100, Precision(spec, 2)) + " %";
            case 'G': case 'g': case 'R': case 'r': return RoundTrip(v);
            case 'D': case 'd': case 'X': case 'x':
                if (std::floor(v) == v && std::fabs(v) < 9.2e18) return FormatInteger(static_cast<int64_t>(v), spec);
                throw FormatError("format \"" + std::string(spec) + "\" needs an integer");
            default: break;
        }
    }
    return Custom(v, spec);
}

std::string FormatArg::ToString() const {
    struct V {
        std::string operator()(std::monostate) const { return ""; }
        std::string operator()(bool b) const { return b ? "True" : "False"; }
        std::string operator()(int64_t i) const { return std::to_string(i); }
        std::string operator()(uint64_t u) const { return std::to_string(u); }
        std::string operator()(double d) const { return RoundTrip(d); }
        std::string operator()(const std::string& s) const { return s; }
    };
    return std::visit(V{}, v_);
}

namespace {

std::string Apply(const FormatArg& arg, std::string_view spec) {
    if (spec.empty()) return arg.ToString();
    const auto& v = arg.value();
    if (auto* i = std::get_if<int64_t>(&v)) return FormatInteger(*i, spec);
    if (auto* u = std::get_if<uint64_t>(&v)) {
        if (*u <= static_cast<uint64_t>(INT64_MAX)) return FormatInteger(static_cast<int64_t>(*u), spec);
        return FormatNumber(static_cast<double>(*u), spec);
    }
    if (auto* d = std::get_if<double>(&v)) return FormatNumber(*d, spec);
    return arg.ToString();  // texts and truth values ignore numeric formats
}

}  // namespace

std::string Format(std::string_view fmt, std::span<const FormatArg> args) {
    std::string out;
    out.reserve(fmt.size() + 16 * args.size());
    size_t i = 0;
    while (i < fmt.size()) {
        char c = fmt[i];
        if (c == '}') {
            if (i + 1 < fmt.size() && fmt[i + 1] == '}') { out += '}'; i += 2; continue; }
            Malformed(fmt, "lone '}'");
        }
        if (c != '{') { out += c; ++i; continue; }
        if (i + 1 < fmt.size() && fmt[i + 1] == '{') { out += '{'; i += 2; continue; }
        size_t close = fmt.find('}', i + 1);
        if (close == std::string_view::npos) Malformed(fmt, "'{' without '}'");
        std::string_view item = fmt.substr(i + 1, close - i - 1);
        // index[,alignment][:format]
        size_t p = 0;
        while (p < item.size() && item[p] == ' ') ++p;
        size_t digits = p;
        size_t index = 0;
        while (p < item.size() && item[p] >= '0' && item[p] <= '9') {
            index = index * 10 + static_cast<size_t>(item[p] - '0');
            if (index > 1000000) Malformed(fmt, "index too large");
            ++p;
        }
        if (p == digits) Malformed(fmt, "placeholder without an index");
        while (p < item.size() && item[p] == ' ') ++p;
        int align = 0;
        if (p < item.size() && item[p] == ',') {
            ++p;
            while (p < item.size() && item[p] == ' ') ++p;
            bool neg = p < item.size() && item[p] == '-';
            if (neg) ++p;
            size_t start = p;
            while (p < item.size() && item[p] >= '0' && item[p] <= '9') {
                align = align * 10 + (item[p] - '0');
                if (align > 100000) Malformed(fmt, "alignment too large");
                ++p;
            }
            if (p == start) Malformed(fmt, "alignment without digits");
            if (neg) align = -align;
            while (p < item.size() && item[p] == ' ') ++p;
        }
        std::string_view spec;
        if (p < item.size()) {
            if (item[p] != ':') Malformed(fmt, "unexpected character in placeholder");
            spec = item.substr(p + 1);
            if (spec.find('{') != std::string_view::npos) Malformed(fmt, "'{' inside a placeholder");
        }
        if (index >= args.size())
            throw FormatError("format string \"" + std::string(fmt) + "\" refers to argument " + std::to_string(index) +
                              " but " + std::to_string(args.size()) + " were given");
        out += Pad(Apply(args[index], spec), align);
        i = close + 1;
    }
    return out;
}

}  // namespace rook
