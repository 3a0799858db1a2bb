// The game server's byte stream: any bytes, cut anywhere, give messages or a FrameError (or
// ByteBufferError), never a crash or an unbounded buffer.

#include "fuzz/FuzzTarget.h"
#include "net/ByteBuffer.h"
#include "net/FrameReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto bytes = rook::fuzz::Text(data, size);
    // A small frame limit, so that inflation limits are reached too.
    rook::FrameReader reader([](rook::Message&&) {}, 64 * 1024);
    rook::ByteBuffer receive, ms;
    // The first byte says where the stream is cut in two, as two receives would.
    const size_t cut = size == 0 ? 0 : static_cast<size_t>(data[0]) % (size + 1);
    try {
        reader.OnReceive(receive, ms, bytes.substr(0, cut));
        reader.OnReceive(receive, ms, bytes.substr(cut));
    } catch (const rook::FrameError&) {
    } catch (const rook::ByteBufferError&) {
    }
    return 0;
}
