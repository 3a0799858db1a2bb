// `rook doc lua` as a scripter runs it.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "testing/RookProcess.h"

namespace rook::cli {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testing::Rook;

TEST(DocCommand, PrintsClassesWithKindsAndTheModules) {
    const auto r = Rook("doc lua");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_THAT(r.output, HasSubstr("class Version\n"));
    EXPECT_THAT(r.output, HasSubstr("class field            DocumentPath\n"));
    EXPECT_THAT(r.output, HasSubstr("enum UpdateType\n"));
    EXPECT_THAT(r.output, HasSubstr("class GameObject : Object\n"));
    EXPECT_THAT(r.output, HasSubstr("module CJson\n"));
    EXPECT_THAT(r.output, HasSubstr("module pb\n"));
    EXPECT_THAT(r.output, Not(HasSubstr("class Event\n")));  // the binding's own
}

TEST(DocCommand, OneClassAsAReferenceTable) {
    const auto r = Rook("doc lua --markdown --class Version");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_THAT(r.output, HasSubstr("## `Version`\n"));
    EXPECT_THAT(r.output, HasSubstr("| `Version` | constructor | |\n"));
    EXPECT_THAT(r.output, Not(HasSubstr("## `GameVersion`")));
}

TEST(DocCommand, AnUnknownClassIsAnError) {
    const auto r = Rook("doc lua --class NoSuchClass");
    EXPECT_EQ(r.code, 2);
    EXPECT_THAT(r.output, HasSubstr("no class named NoSuchClass"));
}

}  // namespace
}  // namespace rook::cli
