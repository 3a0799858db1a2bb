// Time stamps since 1970-01-01 UTC from the system clock.

#include <chrono>

#include "util/Util/Util.h"

namespace rook {
namespace {

int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

int64_t Util::GetTime() { return NowMs(); }
int64_t Util::GetNowMS() { return NowMs(); }
int64_t Util::GetTimestamp() { return TimestampOf(NowMs()); }

int64_t Util::TimestampOf(int64_t unixMs) {
    // Floor division, so moments before 1970 round the same way.
    int64_t s = unixMs / 1000;
    int64_t rest = unixMs % 1000;
    if (rest < 0) {
        rest += 1000;
        --s;
    }
    if (rest > 500 || (rest == 500 && s % 2 != 0)) ++s;
    return s;
}

}  // namespace rook
