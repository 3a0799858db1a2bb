#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "util/Util/Util.h"

namespace rook {
namespace {

using V = Util::Value;

TEST(UtilNumbers, IntAndLongConvertScriptValues) {
    const std::pair<V, int32_t> cases[] = {
        {V{}, 0},          {V{true}, 1},       {V{int64_t{-7}}, -7}, {V{2.5}, 2},        {V{3.5}, 4},
        {V{-2.5}, -2},     {V{2.4999}, 2},     {V{std::string(" 42 ")}, 42}, {V{std::string("+5")}, 5},
        {V{std::string("-2147483648")}, INT32_MIN}, {V{2147483647.4}, INT32_MAX},
    };
    for (const auto& [v, n] : cases) {
        EXPECT_EQ(Util::Int(v), n) << v.index();
        EXPECT_EQ(Util::Long(v), n) << v.index();
    }
    EXPECT_EQ(Util::Long(V{std::string("9007199254740993")}), 9007199254740993);
    EXPECT_EQ(Util::Long(V{-9223372036854775808.0}), INT64_MIN);
}

TEST(UtilNumbers, IntRaisesOnWhatItCannotConvert) {
    const V bad[] = {
        V{std::string("3.5")}, V{std::string("abc")}, V{std::string("")}, V{std::string("12x")},
        V{int64_t{1} << 31},   V{2147483647.5},       V{-2147483648.6},   V{std::nan("")},
        V{std::string("2147483648")},
    };
    for (const auto& v : bad) EXPECT_THROW(Util::Int(v), UtilError) << v.index();
    EXPECT_THROW(Util::Long(V{9223372036854775808.0}), UtilError);
    EXPECT_THROW(Util::Long(V{std::string("9223372036854775808")}), UtilError);
}

TEST(UtilNumbers, FloatRoundsToTwoDecimalsHalvesToEven) {
    const std::pair<V, double> cases[] = {
        {V{1.234}, 1.23},  {V{1.235}, 1.24},  // 1.235 * 100 is 123.50000000000001
        {V{0.125}, 0.12},  {V{0.375}, 0.38},  {V{-0.125}, -0.12},
        {V{int64_t{3}}, 3}, {V{std::string("1.005")}, 1.0}, {V{std::string(" 7.777 ")}, 7.78},
        {V{}, 0},          {V{true}, 1},      {V{1e20}, 1e20},
    };
    for (const auto& [v, d] : cases) EXPECT_DOUBLE_EQ(Util::Float(v), d) << v.index();
    EXPECT_THROW(Util::Float(V{std::string("seven")}), UtilError);
}

TEST(UtilNumbers, IntegerRandomExcludesMax) {
    std::set<int32_t> seen;
    for (int i = 0; i < 2000; ++i) {
        const int32_t r = Util::Random(-1, 2);
        ASSERT_TRUE(r >= -1 && r <= 1) << r;
        seen.insert(r);
    }
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(Util::Random(5, 5), 5);
    for (int i = 0; i < 100; ++i) {
        const int32_t r = Util::Random(3, 1);  // reversed: 2 or 3
        ASSERT_TRUE(r == 2 || r == 3) << r;
    }
    const int32_t wide = Util::Random(INT32_MIN, INT32_MAX);
    EXPECT_LT(wide, INT32_MAX);
}

TEST(UtilNumbers, RealRandomStaysInsideBothEnds) {
    for (int i = 0; i < 1000; ++i) {
        const double r = Util::Random(-0.5, 0.5);
        ASSERT_TRUE(r >= -0.5 && r <= 0.5) << r;
    }
    EXPECT_EQ(Util::Random(2.0, 2.0), 2.0);
}

}  // namespace
}  // namespace rook
