// Version lists come from the content host: parsing any text keeps only entries whose names
// stay inside the content root, with one entry per name.

#include <cstdlib>
#include <set>
#include <string>

#include "fuzz/FuzzTarget.h"
#include "update/FileVersionList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto text = rook::fuzz::Text(data, size);
    const auto list = rook::FileVersionList::parse("http://host/1.0.1", text);
    std::set<std::string> names;
    for (const auto& entry : list) {
        if (!rook::FileVersionList::NameProblem(entry.Name).empty()) std::abort();
        if (!names.insert(entry.Name).second) std::abort();
        if (entry.MD5.size() != 32 || entry.Size < 0) std::abort();
    }
    return 0;
}
