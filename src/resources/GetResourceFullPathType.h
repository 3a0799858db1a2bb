#pragma once
// Where a lookup of a relative content path found its file.

#include <cstdint>

namespace rook {

enum class GetResourceFullPathType : int32_t {
    Invalid = 0,     // found in neither root
    InApp = 1,       // in the read-only in-app root
    InDocument = 2,  // in the writable document root
};

}  // namespace rook
