// `rook serve` frames every request itself before its HTTP library sees it: any bytes, fed in
// any split, end in a verdict within the caps, and the same verdict whatever the split.

#include <cstdlib>
#include <string_view>

#include "cli/serve/HttpRequestFramer.h"
#include "fuzz/FuzzTarget.h"

namespace {

using rook::serve::HttpRequestFramer;

struct Verdict {
    HttpRequestFramer::Step step;
    size_t length;
    int status;
};

// Feeds `bytes` growing by `stride` bytes at a time, as a connection would see them arrive.
Verdict Frame(std::string_view bytes, size_t stride) {
    HttpRequestFramer framer(512, 1024);
    HttpRequestFramer::Step step = HttpRequestFramer::Step::NeedMore;
    for (size_t n = std::min(stride, bytes.size());; n = std::min(n + stride, bytes.size())) {
        step = framer.Feed(bytes.substr(0, n));
        if (step != HttpRequestFramer::Step::NeedMore || n == bytes.size()) break;
    }
    if (step == HttpRequestFramer::Step::Complete && framer.length() > bytes.size()) std::abort();
    if (step == HttpRequestFramer::Step::Refused && framer.status() < 400) std::abort();
    return {step, step == HttpRequestFramer::Step::Complete ? framer.length() : 0,
            step == HttpRequestFramer::Step::Refused ? framer.status() : 0};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto bytes = rook::fuzz::Text(data, size);
    const Verdict whole = Frame(bytes, bytes.size() ? bytes.size() : 1);
    const Verdict trickled = Frame(bytes, 7);
    // A request complete in the whole is complete when trickled, at the same length; a refusal
    // seen in the whole is seen when trickled (perhaps earlier, as the bytes show it).
    if (whole.step == HttpRequestFramer::Step::Complete &&
        (trickled.step != whole.step || trickled.length != whole.length))
        std::abort();
    if (whole.step == HttpRequestFramer::Step::Refused && trickled.step != HttpRequestFramer::Step::Refused) std::abort();
    return 0;
}
