// Touch timelines (`rook run --touches`): anything gives a timeline or the parser's own error,
// and a timeline it gives keeps its promises (times in order, fingers in range).

#include <cstdlib>

#include "fuzz/FuzzTarget.h"
#include "platform/gesture/TouchTimeline.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto text = rook::fuzz::Text(data, size);
    try {
        const auto timeline = rook::gesture::TouchTimeline::Parse(text, "fuzz");
        double last = 0;
        for (const auto& t : timeline.entries()) {
            if (t.time < last || t.fingerId < 0 || t.fingerId > rook::gesture::TouchTimeline::kMaxFinger) std::abort();
            last = t.time;
        }
    } catch (const rook::gesture::TouchTimelineError&) {
    }
    return 0;
}
