#pragma once
// Raised by every operation on an engine object that has been destroyed. The object stays in
// memory while a handle refers to it, so the error can still name it.

#include <stdexcept>
#include <string>

namespace rook::engine {

class MissingReferenceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace rook::engine
