// Incoming game-server frames per second: a loopback TCP stream read in 8192-byte reads (the
// socket client's read size) and run through the framing's reassembly and unpacking, against
// a raw read of the same bytes from the same kind of stream. One iteration is one whole stream.
// bench/netframe.sh prints the ratios; the ratio is the cost of the framing over the read.
//
//   Raw/<payload>/<gzip>   reads the stream (plain 0 or gzip 1 frames), touches nothing
//   Plain/<payload>        reassembly + unpacking of plain frames
//   Gzip/<payload>         the same messages in gzip frames (their inflation included)
//
// Each frame carries 4 sub-messages of <payload> bytes. The counter peak_buffer is the largest
// the reassembly buffer grew: it stays near one frame whatever the stream's length.

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <utility>

#include "net/ByteBuffer.h"
#include "net/FrameReader.h"
#include "util/Util/Util.h"

namespace {

using rook::ByteBuffer;
using rook::FrameReader;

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
    FrameReader reader([&delivered](int32_t, std::string name, int32_t, std::string data) {
        benchmark::DoNotOptimize(name.data());
        benchmark::DoNotOptimize(data.data());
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

void Plain(benchmark::State& state) { Framed(state, false); }
void Gzip(benchmark::State& state) { Framed(state, true); }

}  // namespace

BENCHMARK(Raw)->ArgsProduct({{64, 1024, 16384}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(Plain)->Arg(64)->Arg(1024)->Arg(16384)->Unit(benchmark::kMillisecond);
BENCHMARK(Gzip)->Arg(64)->Arg(1024)->Arg(16384)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
