// ResourcePath for scripts: ResourcePath("ui/main.txt") and its lookups, read as fields
// (p.CurrentPath); nil where the file is missing or the path could leave its root.

#include <string>

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "resources/ResourcePath.h"

ROOK_SCRIPT_FACE(ResourcePath) {
    using rook::ResourcePath;
    rook::lua::ClassBuilder<ResourcePath>(env, "ResourcePath")
        .Constructor<std::string>()
        .Field("RelativePath", &ResourcePath::RelativePath)
        .Property("UnsafePathInApp", &ResourcePath::UnsafePathInApp)
        .Property("UnsafePathInDocument", &ResourcePath::UnsafePathInDocument)
        .Property("PathInApp", &ResourcePath::PathInApp)
        .Property("PathInDocument", &ResourcePath::PathInDocument)
        .Property("CurrentPath", &ResourcePath::CurrentPath)
        .Property("DocumentContent", &ResourcePath::DocumentContent)
        .Property("InAppContent", &ResourcePath::InAppContent)
        .Property("DocumentUnzipContent", &ResourcePath::DocumentUnzipContent)
        .Property("InAppUnzipContent", &ResourcePath::InAppUnzipContent)
        .Property("DocumentMD5", &ResourcePath::DocumentMD5);
}
