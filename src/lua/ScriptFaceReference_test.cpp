// The binder's catalogue against the reference in docs/lua/: a member bound or lost without
// the reference following fails here, with the member's name.

#include <gtest/gtest.h>

#include "lua/bind/FaceCatalog.h"
#include "lua/bind/LuaEnv.h"
#include "testing/ScriptFaceReference.h"

namespace rook {
namespace {

TEST(ScriptFaceReference, EveryBoundMemberIsInTheReferenceWithItsKind) {
    lua::LuaEnv env;
    for (const std::string& problem : testing::CompareWithReference(env)) ADD_FAILURE() << problem;
}

TEST(ScriptFaceReference, CatalogueKnowsKindsAsBuilt) {
    lua::LuaEnv env;
    const auto classes = lua::FaceCatalog(env.state());
    auto kindOf = [&](const std::string& cls, const std::string& member) -> std::string {
        for (const auto& c : classes) {
            if (c.name != cls) continue;
            for (const auto& m : c.members) {
                if (m.name == member) return lua::KindName(m.kind);
            }
        }
        return "missing";
    };
    // One of each way a member is bound: properties that read as fields, class-level ones,
    // events, enumerations, and classes the binding keeps to itself.
    const struct {
        const char* cls;
        const char* member;
        const char* kind;
    } cases[] = {
        {"Version", "Version", "constructor"},
        {"KResourceModule", "DocumentPath", "class field"},
        {"Log", "LogErrorEvent", "class event"},
        {"UpdateType", "ForceUpdate", "value"},
        {"Transform", "SetParent", "method"},
        {"Event", "Add", "missing"},
    };
    for (const auto& c : cases) EXPECT_EQ(kindOf(c.cls, c.member), c.kind) << c.cls << "." << c.member;
}

}  // namespace
}  // namespace rook
