// FileVersion for scripts: FileVersion() and its five fields, read and written as fields.

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "update/FileVersion.h"

ROOK_SCRIPT_FACE(FileVersion) {
    using rook::FileVersion;
    rook::lua::ClassBuilder<FileVersion>(env, "FileVersion")
        .Constructor<>()
        .Field("Name", &FileVersion::Name)
        .Field("Url", &FileVersion::Url)
        .Field("MD5", &FileVersion::MD5)
        .Field("Size", &FileVersion::Size)
        .Field("Priority", &FileVersion::Priority)
        .ToString([](const FileVersion& v) { return v.Name + "=" + v.MD5 + "=" + std::to_string(v.Size); });
}
