#include "lua/bind/modules/Protoc.h"

#include <google/protobuf/any.pb.h>
#include <google/protobuf/api.pb.h>
#include <google/protobuf/compiler/parser.h>
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/descriptor_database.h>
#include <google/protobuf/duration.pb.h>
#include <google/protobuf/empty.pb.h>
#include <google/protobuf/field_mask.pb.h>
#include <google/protobuf/io/tokenizer.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/source_context.pb.h>
#include <google/protobuf/struct.pb.h>
#include <google/protobuf/stubs/logging.h>
#include <google/protobuf/timestamp.pb.h>
#include <google/protobuf/type.pb.h>
#include <google/protobuf/wrappers.pb.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "lua/bind/Callable.h"

namespace rook::lua {

namespace gpb = google::protobuf;
namespace fs = std::filesystem;

namespace {

// Deeper nesting than any real schema has; the parser and the descriptor builder recurse
// once a level, so text from a file must not choose the depth.
constexpr int kMaxNesting = 64;

class ProtocError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Braces and brackets outside comments and strings, deepest level.
int Nesting(std::string_view text) {
    int depth = 0;
    int deepest = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            while (i < text.size() && text[i] != '\n') ++i;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            i += 2;
            while (i + 1 < text.size() && !(text[i] == '*' && text[i + 1] == '/')) ++i;
            ++i;
        } else if (c == '"' || c == '\'') {
            for (++i; i < text.size() && text[i] != c && text[i] != '\n'; ++i) {
                if (text[i] == '\\') ++i;
            }
        } else if (c == '{' || c == '[' || c == '<' || c == '(') {
            deepest = std::max(deepest, ++depth);
        } else if ((c == '}' || c == ']' || c == '>' || c == ')') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

class ParseErrors : public gpb::io::ErrorCollector {
public:
    explicit ParseErrors(std::string file) : file_(std::move(file)) {}
    void AddError(int line, gpb::io::ColumnNumber column, const std::string& message) override {
        if (first.empty())
            first = file_ + ":" + std::to_string(line + 1) + ":" + std::to_string(column + 1) + ": " + message;
    }
    std::string first;

private:
    std::string file_;
};

class BuildErrors : public gpb::DescriptorPool::ErrorCollector {
public:
    void AddError(const std::string& filename, const std::string& element, const gpb::Message*, ErrorLocation,
                  const std::string& message) override {
        if (first.empty()) first = filename + ": " + (element.empty() ? "" : element + ": ") + message;
    }
    std::string first;
};

void ParseText(const std::string& name, std::string_view text, gpb::FileDescriptorProto& out) {
    if (text.size() > kProtocMaxFileBytes) {
        throw ProtocError(name + ": larger than " + std::to_string(kProtocMaxFileBytes) + " bytes");
    }
    if (Nesting(text) > kMaxNesting)
        throw ProtocError(name + ": nested deeper than " + std::to_string(kMaxNesting) + " levels");
    ParseErrors errors(name);
    // libprotobuf logs a warning for every text without a syntax line, which lua-protobuf's
    // own examples are; the script gets errors, and nothing else belongs in the log.
    gpb::LogSilencer quiet;
    gpb::io::ArrayInputStream input(text.data(), static_cast<int>(text.size()));
    gpb::io::Tokenizer tokenizer(&input, &errors);
    gpb::compiler::Parser parser;
    parser.RecordErrorsTo(&errors);
    if (!parser.Parse(&tokenizer, &out) || !errors.first.empty()) {
        throw ProtocError(errors.first.empty() ? name + ": cannot parse" : errors.first);
    }
    out.set_name(name);
}

// The files of one compile: the main text, and for each import what the script's resolver
// answers (Lua function at stack index `resolver`: name -> "text", text | "descriptor",
// serialized FileDescriptorProto | nil). Faults are kept, not thrown through libprotobuf.
class ScriptDatabase : public gpb::DescriptorDatabase {
public:
    ScriptDatabase(lua_State* L, int resolver, std::string mainName, std::string_view mainText)
        : L_(L), resolver_(resolver), mainName_(std::move(mainName)), mainText_(mainText) {}

    bool FindFileByName(const std::string& name, gpb::FileDescriptorProto* out) override {
        if (!fault.empty()) return false;
        try {
            if (name == mainName_) {
                ParseText(name, mainText_, *out);
                return true;
            }
            if (const gpb::FileDescriptor* known = gpb::DescriptorPool::generated_pool()->FindFileByName(name)) {
                known->CopyTo(out);
                return true;
            }
            return Resolve(name, *out);
        } catch (const std::exception& e) {
            fault = e.what();
            return false;
        }
    }
    bool FindFileContainingSymbol(const std::string&, gpb::FileDescriptorProto*) override { return false; }
    bool FindFileContainingExtension(const std::string&, int, gpb::FileDescriptorProto*) override { return false; }

    std::string fault;

private:
    bool Resolve(const std::string& name, gpb::FileDescriptorProto& out) {
        if (!lua_checkstack(L_, 4)) throw ProtocError("out of Lua stack");
        const int top = lua_gettop(L_);
        lua_pushvalue(L_, resolver_);
        lua_pushlstring(L_, name.data(), name.size());
        if (lua_pcall(L_, 1, 2, 0) != LUA_OK) {
            std::string message = lua_tostring(L_, -1) ? lua_tostring(L_, -1) : "error in the import handler";
            lua_settop(L_, top);
            throw ProtocError(message);
        }
        std::size_t size = 0;
        const char* kind = lua_tostring(L_, -2);
        const char* value = lua_tolstring(L_, -1, &size);
        const std::string what = kind ? kind : "";
        const std::string bytes = value ? std::string(value, size) : std::string();
        lua_settop(L_, top);
        if (what == "text") {
            ParseText(name, bytes, out);
            return true;
        }
        if (what == "descriptor") {
            if (bytes.size() > kProtocMaxFileBytes || !out.ParseFromString(bytes)) {
                throw ProtocError(name + ": the import handler's descriptor is not a FileDescriptorProto");
            }
            out.set_name(name);
            return true;
        }
        return false;
    }

    lua_State* L_;
    int resolver_;
    std::string mainName_;
    std::string_view mainText_;
};

bool HasProto3Optional(const gpb::DescriptorProto& message) {
    for (const auto& field : message.field()) {
        if (field.proto3_optional()) return true;
    }
    for (const auto& nested : message.nested_type()) {
        if (HasProto3Optional(nested)) return true;
    }
    return false;
}

// Adds the file after what it imports; `main` stands in for the file of that name.
void AddWithImports(const gpb::FileDescriptor& file, std::set<std::string>& added, gpb::FileDescriptorSet& set,
                    const gpb::FileDescriptorProto* main = nullptr) {
    if (!added.insert(file.name()).second) return;
    for (int i = 0; i < file.dependency_count(); ++i) AddWithImports(*file.dependency(i), added, set, main);
    if (main && main->name() == file.name()) {
        *set.add_file() = *main;
    } else {
        file.CopyTo(set.add_file());
    }
}

// With unknown types allowed, libprotobuf resolves a name found nowhere to a placeholder in a
// file of its own; those are the names the script's handler (Lua function at `handler`:
// name as written -> true to keep it | new name [, "message"|"enum"] | nil) decides about.
class UnknownTypes {
public:
    UnknownTypes(lua_State* L, int handler, std::string file) : L_(L), handler_(handler), file_(std::move(file)) {}

    void File(const gpb::FileDescriptor& file, gpb::FileDescriptorProto& proto) {
        for (int i = 0; i < file.message_type_count(); ++i)
            Message(*file.message_type(i), *proto.mutable_message_type(i));
        for (int i = 0; i < file.extension_count(); ++i) Field(*file.extension(i), *proto.mutable_extension(i));
    }

private:
    void Message(const gpb::Descriptor& message, gpb::DescriptorProto& proto) {
        for (int i = 0; i < message.field_count(); ++i) Field(*message.field(i), *proto.mutable_field(i));
        for (int i = 0; i < message.extension_count(); ++i) Field(*message.extension(i), *proto.mutable_extension(i));
        for (int i = 0; i < message.nested_type_count(); ++i) {
            Message(*message.nested_type(i), *proto.mutable_nested_type(i));
        }
    }

    static bool Placeholder(const gpb::FileDescriptor* file) {
        static constexpr std::string_view kSuffix = ".placeholder.proto";
        const std::string& name = file->name();
        return name.size() >= kSuffix.size() &&
               name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0;
    }

    void Field(const gpb::FieldDescriptor& field, gpb::FieldDescriptorProto& proto) {
        const gpb::FileDescriptor* typeFile = field.message_type() ? field.message_type()->file()
                                              : field.enum_type()  ? field.enum_type()->file()
                                                                   : nullptr;
        if (!typeFile || !Placeholder(typeFile)) return;
        const std::string written = proto.type_name();
        if (!lua_checkstack(L_, 4)) throw ProtocError("out of Lua stack");
        const int top = lua_gettop(L_);
        lua_pushvalue(L_, handler_);
        lua_pushlstring(L_, written.data(), written.size());
        if (lua_pcall(L_, 1, 2, 0) != LUA_OK) {
            std::string message = lua_tostring(L_, -1) ? lua_tostring(L_, -1) : "error in the unknown type handler";
            lua_settop(L_, top);
            throw ProtocError(message);
        }
        const bool renames = lua_type(L_, -2) == LUA_TSTRING;
        const bool keeps = lua_type(L_, -2) == LUA_TBOOLEAN && lua_toboolean(L_, -2);
        const std::string renamed = renames ? lua_tostring(L_, -2) : "";
        const std::string kind = lua_type(L_, -1) == LUA_TSTRING ? lua_tostring(L_, -1) : "";
        lua_settop(L_, top);
        if (!renames && !keeps)
            throw ProtocError(file_ + ": " + field.full_name() + ": unknown type '" + written + "'");
        if (keeps) return;
        proto.set_type_name(renamed);
        if (kind == "message") {
            proto.set_type(gpb::FieldDescriptorProto::TYPE_MESSAGE);
        } else if (kind == "enum") {
            proto.set_type(gpb::FieldDescriptorProto::TYPE_ENUM);
        } else if (!kind.empty()) {
            throw ProtocError(file_ + ": " + field.full_name() + ": the unknown type handler answered kind '" + kind +
                              "' (\"message\" or \"enum\" expected)");
        }
    }

    lua_State* L_;
    int handler_;
    std::string file_;
};

std::string_view StringArgument(lua_State* L, int index, const char* function) {
    if (lua_type(L, index) != LUA_TSTRING) {
        throw ProtocError(std::string("bad argument #") + std::to_string(index) + " to '" + function +
                          "' (string expected, got " + luaL_typename(L, index) + ")");
    }
    std::size_t size = 0;
    const char* text = lua_tolstring(L, index, &size);
    return {text, size};
}

// compile(name, text, resolver, include_imports, unknown_types (nil | true | function), proto3_optional)
//   -> set bytes, main file bytes | nil, message
int Compile(lua_State* L) {
    return Protect(L, [L] {
        const std::string name(StringArgument(L, 1, "compile"));
        const std::string_view text = StringArgument(L, 2, "compile");
        if (lua_type(L, 3) != LUA_TFUNCTION) throw ProtocError("bad argument #3 to 'compile' (function expected)");
        const bool includeImports = lua_toboolean(L, 4);
        // nil or false: strict; true: keep unknown type names; a function: ask it.
        const bool unknownTypes = lua_toboolean(L, 5);
        const bool askUnknownTypes = lua_type(L, 5) == LUA_TFUNCTION;
        const bool proto3Optional = lua_toboolean(L, 6);
        try {
            ScriptDatabase database(L, 3, name, text);
            BuildErrors errors;
            gpb::DescriptorPool pool(&database, &errors);
            if (unknownTypes) pool.AllowUnknownDependencies();
            const gpb::FileDescriptor* file = pool.FindFileByName(name);
            if (!database.fault.empty()) throw ProtocError(database.fault);
            if (!file) throw ProtocError(errors.first.empty() ? name + ": cannot be compiled" : errors.first);

            gpb::FileDescriptorProto main;
            file->CopyTo(&main);
            if (askUnknownTypes) UnknownTypes(L, 5, name).File(*file, main);
            if (!proto3Optional) {
                for (const auto& message : main.message_type()) {
                    if (HasProto3Optional(message)) throw ProtocError(name + ": proto3 disallow 'optional' label");
                }
            }
            gpb::FileDescriptorSet set;
            if (includeImports) {
                std::set<std::string> added;
                AddWithImports(*file, added, set, &main);
            } else {
                *set.add_file() = main;
            }
            const std::string setBytes = set.SerializeAsString();
            const std::string mainBytes = main.SerializeAsString();
            lua_pushlstring(L, setBytes.data(), setBytes.size());
            lua_pushlstring(L, mainBytes.data(), mainBytes.size());
            return 2;
        } catch (const ProtocError& e) {
            lua_pushnil(L);
            lua_pushstring(L, e.what());
            return 2;
        }
    });
}

// A name the script may ask for: relative, without "..", without backslashes or NUL.
std::string CheckName(std::string_view name) {
    if (name.empty()) return "an empty file name";
    if (name.find('\0') != std::string_view::npos || name.find('\\') != std::string_view::npos) {
        return "bad characters in the file name";
    }
    const fs::path path{std::string(name)};
    if (path.is_absolute() || path.has_root_name() || path.has_root_directory()) return "an absolute file name";
    for (const auto& part : path) {
        if (part == "..") return "a file name that climbs out with \"..\"";
    }
    return {};
}

bool Inside(const fs::path& root, const fs::path& file) {
    auto r = root.begin();
    auto f = file.begin();
    for (; r != root.end(); ++r, ++f) {
        if (r->empty()) continue;  // a trailing separator
        if (f == file.end() || *r != *f) return false;
    }
    return true;
}

// readfile(paths, name) -> text | nil, message
int ReadFile(lua_State* L) {
    return Protect(L, [L] {
        const std::string_view name = StringArgument(L, 2, "readfile");
        if (std::string why = CheckName(name); !why.empty()) {
            lua_pushnil(L);
            lua_pushfstring(L, "%s: refused: %s", std::string(name).c_str(), why.c_str());
            return 2;
        }
        std::vector<std::string> roots;
        if (lua_type(L, 1) == LUA_TSTRING) {
            roots.emplace_back(lua_tostring(L, 1));
        } else if (lua_type(L, 1) == LUA_TTABLE) {
            for (lua_Integer i = 1;; ++i) {
                if (lua_rawgeti(L, 1, i) == LUA_TNIL) {
                    lua_pop(L, 1);
                    break;
                }
                if (lua_type(L, -1) == LUA_TSTRING) roots.emplace_back(lua_tostring(L, -1));
                lua_pop(L, 1);
            }
        }
        if (roots.empty()) roots.emplace_back(".");
        for (const std::string& rootText : roots) {
            std::error_code ec;
            // An empty path is the current directory, with the same containment as any other.
            const fs::path root = fs::weakly_canonical(fs::path(rootText.empty() ? "." : rootText), ec);
            if (ec) continue;
            const fs::path candidate = root / fs::path(std::string(name));
            if (!fs::is_regular_file(candidate, ec)) continue;
            const fs::path real = fs::canonical(candidate, ec);
            if (ec) continue;
            if (!Inside(root, real)) {
                lua_pushnil(L);
                lua_pushfstring(L, "%s: refused: it leads out of the include path %s", std::string(name).c_str(),
                                rootText.c_str());
                return 2;
            }
            const auto size = fs::file_size(real, ec);
            if (ec || size > kProtocMaxFileBytes) {
                lua_pushnil(L);
                lua_pushfstring(L, "%s: larger than %I bytes", std::string(name).c_str(),
                                static_cast<lua_Integer>(kProtocMaxFileBytes));
                return 2;
            }
            std::ifstream in(real, std::ios::binary);
            std::string text(static_cast<std::size_t>(size), '\0');
            if (!in.read(text.data(), static_cast<std::streamsize>(text.size()))) {
                lua_pushnil(L);
                lua_pushfstring(L, "%s: cannot be read", std::string(name).c_str());
                return 2;
            }
            lua_pushlstring(L, text.data(), text.size());
            return 1;
        }
        lua_pushnil(L);
        lua_pushfstring(L, "%s: not found in the include paths", std::string(name).c_str());
        return 2;
    });
}

// wellknown() -> the FileDescriptorSet of the google/protobuf types libprotobuf carries
int WellKnown(lua_State* L) {
    return Protect(L, [L] {
        const gpb::FileDescriptor* files[] = {gpb::FileDescriptorProto::descriptor()->file(),
                                              gpb::Any::descriptor()->file(),
                                              gpb::Api::descriptor()->file(),
                                              gpb::Duration::descriptor()->file(),
                                              gpb::Empty::descriptor()->file(),
                                              gpb::FieldMask::descriptor()->file(),
                                              gpb::SourceContext::descriptor()->file(),
                                              gpb::Struct::descriptor()->file(),
                                              gpb::Timestamp::descriptor()->file(),
                                              gpb::Type::descriptor()->file(),
                                              gpb::Int32Value::descriptor()->file()};
        gpb::FileDescriptorSet set;
        std::set<std::string> added;
        for (const gpb::FileDescriptor* file : files) AddWithImports(*file, added, set);
        const std::string bytes = set.SerializeAsString();
        lua_pushlstring(L, bytes.data(), bytes.size());
        return 1;
    });
}

// defaultname(text) -> a file name for a text compiled without one. The same text gets the
// same name, so loading it again replaces it in pb instead of clashing with itself.
int DefaultName(lua_State* L) {
    return Protect(L, [L] {
        const std::string_view text = StringArgument(L, 1, "defaultname");
        std::uint64_t hash = 14695981039346656037ull;
        for (char c : text) {
            hash ^= static_cast<unsigned char>(c);
            hash *= 1099511628211ull;
        }
        char name[40];
        std::snprintf(name, sizeof name, "input_%016llx.proto", static_cast<unsigned long long>(hash));
        lua_pushstring(L, name);
        return 1;
    });
}

// The script face, over the native functions above. A compiler is a plain table, so its
// options are plain fields as lua-protobuf's scripts set them.
constexpr const char* kProtocLua = R"lua(
local native = ...
local Compiler = {}
Compiler.__index = Compiler
local sources = setmetatable({}, { __mode = "k" })
local DESCRIPTOR = ".google.protobuf.FileDescriptorProto"

local function pb() return require "pb" end

-- pb with google/protobuf/descriptor.proto in it, which parse and the bookkeeping decode
-- with; a pb.clear() may have dropped it since.
local function described()
  local p = pb()
  if not (p.type and p.type(DESCRIPTOR)) then
    local ok, err = p.load(native.wellknown())
    if not ok then error(err, 0) end
  end
  return p
end

local function new()
  local self = setmetatable({ loaded = {}, paths = {}, include_imports = false, proto3_optional = true }, Compiler)
  sources[self] = {}
  return self
end

local function check(self, name)
  if type(self) ~= "table" or getmetatable(self) ~= Compiler then
    error("bad argument #1 to '" .. name .. "' (protoc compiler expected, got " .. type(self) .. ")", 3)
  end
  if not sources[self] then sources[self] = {} end
end

local function handled(handler, name)
  if handler == true then return true end
  if type(handler) == "string" then return name:match(handler) ~= nil end
  return false
end

local function resolver(self)
  return function(name)
    local text = sources[self][name]
    if text then return "text", text end
    local found = native.readfile(self.paths, name)
    if found then return "text", found end
    local handler = rawget(self, "unknown_import")
    if handled(handler, name) then return "text", "" end
    if type(handler) == "function" then
      local result = handler(self, name)
      if type(result) == "string" then return "text", result end
      if type(result) == "table" then return "descriptor", described().encode(DESCRIPTOR, result) end
    end
    return nil
  end
end

local function compile(self, text, name)
  if type(text) ~= "string" then return nil, "schema text expected, got " .. type(text) end
  if name ~= nil and type(name) ~= "string" then return nil, "file name expected, got " .. type(name) end
  name = name or native.defaultname(text)
  local unknown, types = rawget(self, "unknown_type"), nil
  if unknown == true then
    types = true
  elseif type(unknown) == "string" then
    types = function(n) return n:match(unknown) ~= nil end
  elseif type(unknown) == "function" then
    types = function(n) return unknown(self, n) end
  elseif unknown ~= nil and unknown ~= false then
    return nil, "unknown_type: true, a Lua pattern or a function expected, got " .. type(unknown)
  end
  local set, main = native.compile(name, text, resolver(self), self.include_imports, types,
                                   self.proto3_optional ~= false)
  if not set then return nil, main end
  sources[self][name] = text
  local ok, parsed = pcall(function() return described().decode(DESCRIPTOR, main) end)
  self.loaded[name] = ok and parsed or true
  return set, main
end

local function readfile(self, name)
  if type(name) ~= "string" then return nil, "file name expected, got " .. type(name) end
  return native.readfile(self.paths, name)
end

function Compiler.compile(self, text, name)
  check(self, "compile")
  local set, err = compile(self, text, name)
  if not set then error(err, 2) end
  return set
end

function Compiler.load(self, text, name)
  check(self, "load")
  local set, err = compile(self, text, name)
  if not set then error(err, 2) end
  return pb().load(set)
end

function Compiler.parse(self, text, name)
  check(self, "parse")
  local set, main = compile(self, text, name)
  if not set then error(main, 2) end
  return described().decode(DESCRIPTOR, main)
end

for _, kind in ipairs { "compile", "load", "parse" } do
  Compiler[kind .. "file"] = function(self, name)
    check(self, kind .. "file")
    local text, err = readfile(self, name)
    if not text then error(err, 2) end
    local set, main = compile(self, text, name)
    if not set then error(main, 2) end
    if kind == "compile" then return set end
    if kind == "load" then return pb().load(set) end
    return described().decode(DESCRIPTOR, main)
  end
end

function Compiler.addpath(self, path)
  check(self, "addpath")
  if type(path) ~= "string" then error("bad argument #2 to 'addpath' (string expected, got " .. type(path) .. ")", 2) end
  local paths = self.paths
  if type(paths) ~= "table" then paths = {}; self.paths = paths end
  paths[#paths + 1] = path
  return self
end

function Compiler.delpath(self, path)
  check(self, "delpath")
  local paths = self.paths
  if type(paths) == "table" then
    for i = #paths, 1, -1 do
      if paths[i] == path then table.remove(paths, i) end
    end
  end
  return self
end

function Compiler.reset(self)
  check(self, "reset")
  sources[self] = {}
  self.loaded = {}
  return self
end

local module = new()
module.new = new
module.reload = function()
  local ok, err = pb().load(native.wellknown())
  if not ok then error(err, 2) end
  return true
end
-- As lua-protobuf's compiler does on require, so scripts find the descriptor types in pb.
pcall(module.reload)
return module
)lua";

}  // namespace

int OpenProtoc(lua_State* L) {
    if (luaL_loadbuffer(L, kProtocLua, std::char_traits<char>::length(kProtocLua), "=protoc") != LUA_OK) {
        return lua_error(L);
    }
    const luaL_Reg natives[] = {{"compile", Compile},
                                {"readfile", ReadFile},
                                {"wellknown", WellKnown},
                                {"defaultname", DefaultName},
                                {nullptr, nullptr}};
    luaL_newlib(L, natives);
    lua_call(L, 1, 1);
    return 1;
}

}  // namespace rook::lua
