#include "platform/ui/UBBParser.h"

#include <cctype>
#include <optional>
#include <vector>

namespace rook::ui {
namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

void Escape(std::string& out, std::string_view text, bool inValue) {
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"':
                if (inValue) {
                    out += "&quot;";
                    break;
                }
                [[fallthrough]];
            default: out += c;
        }
    }
}

bool IsColor(std::string_view v) {
    if (v.size() != 7 && v.size() != 9) return false;
    if (v[0] != '#') return false;
    for (char c : v.substr(1))
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

bool IsSize(std::string_view v) {
    if (v.empty() || v.size() > 3) return false;
    for (char c : v)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return v != "0" && v != "00" && v != "000";
}

// Finds "[/name]" (any case) for one tag name, remembering its last answer: a search from a
// later place reuses it while it still lies ahead, so a text full of unclosed "[img]" costs one
// pass, not one pass a tag.
class CloseFinder {
public:
    CloseFinder(std::string_view text, std::string name) : text_(text), wanted_("[/" + std::move(name) + "]") {}

    // The position at or after `from`; npos when there is none.
    std::size_t Find(std::size_t from) {
        if (from >= searchedFrom_ && (found_ == std::string_view::npos || found_ >= from)) return found_;
        searchedFrom_ = from;
        found_ = std::string_view::npos;
        for (std::size_t at = text_.find('[', from); at != std::string_view::npos; at = text_.find('[', at + 1)) {
            if (text_.size() - at < wanted_.size()) break;
            bool same = true;
            for (std::size_t k = 0; k < wanted_.size() && same; ++k)
                same = std::tolower(static_cast<unsigned char>(text_[at + k])) == wanted_[k];
            if (same) {
                found_ = at;
                break;
            }
        }
        return found_;
    }

private:
    std::string_view text_;
    std::string wanted_;
    std::size_t searchedFrom_ = std::string_view::npos;
    std::size_t found_ = std::string_view::npos;
};

// The next place of one character, remembered the same way, so that a run of "[" without "]"
// is not scanned again for each of them.
class NextChar {
public:
    NextChar(std::string_view text, char c) : text_(text), c_(c) {}

    std::size_t Find(std::size_t from) {
        if (from >= searchedFrom_ && (found_ == std::string_view::npos || found_ >= from)) return found_;
        searchedFrom_ = from;
        found_ = text_.find(c_, from);
        return found_;
    }

private:
    std::string_view text_;
    char c_;
    std::size_t searchedFrom_ = std::string_view::npos;
    std::size_t found_ = std::string_view::npos;
};

struct Open {
    std::string name;   // as the markup closes it: "b", "color", "url"...
    std::string close;  // what closes it in the output
};

}  // namespace

std::string UBBParser::Parse(std::string_view text) const {
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    std::vector<Open> open;
    CloseFinder imgEnd(text, "img"), urlEnd(text, "url");
    NextChar nextOpen(text, '['), nextShut(text, ']');
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '[') {
            const std::size_t next = nextOpen.Find(i);
            const std::size_t end = next == std::string_view::npos ? text.size() : next;
            Escape(out, text.substr(i, end - i), false);
            i = end;
            continue;
        }
        const std::size_t shut = nextShut.Find(i + 1);
        const std::size_t reopen = nextOpen.Find(i + 1);
        if (shut == std::string_view::npos || (reopen != std::string_view::npos && reopen < shut)) {
            Escape(out, "[", false);
            ++i;
            continue;
        }
        const std::string_view tag = text.substr(i + 1, shut - i - 1);
        const std::size_t after = shut + 1;
        bool handled = false;
        if (!tag.empty() && tag[0] == '/') {
            const std::string name = Lower(tag.substr(1));
            for (std::size_t k = open.size(); k-- > 0;) {
                if (open[k].name != name) continue;
                while (open.size() > k) {
                    out += open.back().close;
                    open.pop_back();
                }
                handled = true;
                break;
            }
        } else if (static_cast<int>(open.size()) < kMaxDepth) {
            const std::size_t eq = tag.find('=');
            const std::string name = Lower(tag.substr(0, eq));
            const std::optional<std::string_view> value =
                eq == std::string_view::npos ? std::nullopt : std::optional(tag.substr(eq + 1));
            if (!value && (name == "b" || name == "i" || name == "u")) {
                out += "<" + name + ">";
                open.push_back({name, "</" + name + ">"});
                handled = true;
            } else if (name == "color" && value && IsColor(*value)) {
                out += "<font color=\"" + Lower(*value) + "\">";
                open.push_back({name, "</font>"});
                handled = true;
            } else if (name == "size" && value && IsSize(*value)) {
                out += "<font size=\"" + std::string(*value) + "\">";
                open.push_back({name, "</font>"});
                handled = true;
            } else if (name == "url" && value && !value->empty()) {
                out += "<a href=\"";
                Escape(out, *value, true);
                out += "\">";
                open.push_back({name, "</a>"});
                handled = true;
            } else if ((name == "url" || name == "img") && !value) {
                // The address is the content, taken as it stands up to the closing tag.
                const std::size_t end = (name == "img" ? imgEnd : urlEnd).Find(after);
                if (end != std::string_view::npos && end > after) {
                    const std::string_view address = text.substr(after, end - after);
                    if (name == "img") {
                        out += "<img src=\"";
                        Escape(out, address, true);
                        out += "\"/>";
                    } else {
                        out += "<a href=\"";
                        Escape(out, address, true);
                        out += "\">";
                        Escape(out, address, false);
                        out += "</a>";
                    }
                    i = end + name.size() + 3;
                    continue;
                }
            }
        }
        if (!handled) Escape(out, text.substr(i, after - i), false);
        i = after;
    }
    while (!open.empty()) {
        out += open.back().close;
        open.pop_back();
    }
    return out;
}

}  // namespace rook::ui
