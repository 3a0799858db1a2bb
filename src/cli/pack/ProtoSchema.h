#pragma once
// The schema step of the content build: every "*.proto" below a project's Proto/ folder,
// compiled in-process by libprotobuf's compiler into one serialized FileDescriptorSet, imports
// included and each file after the files it imports (what `protoc --include_imports -o`
// writes). The scripts load it with the "pb" module; it travels in the Lua package
// "clientNet" as the entry "gen/net/protocol.pb".

#include <filesystem>
#include <string>
#include <vector>

namespace rook::pack {

struct CompiledSchema {
    std::string bytes;  // empty when the folder holds no schema
    std::vector<std::string> files;  // the files compiled, by import name, in the set's order
    std::vector<std::string> warnings;
};

class ProtoSchema {
public:
    static constexpr const char* kFolder = "Proto";
    static constexpr const char* kPackage = "clientNet";
    static constexpr const char* kEntry = "gen/net/protocol.pb";

    // Imports are resolved below `dir`. A schema that does not compile throws
    // std::runtime_error with one "file:line:column: message" line per fault.
    static CompiledSchema Compile(const std::filesystem::path& dir);
};

}  // namespace rook::pack
