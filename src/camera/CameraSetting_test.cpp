// CameraSetting's stored JSON form: defaults for what is left out, every field read back as
// written, and bad files refused with a message naming the field; and its face for scripts.

#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "camera/CameraSetting.h"
#include "camera/CameraSettingJson.h"
#include "lua/bind/LuaEnv.h"

namespace rook {
namespace {

TEST(CameraSettingJson, AnEmptyObjectGivesTheDefaults) {
    std::string error;
    const auto s = ParseCameraSetting("{}", error);
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->TweenTime, 0.5f);
    EXPECT_EQ(s->TouchTweenTime, 0.5f);
    EXPECT_EQ(s->MoveSpeed, 2.0f);
    EXPECT_EQ(s->Threshold, 10.0f);
    EXPECT_EQ(s->ZoomFactor, 100.0f);
    EXPECT_EQ(s->ZoomSpeed, 2.0f);
    EXPECT_EQ(s->MaxZoomSize, 10.0f);
    EXPECT_EQ(s->MinZoomSize, 3.0f);
    EXPECT_EQ(s->FocusHeight, 1.0f);
    EXPECT_EQ(s->MaxRotation, engine::Vector3(0.0f));
    EXPECT_EQ(s->ZoomPositionCurve.length(), 0);
    EXPECT_EQ(s->TweenCurve.Evaluate(0.3f), 1.0f) << "a curve without keys reads 1";
}

TEST(CameraSettingJson, EveryFieldReadsBackAsWritten) {
    CameraSetting s;
    s.TweenTime = 0.25f;
    s.TouchTweenTime = 0.75f;
    s.MoveSpeed = 3.5f;
    s.Threshold = 12.0f;
    s.TweenCurve = engine::AnimationCurve{{0.0f, 0.0f, 0.0f, 2.0f}, {1.0f, 1.0f, 0.5f, 0.0f}};
    s.ZoomFactor = 80.0f;
    s.ZoomSpeed = 1.5f;
    s.MaxRotation = {40, 10, 0};
    s.MinRotation = {20, -10, 0};
    s.ZoomRotationCurve = engine::AnimationCurve{{0.0f, 0.2f}, {0.5f, 0.9f}};
    s.MaxPosition = {0, 30, -20};
    s.MinPosition = {0, 5, -4};
    s.ZoomPositionCurve = engine::AnimationCurve{{0.0f, 1.0f, -1.0f, -1.0f}};
    s.MaxZoomSize = 12.0f;
    s.MinZoomSize = 2.0f;
    s.FocusHeight = 1.25f;
    std::string error;
    const auto back = ParseCameraSetting(WriteCameraSetting(s).dump(), error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(WriteCameraSetting(*back), WriteCameraSetting(s));
    EXPECT_EQ(back->TweenCurve.keys(), s.TweenCurve.keys());
    EXPECT_EQ(back->MinPosition, s.MinPosition);
    EXPECT_EQ(back->FocusHeight, 1.25f);
}

TEST(CameraSettingJson, CurveKeysTakeTwoOrFourNumbersInAnyOrder) {
    std::string error;
    const auto s = ParseCameraSetting(R"({"TweenCurve": [[1, 10], [0, 0, 0, 0]]})", error);
    ASSERT_TRUE(s) << error;
    ASSERT_EQ(s->TweenCurve.length(), 2);
    EXPECT_EQ(s->TweenCurve.keys()[0].time, 0.0f);
    EXPECT_EQ(s->TweenCurve.Evaluate(1.0f), 10.0f);
    EXPECT_EQ(s->TweenCurve.Evaluate(0.0f), 0.0f);
}

struct BadCase {
    const char* name;
    const char* json;
    const char* message;  // a part of the error
};

class CameraSettingJsonRefuses : public ::testing::TestWithParam<BadCase> {};

TEST_P(CameraSettingJsonRefuses, NamingWhatIsWrong) {
    std::string error;
    EXPECT_FALSE(ParseCameraSetting(GetParam().json, error));
    EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Files, CameraSettingJsonRefuses,
    ::testing::Values(BadCase{"NotJson", "{", "not valid JSON"}, BadCase{"NotAnObject", "[1]", "not a JSON object"},
                      BadCase{"UnknownField", R"({"TweenTme": 1})", "unknown field \"TweenTme\""},
                      BadCase{"NumberAsText", R"({"MoveSpeed": "2"})", "MoveSpeed is not a finite number"},
                      BadCase{"NumberTooLargeForAFloat", R"({"ZoomFactor": 1e300})", "ZoomFactor is out of range"},
                      BadCase{"ShortVector", R"({"MaxRotation": [1, 2]})", "MaxRotation is not [x, y, z]"},
                      BadCase{"CurveNotAnArray", R"({"TweenCurve": 1})", "TweenCurve is not an array of keys"},
                      BadCase{"KeyOfThreeNumbers", R"({"TweenCurve": [[0, 1, 2]]})", "TweenCurve key 0 is not"},
                      BadCase{"KeyWithText", R"({"ZoomPositionCurve": [[0, 1], [1, "x"]]})",
                              "ZoomPositionCurve key 1 is not a finite number"},
                      BadCase{"RepeatedKeyTime", R"({"TweenCurve": [[0, 1], [0, 2]]})", "repeats the time"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CameraSettingFace, ScriptsReadAndWriteFieldsAndCurveKeys) {
    lua::LuaEnv env;
    const auto r = env.DoString(R"(
        local s = CameraSetting()
        local before = s.MaxZoomSize
        s.MaxZoomSize = 20
        s.MaxPosition = Vector3(1, 2, 3)
        s.TweenCurve = {{0, 0, 0, 0}, {1, 5}}
        local keys = s.TweenCurve
        return before, s.MaxZoomSize, s.MaxPosition.y, #keys, keys[2][1], keys[2][2], keys[2][3])");
    ASSERT_EQ(r.size(), 7u);
    EXPECT_EQ(r[0].As<float>(), 10.0f);
    EXPECT_EQ(r[1].As<float>(), 20.0f);
    EXPECT_EQ(r[2].As<float>(), 2.0f);
    EXPECT_EQ(r[3].As<int>(), 2);
    EXPECT_EQ(r[4].As<float>(), 1.0f);
    EXPECT_EQ(r[5].As<float>(), 5.0f);
    EXPECT_EQ(r[6].As<float>(), 0.0f);
}

}  // namespace
}  // namespace rook
