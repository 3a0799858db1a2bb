#include "lua/bind/modules/PbEncoder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

namespace rook::lua {

namespace {

bool IsMessage(const PbField& f) { return f.type == PbScalar::Message || f.type == PbScalar::Group; }

bool IsMap(const PbField& f) { return f.repeated && f.resolved && f.resolved->isMap; }

// The type of a message field whose type never came: a message with no fields.
const PbType& MessageType(const PbField& f) {
    static const PbType empty;
    return f.resolved && !f.resolved->isEnum ? *f.resolved : empty;
}

// Written here as Lua writes numbers ("%.14g", "1.0" for an integral float): converting by
// Lua would allocate while the path's strings are alive.
std::string KeyText(lua_State* L, int index) {
    switch (lua_type(L, index)) {
        case LUA_TSTRING: return lua_tostring(L, index);
        case LUA_TNUMBER: {
            if (lua_isinteger(L, index)) return std::to_string(lua_tointeger(L, index));
            char text[64];
            const int n = std::snprintf(text, sizeof text - 2, "%.14g", static_cast<double>(lua_tonumber(L, index)));
            std::string out(text, n > 0 ? static_cast<std::size_t>(n) : 0);
            if (out.find_first_not_of("-0123456789") == std::string::npos) out += ".0";
            return out;
        }
        case LUA_TBOOLEAN: return lua_toboolean(L, index) ? "true" : "false";
        default: return luaL_typename(L, index);
    }
}

}  // namespace

std::string PbEncoder::Path() const {
    std::string path;
    for (int i = 0; i < steps_; ++i) {
        const Step& s = path_[i];
        switch (s.kind) {
            case Step::Field:
                if (!path.empty()) path += '.';
                path += s.field->name;
                break;
            case Step::Index:
                path += '[';
                path += std::to_string(s.index);
                path += ']';
                break;
            case Step::Value:
                path += '[';
                path += KeyText(L, static_cast<int>(s.index));
                path += ']';
                break;
            case Step::Key: path += "(key)"; break;
        }
    }
    return path;
}

void PbEncoder::Fail(const std::string& what) { throw PbError(what + " for field '" + Path() + "'"); }

void PbEncoder::Expected(const char* what, int value) {
    throw PbError(std::string(what) + " expected for field '" + Path() + "', got " + luaL_typename(L, value));
}

void PbEncoder::Grow(std::size_t n) { out_.resize(std::max(out_.size() * 2, len_ + n + 256)); }

void PbEncoder::Varint(std::uint64_t v) {
    char* p = Room(10);
    std::size_t k = 0;
    while (v >= 0x80) {
        p[k++] = static_cast<char>(v | 0x80);
        v >>= 7;
    }
    p[k++] = static_cast<char>(v);
    len_ += k;
}

void PbEncoder::Append(const char* bytes, std::size_t n) {
    std::memcpy(Room(n), bytes, n);
    len_ += n;
}

std::size_t PbEncoder::OpenLength() {
    Room(1);
    return len_++;
}

void PbEncoder::CloseLength(std::size_t start) {
    std::uint64_t n = len_ - start - 1;
    if (n < 0x80) {
        out_[start] = static_cast<char>(n);
        return;
    }
    char bytes[10];
    std::size_t k = 0;
    while (n >= 0x80) {
        bytes[k++] = static_cast<char>(n | 0x80);
        n >>= 7;
    }
    bytes[k++] = static_cast<char>(n);
    Room(k - 1);
    std::memmove(&out_[start + k], &out_[start + 1], len_ - start - 1);
    std::memcpy(&out_[start], bytes, k);
    len_ += k - 1;
}

std::size_t PbEncoder::Encode(const PbType& type, int table) {
    steps_ = 0;
    len_ = 0;
    if (!c_.options.encodeHooks) {
        Message(type, table, 0);
        return len_;
    }
    Hook(&type, table);
    if (lua_type(L, -1) != LUA_TTABLE) {
        throw PbError(std::string("table expected, got ") + luaL_typename(L, -1));
    }
    Message(type, lua_gettop(L), 0);
    lua_pop(L, 1);
    return len_;
}

void PbEncoder::Hook(const PbType* type, int value) {
    if (!c_.options.encodeHooks || !type) {
        lua_pushvalue(L, value);
        return;
    }
    c_.PushName(type->nameSlot);
    if (lua_rawget(L, c_.encodeHooks) != LUA_TFUNCTION) {
        lua_pop(L, 1);
        lua_pushvalue(L, value);
        return;
    }
    lua_pushvalue(L, value);
    if (lua_pcall(L, 1, 1, 0) != LUA_OK) {
        lua_replace(L, c_.errorSlot);
        throw PbHookFailed{};
    }
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        lua_pushvalue(L, value);
    }
}

void PbEncoder::Message(const PbType& type, int table, int depth) {
    if (depth > kPbMaxDepth) Fail("message nests too deeply (does a table contain itself?)");
    if (!lua_checkstack(L, 16)) throw PbError("no room on the Lua stack");
    const int value = lua_gettop(L) + 1;
    for (const PbField* f : type.fields) {
        c_.PushName(f->nameSlot);
        if (lua_rawget(L, table) != LUA_TNIL) {
            path_[steps_++] = {Step::Field, f, 0};
            Field(*f, value, depth);
            --steps_;
        }
        lua_settop(L, value - 1);
    }
}

void PbEncoder::Field(const PbField& f, int value, int depth) {
    if (!f.repeated) {
        Single(f, value, depth);
        return;
    }
    if (lua_type(L, value) != LUA_TTABLE) Expected("table", value);
    if (IsMap(f)) {
        Map(f, value, depth);
        return;
    }
    if (f.packed) {
        Packed(f, value);
        return;
    }
    const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, value));
    for (lua_Integer i = 1; i <= n; ++i) {
        lua_rawgeti(L, value, i);
        path_[steps_++] = {Step::Index, &f, i};
        Single(f, lua_gettop(L), depth);
        --steps_;
        lua_pop(L, 1);
    }
}

void PbEncoder::Single(const PbField& f, int value, int depth) {
    if (c_.options.encodeHooks && f.resolved) {
        Hook(f.resolved, value);
        value = lua_gettop(L);
    }
    if (IsMessage(f)) {
        if (lua_type(L, value) != LUA_TTABLE) Expected("table", value);
        if (f.type == PbScalar::Group) {
            // A proto2 group: its fields between a start and an end tag.
            Tag(f, 3);
            Message(MessageType(f), value, depth + 1);
            Tag(f, 4);
            return;
        }
        Tag(f, 2);
        Nested(MessageType(f), value, depth);
        return;
    }
    const std::size_t start = len_;
    Tag(f);
    const std::size_t body = len_;
    Scalar(f, value);
    if (!f.repeated && !f.presence && !c_.options.encodeDefaults) {
        // A zero value writes as zero bytes, and proto3 leaves it out of the message.
        bool zero = true;
        for (std::size_t i = body; i < len_ && zero; ++i) zero = out_[i] == 0;
        if (zero) len_ = start;
    }
}

void PbEncoder::Nested(const PbType& type, int table, int depth) {
    const std::size_t start = OpenLength();
    Message(type, table, depth + 1);
    CloseLength(start);
}

void PbEncoder::Packed(const PbField& f, int list) {
    const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, list));
    if (n == 0) return;
    Tag(f, 2);
    const std::size_t start = OpenLength();
    for (lua_Integer i = 1; i <= n; ++i) {
        lua_rawgeti(L, list, i);
        const int element = lua_gettop(L);
        path_[steps_++] = {Step::Index, &f, i};
        int value = element;
        if (c_.options.encodeHooks && f.resolved) {
            Hook(f.resolved, value);
            value = lua_gettop(L);
        }
        Scalar(f, value);
        --steps_;
        lua_settop(L, element - 1);
    }
    CloseLength(start);
}

void PbEncoder::Map(const PbField& f, int map, int depth) {
    const PbType& entry = *f.resolved;
    const PbField* keyField = entry.FindField(1);
    const PbField* valueField = entry.FindField(2);
    lua_pushnil(L);
    while (lua_next(L, map)) {
        const int key = lua_gettop(L) - 1;
        const int value = key + 1;
        Tag(f, 2);
        const std::size_t start = OpenLength();
        if (keyField) {
            lua_pushvalue(L, key);  // a copy: converting the key itself would upset lua_next
            path_[steps_++] = {Step::Key, &f, key};
            Tag(*keyField);
            Scalar(*keyField, lua_gettop(L));
            --steps_;
            lua_pop(L, 1);
        }
        if (valueField) {
            path_[steps_++] = {Step::Value, &f, key};
            int v = value;
            if (c_.options.encodeHooks && valueField->resolved) {
                Hook(valueField->resolved, value);
                v = lua_gettop(L);
            }
            if (IsMessage(*valueField)) {
                if (lua_type(L, v) != LUA_TTABLE) Expected("table", v);
                Tag(*valueField, 2);
                Nested(MessageType(*valueField), v, depth);
            } else {
                Tag(*valueField);
                Scalar(*valueField, v);
            }
            --steps_;
        }
        CloseLength(start);
        lua_settop(L, key);
    }
}

void PbEncoder::Scalar(const PbField& f, int value) {
    switch (f.type) {
        case PbScalar::Double:
        case PbScalar::Float: {
            int ok = 0;
            const lua_Number x = lua_tonumberx(L, value, &ok);
            if (!ok) Expected("number", value);
            if (f.type == PbScalar::Double) {
                std::memcpy(Room(8), &x, 8);
                len_ += 8;
            } else {
                const auto y = static_cast<float>(x);
                std::memcpy(Room(4), &y, 4);
                len_ += 4;
            }
            return;
        }
        case PbScalar::Bool:
            if (lua_type(L, value) != LUA_TBOOLEAN) Expected("boolean", value);
            *Room(1) = lua_toboolean(L, value) ? 1 : 0;
            ++len_;
            return;
        case PbScalar::String:
        case PbScalar::Bytes: {
            std::size_t n = 0;
            const char* s = lua_tolstring(L, value, &n);  // a number becomes its text, as in Lua
            if (!s) Expected("string", value);
            Varint(n);
            Append(s, n);
            return;
        }
        case PbScalar::Enum: {
            const int kind = lua_type(L, value);
            std::uint64_t bits = 0;
            const PbType* e = f.resolved && f.resolved->isEnum ? f.resolved : nullptr;
            if (kind == LUA_TSTRING) {
                std::size_t n = 0;
                const char* s = lua_tolstring(L, value, &n);
                if (const PbEnumValue* v = e ? e->FindValue(std::string_view(s, n)) : nullptr) {
                    Varint(static_cast<std::uint64_t>(static_cast<std::int64_t>(v->number)));
                    return;
                }
                if (!PbToInteger(L, value, bits)) {
                    Fail("'" + std::string(s, n) + "' is not a value of enum " + (e ? e->name.substr(1) : f.typeName));
                }
            } else if (kind != LUA_TNUMBER || !PbToInteger(L, value, bits)) {
                Expected(kind == LUA_TNUMBER ? "integer" : "string or number", value);
            }
            const auto v = static_cast<std::int64_t>(bits);
            if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) {
                Fail("integer " + std::to_string(v) + " out of range");
            }
            if (e && !e->proto3 && !e->FindValue(static_cast<std::int32_t>(v))) {
                Fail(std::to_string(v) + " is not a value of enum " + e->name.substr(1));
            }
            Varint(static_cast<std::uint64_t>(v));
            return;
        }
        default: break;
    }
    std::uint64_t bits = 0;
    int exact = 0;
    // Integers, integral floats and strings Lua reads as one; the "#" forms go the long way.
    const lua_Integer i = lua_tointegerx(L, value, &exact);
    const int kind = exact ? LUA_TNUMBER : lua_type(L, value);
    if (exact) {
        bits = static_cast<std::uint64_t>(i);
    } else if (!PbToInteger(L, value, bits)) {
        if (kind == LUA_TNUMBER) Fail("number has no integer representation");
        if (kind == LUA_TSTRING) Fail("integer format error '" + std::string(lua_tostring(L, value)) + "'");
        Expected("number", value);
    }
    const auto v = static_cast<std::int64_t>(bits);
    auto range = [&](std::int64_t low, std::int64_t high) {
        if (v < low || v > high) Fail("integer " + std::to_string(v) + " out of range");
    };
    switch (f.type) {
        case PbScalar::Int32: range(INT32_MIN, INT32_MAX); Varint(bits); return;
        case PbScalar::UInt32: range(0, UINT32_MAX); Varint(bits); return;
        case PbScalar::SInt32:
            range(INT32_MIN, INT32_MAX);
            Varint((static_cast<std::uint32_t>(v) << 1) ^ static_cast<std::uint32_t>(static_cast<std::int32_t>(v) >> 31));
            return;
        case PbScalar::Int64:
        case PbScalar::UInt64: Varint(bits); return;
        case PbScalar::SInt64: Varint((bits << 1) ^ static_cast<std::uint64_t>(v >> 63)); return;
        case PbScalar::Fixed32:
        case PbScalar::SFixed32: {
            if (f.type == PbScalar::Fixed32) {
                range(0, UINT32_MAX);
            } else {
                range(INT32_MIN, INT32_MAX);
            }
            const auto w = static_cast<std::uint32_t>(bits);
            std::memcpy(Room(4), &w, 4);
            len_ += 4;
            return;
        }
        default: {
            std::memcpy(Room(8), &bits, 8);
            len_ += 8;
        }
    }
}

}  // namespace rook::lua
