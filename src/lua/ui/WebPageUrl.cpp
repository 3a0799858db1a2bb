#include "lua/ui/WebPageUrl.h"

#include <cctype>
#include <vector>

#include "resources/PathGuard.h"

namespace rook {
namespace {

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool IsHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// Everything a URL may carry as it is; the rest is percent-encoded. An existing "%XX" stays.
std::string Encode(std::string_view text) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const bool escape = c == '%' && i + 2 < text.size() && IsHex(text[i + 1]) && IsHex(text[i + 2]);
        const bool plain = std::isalnum(c) || std::string_view("-._~:/?#[]@!$&'()*+,;=").find(static_cast<char>(c)) !=
                                                   std::string_view::npos;
        if (plain || escape) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

// RFC 3986's removal of "." and ".." segments from an absolute path.
std::string RemoveDotSegments(std::string_view path) {
    std::vector<std::string_view> kept;
    size_t start = 1;  // past the leading "/"
    bool trailing = false;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view segment = path.substr(start, end - start);
        trailing = false;
        if (segment == ".") {
            trailing = true;
        } else if (segment == "..") {
            if (!kept.empty()) kept.pop_back();
            trailing = true;
        } else {
            kept.push_back(segment);
        }
        start = end + 1;
    }
    std::string out;
    for (auto s : kept) {
        out.push_back('/');
        out.append(s);
    }
    if (trailing || out.empty()) out.push_back('/');
    return out;
}

}  // namespace

std::optional<std::string> AbsoluteUrl(std::string_view url) {
    while (!url.empty() && std::isspace(static_cast<unsigned char>(url.front()))) url.remove_prefix(1);
    while (!url.empty() && std::isspace(static_cast<unsigned char>(url.back()))) url.remove_suffix(1);
    const size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    std::string scheme;
    for (size_t i = 0; i < colon; ++i) {
        const unsigned char c = static_cast<unsigned char>(url[i]);
        if (!(std::isalpha(c) || (i > 0 && (std::isdigit(c) || c == '+' || c == '-' || c == '.')))) return std::nullopt;
        scheme.push_back(Lower(static_cast<char>(c)));
    }
    std::string_view rest = url.substr(colon + 1);
    if (rest.substr(0, 2) != "//") {
        // An opaque URL (mailto:, javascript:): nothing to normalise but its bytes.
        if (rest.empty()) return std::nullopt;
        return scheme + ":" + Encode(rest);
    }
    rest.remove_prefix(2);
    const size_t authorityEnd = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, authorityEnd);
    std::string_view tail = authorityEnd == std::string_view::npos ? std::string_view{} : rest.substr(authorityEnd);

    std::string userInfo;
    if (size_t at = authority.rfind('@'); at != std::string_view::npos) {
        userInfo = Encode(authority.substr(0, at)) + "@";
        authority.remove_prefix(at + 1);
    }
    std::string_view host = authority;
    std::string_view port;
    const size_t portColon = authority.rfind(':');
    if (portColon != std::string_view::npos && authority.find(']', portColon) == std::string_view::npos) {
        host = authority.substr(0, portColon);
        port = authority.substr(portColon + 1);
    }
    const bool web = scheme == "http" || scheme == "https";
    if (host.empty() && scheme != "file") return std::nullopt;
    std::string lowHost;
    for (char c : host) {
        const unsigned char u = static_cast<unsigned char>(c);
        // A host is one name: no spaces, controls or the characters that delimit a URL.
        if (u <= ' ' || u == 0x7f || std::string_view("<>\"\\^`{|}%").find(c) != std::string_view::npos) {
            return std::nullopt;
        }
        lowHost.push_back(Lower(c));
    }
    for (char c : port) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    }
    if (port.size() > 5 || (!port.empty() && std::stoi(std::string(port)) > 65535)) return std::nullopt;
    const bool defaultPort = (scheme == "http" && port == "80") || (scheme == "https" && port == "443");

    std::string path;
    std::string suffix;
    const size_t query = tail.find_first_of("?#");
    std::string_view rawPath = tail.substr(0, query);
    if (query != std::string_view::npos) suffix = Encode(tail.substr(query));
    if (rawPath.empty()) {
        path = web || scheme == "file" ? "/" : "";
    } else {
        path = RemoveDotSegments(Encode(rawPath));
    }
    std::string out = scheme + "://" + userInfo + lowHost;
    if (!port.empty() && !defaultPort) out += ":" + std::string(port);
    return out + path + suffix;
}

std::string PackagedPageProblem(std::string_view name) {
    if (name.empty()) return "no page named";
    if (std::string problem = PathGuard::Problem(name); !problem.empty()) return problem;
    if (name.find(':') != std::string_view::npos) return "a packaged page is a relative path, not a URL";
    if (name.size() <= 5 || name.substr(name.size() - 5) != ".html") return "a packaged page ends in \".html\"";
    return {};
}

std::string FileUrlPath(std::string_view path) {
    std::string out;
    for (char c : path) {
        switch (c) {
            case ' ': out += "%20"; break;
            case '%': out += "%25"; break;
            case '#': out += "%23"; break;
            case '?': out += "%3F"; break;
            default: out.push_back(c);
        }
    }
    return out;
}

}  // namespace rook
