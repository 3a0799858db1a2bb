// Version for scripts: Version("1.2.3") (or Version() for "0.0.0"), the parts and the text as
// fields, isZero, and the comparisons ==, < and <= by parts; the readers of the version files.

#include <optional>
#include <string>

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "update/Version.h"

ROOK_SCRIPT_FACE(Version) {
    using rook::Version;
    rook::lua::ClassBuilder<Version>(env, "Version")
        .Constructor([](std::optional<std::string> text) {
            // A nil text is the empty version, as an empty one is.
            return std::make_shared<Version>(text.value_or(""));
        })
        .Field("String", &Version::String)
        .Field("Main", &Version::Main)
        .Field("Sub", &Version::Sub)
        .Field("Fix", &Version::Fix)
        .Method("isZero", &Version::isZero)
        .StaticField("VersionFileName", &Version::VersionFileName)
        .StaticField("VersionListFileName", &Version::VersionListFileName)
        .StaticField("TransferedVersionFileName", &Version::TransferedVersionFileName)
        .Function("GetLocalVersion", &Version::GetLocalVersion)
        .Function("GetInAppVersion", &Version::GetInAppVersion)
        .ToString([](const Version& v) { return v.String; });
}
