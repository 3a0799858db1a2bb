#include <gtest/gtest.h>

#include "util/Util/Util.h"

namespace rook {
namespace {

TEST(UtilTime, TimestampRoundsHalvesToEven) {
    const std::pair<int64_t, int64_t> cases[] = {
        {0, 0},         {499, 0},       {500, 0},       {501, 1},          {1499, 1},
        {1500, 2},      {2500, 2},      {3500, 4},      {-500, 0},         {-501, -1},
        {-1500, -2},    {-2500, -2},    {-1499, -1},    {1700000000500, 1700000000},
        {1700000001500, 1700000002},
    };
    for (const auto& [ms, s] : cases) EXPECT_EQ(Util::TimestampOf(ms), s) << ms << " ms";
}

TEST(UtilTime, ClockReadingsAgree) {
    const int64_t before = Util::GetTime();
    const int64_t stamp = Util::GetTimestamp();
    const int64_t now = Util::GetNowMS();
    EXPECT_GT(before, 1600000000000);  // a real clock, in milliseconds
    EXPECT_LE(before, now);
    EXPECT_LE(Util::TimestampOf(before), stamp);
    EXPECT_LE(stamp, Util::TimestampOf(now));
}

}  // namespace
}  // namespace rook
