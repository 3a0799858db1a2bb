// Incoming game-server frames per second: a loopback TCP stream read in 8192-byte reads (the
// socket client's read size) and run through the framing's reassembly and unpacking, against
// a raw read of the same bytes from the same kind of stream. One iteration is one whole stream.
// bench/netframe.sh prints the ratios; the ratio is the cost of the framing over the read.
//
//   Raw/<payload>/<gzip>   reads the stream (plain 0 or gzip 1 frames), touches nothing
//   Plain/<payload>        reassembly + unpacking of plain frames
//   Gzip/<payload>         the same messages in gzip frames (their inflation included)
//   Large/<gzip>           two frames of the largest length allowed (16 MiB), one message each
//   Unsocketed/<payload>   Plain's stream cut into reads from memory: the framing's own cost
//
// Each frame of Plain and Gzip carries 4 sub-messages of <payload> bytes. The counter
// peak_buffer is the largest the reassembly buffer grew: it stays near one frame whatever the
// stream's length. Large counts heap bytes with the counting allocator below: peak_heap is the
// most that the reading held at once (its buffers and the messages handed over, which the sink
// keeps until the read's end, as the socket's hand-over does), beyond what it held before;
// zlib's own state is not counted.

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <malloc.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <new>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "net/ByteBuffer.h"
#include "net/FrameReader.h"
#include "util/Util/Util.h"

// Counts live heap bytes while `counting` is set, by the sizes malloc gives (usable sizes);
// otherwise it is malloc and free with one flag read, so the speed runs pay next to nothing.
// Blocks made before counting began and let go while it runs would count against it; the
// large-frame runs let none go.
namespace heap {

std::atomic<bool> counting{false};
std::atomic<int64_t> live{0};
std::atomic<int64_t> peak{0};

void* Allocate(std::size_t n) {
    void* p = std::malloc(n == 0 ? 1 : n);
    if (!p) throw std::bad_alloc();
    if (counting.load(std::memory_order_relaxed)) {
        const auto size = static_cast<int64_t>(malloc_usable_size(p));
        const int64_t now = live.fetch_add(size, std::memory_order_relaxed) + size;
        int64_t top = peak.load(std::memory_order_relaxed);
        while (now > top && !peak.compare_exchange_weak(top, now, std::memory_order_relaxed)) {
        }
    }
    return p;
}

void Free(void* p) noexcept {
    if (p && counting.load(std::memory_order_relaxed)) {
        live.fetch_sub(static_cast<int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
    }
    std::free(p);
}

// Counts from zero from now on.
void Begin() {
    live.store(0);
    peak.store(0);
    counting.store(true);
}

void End() { counting.store(false); }

}  // namespace heap

void* operator new(std::size_t n) { return heap::Allocate(n); }
void* operator new[](std::size_t n) { return heap::Allocate(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return heap::Allocate(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p) noexcept { heap::Free(p); }
void operator delete[](void* p) noexcept { heap::Free(p); }
void operator delete(void* p, std::size_t) noexcept { heap::Free(p); }
void operator delete[](void* p, std::size_t) noexcept { heap::Free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { heap::Free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { heap::Free(p); }

namespace {

using rook::ByteBuffer;
using rook::FrameReader;
using rook::Message;

constexpr int kStreamBytes = 32 * 1024 * 1024;
constexpr int kSubMessages = 4;
constexpr size_t kReadSize = 8192;

std::string Be32(int32_t v) {
    auto u = static_cast<uint32_t>(v);
    return {static_cast<char>(u >> 24), static_cast<char>(u >> 16), static_cast<char>(u >> 8), static_cast<char>(u)};
}

std::string Frame(int32_t packetId, size_t payload, bool gzip) {
    std::string body = Be32(packetId);
    uint32_t seed = static_cast<uint32_t>(packetId) * 2654435761u;
    for (int i = 0; i < kSubMessages; ++i) {
        // Half noise, half small field values: about 2:1 under gzip, as encoded game data is.
        std::string data(payload, '\0');
        for (size_t k = 0; k < payload; ++k) {
            seed = seed * 1664525u + 1013904223u;
            data[k] = static_cast<char>(k % 2 ? seed >> 24 : (seed >> 28) & 3);
        }
        std::string name = "Msg" + std::to_string(i);
        body += Be32(static_cast<int32_t>(6 + name.size() + data.size())) + Be32(packetId * 10 + i) +
                std::string{'\0', static_cast<char>(name.size())} + name + data;
    }
    if (gzip) body = rook::Util::Zip(body);
    return Be32(static_cast<int32_t>(1 + body.size())) + static_cast<char>(gzip ? 1 : 0) + body;
}

struct Stream {
    std::string bytes;
    int64_t messages = 0;
};

const Stream& MakeStream(size_t payload, bool gzip) {
    static std::map<std::pair<size_t, bool>, Stream> cache;
    Stream& s = cache[{payload, gzip}];
    if (s.bytes.empty()) {
        for (int32_t id = 1; s.bytes.size() < kStreamBytes; ++id) {
            s.bytes += Frame(id, payload, gzip);
            s.messages += kSubMessages;
        }
    }
    return s;
}

// A connected loopback pair: the server end writes `bytes` from its own thread and closes.
class Loopback {
public:
    explicit Loopback(const std::string& bytes) {
        int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listener, 1);
        socklen_t n = sizeof a;
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &n);
        client_ = ::socket(AF_INET, SOCK_STREAM, 0);
        if (::connect(client_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) std::abort();
        int server = ::accept(listener, nullptr, nullptr);
        ::close(listener);
        writer_ = std::thread([server, &bytes] {
            for (size_t at = 0; at < bytes.size();) {
                ssize_t sent = ::send(server, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
                if (sent <= 0) break;
                at += static_cast<size_t>(sent);
            }
            ::close(server);
        });
    }
    ~Loopback() {
        writer_.join();
        ::close(client_);
    }
    // One read of at most `n` bytes; 0 at the end of the stream.
    size_t Read(char* into, size_t n) {
        ssize_t got = ::recv(client_, into, n, 0);
        return got > 0 ? static_cast<size_t>(got) : 0;
    }

private:
    int client_ = -1;
    std::thread writer_;
};

void Raw(benchmark::State& state) {
    const Stream& s = MakeStream(static_cast<size_t>(state.range(0)), state.range(1) != 0);
    char buffer[kReadSize];
    for (auto _ : state) {
        Loopback stream(s.bytes);
        size_t total = 0;
        while (size_t n = stream.Read(buffer, sizeof buffer)) total += n;
        benchmark::DoNotOptimize(total);
        if (total != s.bytes.size()) state.SkipWithError("short stream");
    }
    state.SetItemsProcessed(state.iterations() * s.messages);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(s.bytes.size()));
}

void Framed(benchmark::State& state, bool gzip) {
    const Stream& s = MakeStream(static_cast<size_t>(state.range(0)), gzip);
    char buffer[kReadSize];
    int64_t delivered = 0;
    int64_t peak = 0;
    FrameReader reader([&delivered](Message&& m) {
        benchmark::DoNotOptimize(m.MsgName.data());
        benchmark::DoNotOptimize(m.Data.data());
        ++delivered;
    });
    for (auto _ : state) {
        Loopback stream(s.bytes);
        ByteBuffer receive;
        ByteBuffer ms;
        delivered = 0;
        while (size_t n = stream.Read(buffer, sizeof buffer)) {
            reader.OnReceive(receive, ms, std::string_view(buffer, n));
            peak = std::max(peak, receive.Length());
        }
        if (delivered != s.messages) state.SkipWithError("messages lost");
    }
    state.SetItemsProcessed(state.iterations() * s.messages);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(s.bytes.size()));
    state.counters["peak_buffer"] = static_cast<double>(peak);
    state.counters["frame_bytes"] = static_cast<double>(Frame(1, static_cast<size_t>(state.range(0)), gzip).size());
}

// The framing's own cost: the same plain stream cut into reads from memory, no socket.
void Unsocketed(benchmark::State& state) {
    const Stream& s = MakeStream(static_cast<size_t>(state.range(0)), false);
    int64_t delivered = 0;
    FrameReader reader([&delivered](Message&& m) {
        benchmark::DoNotOptimize(m.MsgName.data());
        benchmark::DoNotOptimize(m.Data.data());
        ++delivered;
    });
    for (auto _ : state) {
        ByteBuffer receive;
        ByteBuffer ms;
        delivered = 0;
        const std::string_view all(s.bytes);
        for (size_t at = 0; at < all.size(); at += kReadSize) reader.OnReceive(receive, ms, all.substr(at, kReadSize));
        if (delivered != s.messages) state.SkipWithError("messages lost");
    }
    state.SetItemsProcessed(state.iterations() * s.messages);
}

void Plain(benchmark::State& state) { Framed(state, false); }
void Gzip(benchmark::State& state) { Framed(state, true); }

// A frame of exactly the largest length allowed, its one message filling it.
std::string LargeFrame(int32_t packetId, bool gzip) {
    const std::string name = "Snapshot";
    const size_t header = 1 + 4 + 4 + 4 + 2 + name.size();  // flag, packet id, sub-message head
    std::string data(static_cast<size_t>(FrameReader::kDefaultMaxFrameLength) - header, '\0');
    uint32_t seed = static_cast<uint32_t>(packetId);
    for (size_t k = 0; k < data.size(); ++k) {
        seed = seed * 1664525u + 1013904223u;
        data[k] = static_cast<char>(k % 2 ? seed >> 24 : (seed >> 28) & 3);
    }
    std::string body = Be32(packetId) + Be32(static_cast<int32_t>(6 + name.size() + data.size())) + Be32(1) +
                       std::string{'\0', static_cast<char>(name.size())} + name + data;
    if (gzip) body = rook::Util::Zip(body);
    return Be32(static_cast<int32_t>(1 + body.size())) + static_cast<char>(gzip ? 1 : 0) + body;
}

void Large(benchmark::State& state) {
    const bool gzip = state.range(0) != 0;
    static std::map<bool, Stream> streams;
    Stream& s = streams[gzip];
    if (s.bytes.empty()) {
        s.bytes = LargeFrame(1, gzip) + LargeFrame(2, gzip);
        s.messages = 2;
    }
    char buffer[kReadSize];
    int64_t delivered = 0;
    int64_t peak = 0;
    for (auto _ : state) {
        Loopback stream(s.bytes);
        heap::Begin();
        {
            // A read's messages stay until the read is done, as they do in the socket's batch.
            std::vector<Message> held;
            FrameReader reader([&held](Message&& m) { held.push_back(std::move(m)); });
            ByteBuffer receive;
            ByteBuffer ms;
            delivered = 0;
            while (size_t n = stream.Read(buffer, sizeof buffer)) {
                reader.OnReceive(receive, ms, std::string_view(buffer, n));
                for (const Message& m : held) benchmark::DoNotOptimize(m.Data.data());
                delivered += static_cast<int64_t>(held.size());
                held.clear();
            }
        }
        heap::End();
        peak = std::max(peak, heap::peak.load());
        if (delivered != s.messages) state.SkipWithError("messages lost");
    }
    state.SetItemsProcessed(state.iterations() * s.messages);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(s.bytes.size()));
    // The frame as it stands in the stream, its length field included.
    const double frame = 4.0 + FrameReader::kDefaultMaxFrameLength;
    state.counters["frame_bytes"] = frame;
    state.counters["peak_heap"] = static_cast<double>(peak);
    state.counters["peak_ratio"] = static_cast<double>(peak) / frame;
}

}  // namespace

BENCHMARK(Raw)->ArgsProduct({{64, 1024, 16384}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(Plain)->Arg(64)->Arg(1024)->Arg(16384)->Unit(benchmark::kMillisecond);
BENCHMARK(Gzip)->Arg(64)->Arg(1024)->Arg(16384)->Unit(benchmark::kMillisecond);
BENCHMARK(Large)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Unsocketed)->Arg(64)->Arg(1024)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
