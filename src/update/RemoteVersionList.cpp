#include "update/RemoteVersionList.h"

#include "util/Gunzip.h"
#include "util/Utf8.h"
#include "util/Util/UtilError.h"

namespace rook {

std::string InflateRemoteVersionList(std::string_view body) {
    try {
        return Utf8::Sanitize(Gunzip(body, kVersionListLimit));
    } catch (const GzipLimitError&) {
        throw RemoteVersionListError("the version list inflates to more than " + std::to_string(kVersionListLimit) +
                                     " bytes");
    } catch (const GzipError& e) {
        throw RemoteVersionListError(std::string("the version list is not gzip: ") + e.what());
    }
}

std::string NoValidEntry(std::string_view text) {
    return "the version list holds no valid entry (" + std::to_string(text.size()) + " bytes)";
}

}  // namespace rook
