#pragma once
// Errors raised by the toolbox. Callers that care about the kind catch the subclass; scripts
// see the message.

#include <stdexcept>

namespace rook {

class UtilError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Input that is not a gzip stream, or a stream that is cut short or damaged.
class GzipError : public UtilError {
public:
    using UtilError::UtilError;
};

// A gzip stream that inflates to more than its caller allows (a decompression bomb, or a file
// far larger than its kind can be).
class GzipLimitError : public GzipError {
public:
    using GzipError::GzipError;
};

// A file or folder that cannot be read, written or found; the message names it.
class FileError : public UtilError {
public:
    using UtilError::UtilError;
};

}  // namespace rook
