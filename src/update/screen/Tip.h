#pragma once
// One object of the loading-tips text: a tip id and its text per language column. The tips
// table keeps each object whole (any column, "jp" and "ar" too); this record names the
// columns every tip is written in.

#include <map>
#include <string>

namespace rook {

struct Tip {
    std::string id;
    std::string cn;
    std::string en;
    std::string tw;
    std::string fr;
    std::string gr;
    std::string ru;
    std::string pt;

    // Missing columns read as "".
    static Tip From(const std::map<std::string, std::string>& columns);
};

inline Tip Tip::From(const std::map<std::string, std::string>& columns) {
    auto get = [&](const char* column) {
        auto it = columns.find(column);
        return it == columns.end() ? std::string() : it->second;
    };
    return Tip{get("id"), get("cn"), get("en"), get("tw"), get("fr"), get("gr"), get("ru"), get("pt")};
}

}  // namespace rook
