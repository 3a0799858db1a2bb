#pragma once
// Checks, assertions and timing for development, reporting through Log.

#include <array>
#include <functional>
#include <string>

#include "util/SourceLocation.h"
#include "util/Log.h"

namespace rook {

class Debuger {
public:
    static constexpr int RecordSlots = 10;

    static bool Check(bool exists, LogText formatStr = "", const FormatArgs& args = {});
    // When false: logs "Assert Failed! " + the formatted message with its call site and
    // raises AssertError with that text.
    static void Assert(bool result, LogText msg, const FormatArgs& args = {});
    static void Assert(bool result, SourceLocation where = SourceLocation::current());
    static void Assert(int64_t result, SourceLocation where = SourceLocation::current()) { Assert(result != 0, where); }

    // Timings nest up to RecordSlots deep; a deeper Begin or an End with none open raises.
    static void BeginRecordTime(const std::string& key);
    static std::string EndRecordTime(bool printLog);

    static void WatchPerformance(std::string_view outputStr, const std::function<void()>& del);
    static void WatchPerformance(const std::function<void()>& del);

    // The timing stack: the start time (seconds since start-up) and key of each slot, and how
    // many slots are open. Slots above the depth keep what their last timing left there.
    static const std::array<double, RecordSlots>& RecordTime() { return recordTime_; }
    static const std::array<std::string, RecordSlots>& RecordKey() { return recordKey_; }
    static int RecordPos() { return recordPos_; }

private:
    static inline std::array<double, RecordSlots> recordTime_{};
    static inline std::array<std::string, RecordSlots> recordKey_{};
    static inline int recordPos_ = 0;
};

}  // namespace rook
