// Stream copies: native streams, and the byte buffers that are the scripts' streams.

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>

#include "net/ByteBuffer.h"
#include "util/Util/Util.h"

namespace rook {
namespace {

constexpr int32_t kBlock = 4096;

}  // namespace

void Util::CopyTo(std::istream& src, std::ostream& dest) {
    char buf[kBlock];
    while (src) {
        src.read(buf, sizeof buf);
        const std::streamsize n = src.gcount();
        if (n > 0 && !dest.write(buf, n)) throw FileError("CopyTo: cannot write to the destination stream");
    }
    if (src.bad()) throw FileError("CopyTo: cannot read the source stream");
}

void Util::CopyTo(ByteBuffer& src, ByteBuffer& dest) {
    // ReadBytes(n) answers what remains, so an empty block is the end. Copying a buffer into
    // itself ends too: each block is written past the bytes it was read from.
    for (;;) {
        const std::string block = src.ReadBytes(kBlock);
        if (block.empty()) return;
        dest.WriteRawBytes(block);
    }
}

}  // namespace rook
