#include "lua/bind/modules/PbEncoder.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

#include "lua/bind/LuaStack.h"
#include "lua/bind/modules/PbSchema.h"

namespace rook::lua {

namespace pb = google::protobuf;
using Cpp = pb::FieldDescriptor::CppType;

namespace {

constexpr int kMaxDepth = 100;

// A bad value somewhere below a field; each level on the way out puts its name in front.
struct FieldError {
    std::string path;
    std::string message;
};

[[noreturn]] void Fail(std::string message) { throw FieldError{{}, std::move(message)}; }

[[noreturn]] void Expected(lua_State* L, int index, const char* what) {
    Fail(std::string(what) + " expected, got " + luaL_typename(L, index));
}

void Prefix(FieldError& e, const std::string& name) {
    const bool indexed = !e.path.empty() && (e.path.front() == '[' || e.path.front() == '(');
    e.path = e.path.empty() ? name : (indexed ? name + e.path : name + "." + e.path);
}

bool ValidUtf8(std::string_view s) {
    static constexpr std::uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    for (std::size_t i = 0; i < s.size();) {
        const auto lead = static_cast<unsigned char>(s[i]);
        std::size_t extra = 0;
        std::uint32_t code = lead;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1, code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2, code = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3, code = lead & 0x07;
        } else {
            return false;
        }
        if (i + extra >= s.size()) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(s[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        if (code < kLeast[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

// The key of a table entry as messages show it.
std::string KeyText(lua_State* L, int index) {
    if (lua_type(L, index) == LUA_TSTRING || lua_type(L, index) == LUA_TNUMBER) return lua_tostring(L, index);
    if (lua_type(L, index) == LUA_TBOOLEAN) return lua_toboolean(L, index) ? "true" : "false";
    return luaL_typename(L, index);
}

std::string_view Text(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TSTRING) Expected(L, index, "string");
    std::size_t size = 0;
    const char* data = lua_tolstring(L, index, &size);
    return {data, size};
}

// An integer for a field of `bits` bits: a Lua number with an integer value, or, for 64-bit
// fields, decimal text (how values beyond Lua's integers, or kept as text, arrive).
template <class T>
T Integer(lua_State* L, int index) {
    T value{};
    if (lua_type(L, index) == LUA_TNUMBER) {
        int exact = 0;
        const lua_Integer v = lua_tointegerx(L, index, &exact);
        if (!exact) Fail("number has no integer representation");
        if constexpr (std::is_unsigned_v<T> && sizeof(T) == sizeof(lua_Integer)) {
            return static_cast<T>(v);  // Lua keeps the full 64 bits
        } else {
            if (!std::in_range<T>(v)) Fail("integer " + std::to_string(v) + " out of range");
            return static_cast<T>(v);
        }
    }
    if (sizeof(T) == 8 && lua_type(L, index) == LUA_TSTRING) {
        const std::string_view text = Text(L, index);
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (ec != std::errc() || end != text.data() + text.size()) Fail("'" + std::string(text) + "' is not an integer");
        return value;
    }
    Expected(L, index, "number");
}

bool IsProto3(const pb::FieldDescriptor& field) { return field.file()->syntax() == pb::FileDescriptor::SYNTAX_PROTO3; }

}  // namespace

void PbEncoder::Fill(pb::Message& message, int table) {
    try {
        FillMessage(message, lua_absindex(L_, table), 0);
    } catch (FieldError& e) {
        throw PbError(e.path.empty() ? e.message : "field '" + e.path + "': " + e.message);
    }
}

void PbEncoder::FillMessage(pb::Message& message, int table, int depth) {
    if (depth > kMaxDepth) Fail("messages nest deeper than " + std::to_string(kMaxDepth) + " (does a table contain itself?)");
    if (!lua_checkstack(L_, 6)) Fail("Lua stack overflow");
    const pb::Descriptor& type = *message.GetDescriptor();
    for (int i = 0; i < type.field_count(); ++i) {
        const pb::FieldDescriptor& field = *type.field(i);
        lua_pushlstring(L_, field.name().data(), field.name().size());
        if (lua_rawget(L_, table) == LUA_TNIL) {
            lua_pop(L_, 1);
            continue;
        }
        const int value = lua_gettop(L_);
        try {
            if (field.is_map()) {
                AddMap(message, field, value, depth);
            } else if (field.is_repeated()) {
                AddRepeated(message, field, value, depth);
            } else {
                Store(message, field, value, false, depth);
            }
        } catch (FieldError& e) {
            Prefix(e, field.name());
            throw;
        }
        lua_settop(L_, value - 1);
    }
}

void PbEncoder::AddRepeated(pb::Message& message, const pb::FieldDescriptor& field, int list, int depth) {
    if (lua_type(L_, list) != LUA_TTABLE) Expected(L_, list, "table");
    const auto size = static_cast<lua_Integer>(lua_rawlen(L_, list));
    for (lua_Integer i = 1; i <= size; ++i) {
        lua_rawgeti(L_, list, i);
        try {
            Store(message, field, lua_gettop(L_), true, depth);
        } catch (FieldError& e) {
            Prefix(e, "[" + std::to_string(i) + "]");
            throw;
        }
        lua_pop(L_, 1);
    }
}

void PbEncoder::AddMap(pb::Message& message, const pb::FieldDescriptor& field, int map, int depth) {
    if (lua_type(L_, map) != LUA_TTABLE) Expected(L_, map, "table");
    const pb::Reflection& reflection = *message.GetReflection();
    const pb::FieldDescriptor& keyField = *field.message_type()->map_key();
    const pb::FieldDescriptor& valueField = *field.message_type()->map_value();
    lua_pushnil(L_);
    while (lua_next(L_, map)) {
        // A copy of the key: reading a number as text in place would derail lua_next.
        lua_pushvalue(L_, -2);
        const int key = lua_gettop(L_);
        pb::Message& entry = *reflection.AddMessage(&message, &field);
        try {
            Store(entry, keyField, key, false, depth + 1);
        } catch (FieldError& e) {
            Prefix(e, "(key)");
            throw;
        }
        try {
            Store(entry, valueField, key - 1, false, depth + 1);
        } catch (FieldError& e) {
            Prefix(e, "[" + KeyText(L_, key) + "]");
            throw;
        }
        lua_pop(L_, 2);
    }
}

void PbEncoder::Store(pb::Message& message, const pb::FieldDescriptor& field, int value, bool add, int depth) {
    const pb::Reflection& r = *message.GetReflection();
    pb::Message* m = &message;
    const pb::FieldDescriptor* f = &field;
    switch (field.cpp_type()) {
        case Cpp::CPPTYPE_INT32: {
            const auto v = Integer<std::int32_t>(L_, value);
            add ? r.AddInt32(m, f, v) : r.SetInt32(m, f, v);
            break;
        }
        case Cpp::CPPTYPE_INT64: {
            const auto v = Integer<std::int64_t>(L_, value);
            add ? r.AddInt64(m, f, v) : r.SetInt64(m, f, v);
            break;
        }
        case Cpp::CPPTYPE_UINT32: {
            const auto v = Integer<std::uint32_t>(L_, value);
            add ? r.AddUInt32(m, f, v) : r.SetUInt32(m, f, v);
            break;
        }
        case Cpp::CPPTYPE_UINT64: {
            const auto v = Integer<std::uint64_t>(L_, value);
            add ? r.AddUInt64(m, f, v) : r.SetUInt64(m, f, v);
            break;
        }
        case Cpp::CPPTYPE_DOUBLE: {
            if (lua_type(L_, value) != LUA_TNUMBER) Expected(L_, value, "number");
            const double v = lua_tonumber(L_, value);
            add ? r.AddDouble(m, f, v) : r.SetDouble(m, f, v);
            break;
        }
        case Cpp::CPPTYPE_FLOAT: {
            if (lua_type(L_, value) != LUA_TNUMBER) Expected(L_, value, "number");
            const auto v = static_cast<float>(lua_tonumber(L_, value));
            add ? r.AddFloat(m, f, v) : r.SetFloat(m, f, v);
            break;
        }
        case Cpp::CPPTYPE_BOOL: {
            if (lua_type(L_, value) != LUA_TBOOLEAN) Expected(L_, value, "boolean");
            const bool v = lua_toboolean(L_, value) != 0;
            add ? r.AddBool(m, f, v) : r.SetBool(m, f, v);
            break;
        }
        case Cpp::CPPTYPE_ENUM: {
            const pb::EnumDescriptor& type = *field.enum_type();
            int number = 0;
            if (lua_type(L_, value) == LUA_TSTRING) {
                const std::string name(Text(L_, value));
                const pb::EnumValueDescriptor* found = type.FindValueByName(name);
                if (!found) Fail("'" + name + "' is not a value of enum " + type.full_name());
                number = found->number();
            } else {
                number = Integer<std::int32_t>(L_, value);
                // Only proto3 enums are open to numbers they do not name.
                if (!IsProto3(field) && !type.FindValueByNumber(number)) {
                    Fail(std::to_string(number) + " is not a value of enum " + type.full_name());
                }
            }
            add ? r.AddEnumValue(m, f, number) : r.SetEnumValue(m, f, number);
            break;
        }
        case Cpp::CPPTYPE_STRING: {
            const std::string_view v = Text(L_, value);
            if (field.type() == pb::FieldDescriptor::TYPE_STRING && IsProto3(field) && !ValidUtf8(v)) {
                Fail("text is not valid UTF-8 (a bytes field carries raw bytes)");
            }
            add ? r.AddString(m, f, std::string(v)) : r.SetString(m, f, std::string(v));
            break;
        }
        case Cpp::CPPTYPE_MESSAGE: {
            if (lua_type(L_, value) != LUA_TTABLE) Expected(L_, value, "table");
            pb::Message* child = add ? r.AddMessage(m, f) : r.MutableMessage(m, f);
            FillMessage(*child, value, depth + 1);
            break;
        }
    }
}

}  // namespace rook::lua
