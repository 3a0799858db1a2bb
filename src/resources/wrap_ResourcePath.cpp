// ResourcePath for scripts: ResourcePath("ui/main.txt") and its lookups; nil where the file
// is missing or the path could leave its root.

#include <string>

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "resources/ResourcePath.h"

ROOK_SCRIPT_FACE(ResourcePath) {
    using rook::ResourcePath;
    rook::lua::ClassBuilder<ResourcePath>(env, "ResourcePath")
        .Constructor<std::string>()
        .Field("RelativePath", &ResourcePath::RelativePath)
        .Method("UnsafePathInApp", &ResourcePath::UnsafePathInApp)
        .Method("UnsafePathInDocument", &ResourcePath::UnsafePathInDocument)
        .Method("PathInApp", &ResourcePath::PathInApp)
        .Method("PathInDocument", &ResourcePath::PathInDocument)
        .Method("CurrentPath", &ResourcePath::CurrentPath)
        .Method("DocumentContent", &ResourcePath::DocumentContent)
        .Method("InAppContent", &ResourcePath::InAppContent)
        .Method("DocumentUnzipContent", &ResourcePath::DocumentUnzipContent)
        .Method("InAppUnzipContent", &ResourcePath::InAppUnzipContent)
        .Method("DocumentMD5", &ResourcePath::DocumentMD5);
}
