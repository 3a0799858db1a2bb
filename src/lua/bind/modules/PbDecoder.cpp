#include "lua/bind/modules/PbDecoder.h"

#include <cstring>
#include <string>

namespace rook::lua {

namespace {

const char* WireName(int wire) {
    static const char* const kNames[] = {"varint", "64bit", "bytes", "gstart", "gend", "32bit", "wire6", "wire7"};
    return kNames[wire & 7];
}

// The type of a message field whose type never came: a message with no fields.
const PbType& EmptyType() {
    static const PbType empty = [] {
        PbType t;
        t.name = ".";
        return t;
    }();
    return empty;
}

std::uint32_t Fixed32(const char* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;  // the wire is little-endian, as are the machines this runs on
}

std::uint64_t Fixed64(const char* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

bool IsMessage(const PbField& f) { return f.type == PbScalar::Message || f.type == PbScalar::Group; }

// Fields past this many in a type are checked in the table instead of a bit set.
constexpr std::size_t kSeenFields = 256;
const std::uint64_t kNoneSeen[kSeenFields / 64] = {};

bool IsMap(const PbField& f) { return f.repeated && f.resolved && f.resolved->isMap; }

const PbType& MessageType(const PbField& f) { return f.resolved && !f.resolved->isEnum ? *f.resolved : EmptyType(); }

}  // namespace

std::uint64_t PbDecoder::LongVarint(const char*& p, const char* end) {
    const char* at = p;
    std::uint64_t v = 0;
    for (int shift = 0; shift < 64 && p < end; shift += 7) {
        const auto b = static_cast<unsigned char>(*p++);
        v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
        if (!(b & 0x80)) return v;
    }
    throw PbError("invalid varint value at offset " + std::to_string(Offset(at)));
}

std::size_t PbDecoder::Length(const char*& p, const char* end, const char* at) {
    const std::uint64_t n = Varint(p, end);
    if (n > static_cast<std::uint64_t>(end - p)) {
        throw PbError("un-finished bytes (len " + std::to_string(n) + " at offset " + std::to_string(Offset(at)) + ")");
    }
    return static_cast<std::size_t>(n);
}

void PbDecoder::Mismatch(const PbField& field, int wire, const char* at) {
    throw PbError("type mismatch for field '" + field.name + "' at offset " + std::to_string(Offset(at)) + ", " +
                  WireName(PbWireType(field.type)) + " expected for type " + PbScalarName(field.type) + ", got " +
                  WireName(wire));
}

void PbDecoder::Skip(int wire, std::int32_t number, const char*& p, const char* end, const char* at, int depth) {
    switch (wire) {
        case 0: Varint(p, end); return;
        case 1:
        case 5: {
            const std::size_t n = wire == 1 ? 8 : 4;
            if (static_cast<std::size_t>(end - p) < n) {
                throw PbError("un-finished bytes (len " + std::to_string(n) + " at offset " + std::to_string(Offset(at)) + ")");
            }
            p += n;
            return;
        }
        case 2: p += Length(p, end, at); return;
        case 3: {
            if (depth >= kPbMaxDepth) throw PbError("message nests too deeply at offset " + std::to_string(Offset(at)));
            for (;;) {
                if (p >= end) throw PbError("un-finished group at offset " + std::to_string(Offset(at)));
                const char* inner = p;
                const std::uint64_t tag = Varint(p, end);
                if ((tag & 7) == 4) {
                    if (static_cast<std::int64_t>(tag >> 3) != number) break;
                    return;
                }
                Skip(static_cast<int>(tag & 7), static_cast<std::int32_t>(tag >> 3), p, end, inner, depth + 1);
            }
            [[fallthrough]];
        }
        default: throw PbError("invalid wire type " + std::to_string(wire) + " at offset " + std::to_string(Offset(at)));
    }
}

void PbDecoder::Decode(const PbType& type, const char* data, std::size_t size, int target) {
    base_ = data;
    arrayMeta_ = mapMeta_ = 0;
    if (!lua_checkstack(L, 24)) throw PbError("no room on the Lua stack");
    // The metatables every decoded array or map gets, when pb.defaults set them.
    if (c_.anyUserDefaults) {
        if (lua_getfield(L, c_.userDefaults, "*array") == LUA_TTABLE) {
            arrayMeta_ = lua_gettop(L);
        } else {
            lua_pop(L, 1);
        }
        if (lua_getfield(L, c_.userDefaults, "*map") == LUA_TTABLE) {
            mapMeta_ = lua_gettop(L);
        } else {
            lua_pop(L, 1);
        }
    }
    if (target) {
        lua_pushvalue(L, target);
    } else {
        NewMessage(type);
    }
    const char* p = data;
    Message(type, p, data + size, 0, -1, target == 0);
    Finish(type, 0);
    const int top = lua_gettop(L);
    const int kept = (arrayMeta_ ? 1 : 0) + (mapMeta_ ? 1 : 0);
    if (kept) {
        lua_rotate(L, top - kept, -kept);  // the result above the metatables, then drop them
        lua_pop(L, kept);
    }
}

// How many elements of `field` the bytes from `p` (at one of its tags) hold, so that its
// table is made at its size once instead of growing; a guess that stops at anything odd.
int PbDecoder::CountAhead(const PbField& field, const char* p, const char* end) {
    constexpr int kMost = 1 << 20;  // the size hint only; the bytes decide the real count
    int count = 0;
    const auto varint = [&](std::uint64_t& v) {
        v = 0;
        for (int shift = 0; shift < 64 && p < end; shift += 7) {
            const auto b = static_cast<unsigned char>(*p++);
            v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
            if (!(b & 0x80)) return true;
        }
        return false;
    };
    while (p < end && count < kMost) {
        std::uint64_t tag = 0;
        std::uint64_t v = 0;
        if (!varint(tag)) break;
        const int wire = static_cast<int>(tag & 7);
        const bool mine = (tag >> 3) == static_cast<std::uint64_t>(field.number);
        if (wire == 0) {
            if (!varint(v)) break;
            count += mine;
        } else if (wire == 1 || wire == 5) {
            const std::ptrdiff_t n = wire == 1 ? 8 : 4;
            if (end - p < n) break;
            p += n;
            count += mine;
        } else if (wire == 2) {
            if (!varint(v) || v > static_cast<std::uint64_t>(end - p)) break;
            if (mine && field.wire != 2) {
                // A packed run: fixed-size values divide, varints end where a byte's top bit is clear.
                if (field.wire == 1 || field.wire == 5) {
                    count += static_cast<int>(v / (field.wire == 1 ? 8 : 4));
                } else {
                    for (std::uint64_t i = 0; i < v; ++i) count += (static_cast<unsigned char>(p[i]) & 0x80) == 0;
                }
            } else {
                count += mine;
            }
            p += v;
        } else {
            break;
        }
    }
    return count < kMost ? count : kMost;
}

void PbDecoder::NewMessage(const PbType& type) { lua_createtable(L, 0, static_cast<int>(type.fields.size())); }

void PbDecoder::FillDefaults(const PbType& type, const std::uint64_t* seen) {
    if (c_.DefaultsOf(type) != PbOptions::Defaults::Copy) return;
    const int t = lua_gettop(L);
    if (c_.anyUserDefaults) c_.PushName(type.nameSlot);
    if (c_.anyUserDefaults && lua_rawget(L, c_.userDefaults) == LUA_TTABLE) {
        // A table set by pb.defaults: whatever it holds fills what the bytes left out.
        const int defaults = t + 1;
        lua_pushnil(L);
        while (lua_next(L, defaults)) {
            lua_pushvalue(L, -2);
            if (lua_rawget(L, t) == LUA_TNIL) {
                lua_pop(L, 1);
                lua_pushvalue(L, -2);
                lua_insert(L, -2);
                lua_rawset(L, t);
            } else {
                lua_pop(L, 2);
            }
        }
        lua_settop(L, t);
        return;
    }
    if (c_.anyUserDefaults) lua_settop(L, t);
    if (seen && type.own.size() <= kSeenFields) {
        std::uint64_t missing = 0;
        for (std::size_t k = 0; k < kSeenFields / 64; ++k) missing |= type.implicitDefaults[k] & ~seen[k];
        if (!missing) return;  // the bytes set every field a default would
    }
    // The schema's defaults, straight from the fields: only those the bytes did not set.
    for (std::size_t i = 0; i < type.own.size(); ++i) {
        const PbField& f = type.own[i];
        if (f.repeated || IsMessage(f) || f.oneof >= 0 || (type.proto3 && f.presence)) continue;
        if (seen && i < kSeenFields) {
            if (seen[i / 64] & (std::uint64_t{1} << (i % 64))) continue;
        } else {
            c_.PushName(f.nameSlot);
            const bool present = lua_rawget(L, t) != LUA_TNIL;
            lua_pop(L, 1);
            if (present) continue;
        }
        c_.PushName(f.nameSlot);
        PbPushFieldDefault(c_, f);
        lua_rawset(L, t);
    }
}

// After the fields: the empty arrays and messages the options ask for, the default
// metatable, and the type's hook, which may put another value in the table's place.
void PbDecoder::Finish(const PbType& type, int depth) {
    const int t = lua_gettop(L);
    if (c_.options.defaultArray || c_.options.defaultMessage) {
        path_[depth] = &type;
        for (const PbField* f : type.fields) {
            const bool array = f->repeated && c_.options.defaultArray;
            const bool message = !f->repeated && IsMessage(*f) && f->oneof < 0 && c_.options.defaultMessage;
            if (!array && !message) continue;
            c_.PushName(f->nameSlot);
            if (lua_rawget(L, t) != LUA_TNIL) {
                lua_pop(L, 1);
                continue;
            }
            lua_pop(L, 1);
            if (array) {
                lua_newtable(L);
                const int meta = IsMap(*f) ? mapMeta_ : arrayMeta_;
                if (meta) {
                    lua_pushvalue(L, meta);
                    lua_setmetatable(L, -2);
                }
            } else {
                const PbType& sub = MessageType(*f);
                bool cycle = depth >= kPbMaxDepth;
                for (int i = 0; i <= depth && !cycle; ++i) cycle = path_[i] == &sub;
                if (cycle) continue;  // a message that holds its own type ends here
                NewMessage(sub);
                FillDefaults(sub, kNoneSeen);
                Finish(sub, depth + 1);
            }
            c_.PushName(f->nameSlot);
            lua_insert(L, -2);
            lua_rawset(L, t);
        }
    }
    if (c_.DefaultsOf(type) == PbOptions::Defaults::Metatable) {
        PbPushDefaults(c_, type);
        lua_pushliteral(L, "__index");
        if (lua_rawget(L, -2) == LUA_TNIL) {
            lua_pop(L, 1);
            lua_pushliteral(L, "__index");
            lua_pushvalue(L, -2);
            lua_rawset(L, -3);
        } else {
            lua_pop(L, 1);
        }
        lua_setmetatable(L, t);
    }
    if (c_.options.decodeHooks) {
        c_.PushName(type.nameSlot);
        if (lua_rawget(L, c_.decodeHooks) == LUA_TFUNCTION) {
            lua_pushvalue(L, t);
            if (lua_pcall(L, 1, 1, 0) != LUA_OK) {
                lua_replace(L, c_.errorSlot);
                throw PbHookFailed{};
            }
            if (!lua_isnil(L, -1)) lua_replace(L, t);
        }
        lua_settop(L, t);
    }
}

void PbDecoder::Message(const PbType& type, const char*& p, const char* end, int depth, std::int32_t group, bool fresh) {
    if (depth > kPbMaxDepth) throw PbError("message nests too deeply at offset " + std::to_string(Offset(p)));
    if (depth > 0 && !lua_checkstack(L, 16)) throw PbError("no room on the Lua stack");  // Decode made room for 0
    const int t = lua_gettop(L);
    // Which declared fields the bytes set, so defaults go only where they did not.
    std::uint64_t seen[kSeenFields / 64] = {};
    const PbField* own = type.own.data();
    const std::size_t owned = type.own.size();
    // The array (or map) of the repeated field read last sits at t + 1 while its elements
    // keep coming, as they usually do one after another.
    const PbField* current = nullptr;
    lua_Integer count = 0;
    while (p < end) {
        const char* at = p;
        const std::uint64_t tag = Varint(p, end);
        const int wire = static_cast<int>(tag & 7);
        const std::uint64_t number = tag >> 3;
        if (wire == 4) {
            if (group >= 0 && number == static_cast<std::uint64_t>(group)) {
                lua_settop(L, t);
                FillDefaults(type, fresh ? seen : nullptr);
                return;
            }
            throw PbError("unexpected end of group at offset " + std::to_string(Offset(at)));
        }
        if (number == 0 || number > 0x1FFFFFFF) throw PbError("invalid tag at offset " + std::to_string(Offset(at)));
        const PbField* f = type.FindField(static_cast<std::int32_t>(number));
        if (!f) {
            Skip(wire, static_cast<std::int32_t>(number), p, end, at, depth);
            continue;
        }
        if (f->repeated) {
            if (current != f) {
                lua_settop(L, t);
                c_.PushName(f->nameSlot);
                if (lua_rawget(L, t) != LUA_TTABLE) {
                    lua_pop(L, 1);
                    const int n = CountAhead(*f, at, end);
                    if (IsMap(*f)) {
                        lua_createtable(L, 0, n);
                    } else {
                        lua_createtable(L, n, 0);
                    }
                    const int meta = IsMap(*f) ? mapMeta_ : arrayMeta_;
                    if (meta) {
                        lua_pushvalue(L, meta);
                        lua_setmetatable(L, -2);
                    }
                    c_.PushName(f->nameSlot);
                    lua_pushvalue(L, -2);
                    lua_rawset(L, t);
                }
                current = f;
                count = static_cast<lua_Integer>(lua_rawlen(L, t + 1));
            }
            if (IsMap(*f)) {
                if (wire != 2) Mismatch(*f, wire, at);
                const std::size_t n = Length(p, end, at);
                MapEntry(*f, p, p + n, t + 1, depth + 1);
                p += n;
            } else if (wire == 2 && PbPackable(f->type)) {
                const std::size_t n = Length(p, end, at);
                const char* stop = p + n;
                const int element = PbWireType(f->type);
                while (p < stop) {
                    if (Value(*f, element, p, stop, p, depth)) lua_rawseti(L, t + 1, ++count);
                }
            } else if (Value(*f, wire, p, end, at, depth)) {
                lua_rawseti(L, t + 1, ++count);
            }
            continue;
        }
        if (current) {
            lua_settop(L, t);
            current = nullptr;
        }
        if (IsMessage(*f) && wire == f->wire) {
            // A message field seen twice merges, as the standard reads it.
            c_.PushName(f->nameSlot);
            if (lua_rawget(L, t) == LUA_TTABLE && f->oneof < 0) {
                const PbType& sub = MessageType(*f);
                const char* stop = end;
                if (wire == 2) {
                    const std::size_t n = Length(p, end, at);
                    stop = p + n;
                    Message(sub, p, stop, depth + 1, -1, false);
                } else {
                    Message(sub, p, end, depth + 1, f->number, false);
                }
                Finish(sub, depth + 1);
                c_.PushName(f->nameSlot);
                lua_insert(L, -2);
                lua_rawset(L, t);
                continue;
            }
            lua_pop(L, 1);
        }
        c_.PushName(f->nameSlot);
        if (!Value(*f, wire, p, end, at, depth)) {
            lua_pop(L, 1);
            continue;
        }
        lua_rawset(L, t);
        if (f >= own && f < own + owned) {
            const auto i = static_cast<std::size_t>(f - own);
            if (i < kSeenFields) seen[i / 64] |= std::uint64_t{1} << (i % 64);
        }
        if (f->oneof >= 0) {
            // One member at a time: the one read last stays, and the oneof's name says which.
            for (const PbField* other : type.fields) {
                if (other != f && other->oneof == f->oneof) {
                    c_.PushName(other->nameSlot);
                    lua_pushnil(L);
                    lua_rawset(L, t);
                }
            }
            const std::string& oneof = type.oneofs[static_cast<std::size_t>(f->oneof)];
            lua_pushlstring(L, oneof.data(), oneof.size());
            c_.PushName(f->nameSlot);
            lua_rawset(L, t);
        }
    }
    if (group >= 0) throw PbError("un-finished group at offset " + std::to_string(Offset(p)));
    lua_settop(L, t);
    FillDefaults(type, fresh ? seen : nullptr);
}

void PbDecoder::MapEntry(const PbField& field, const char* p, const char* end, int map, int depth) {
    const PbType& entry = *field.resolved;
    const PbField* keyField = entry.FindField(1);
    const PbField* valueField = entry.FindField(2);
    const int top = lua_gettop(L);
    bool haveKey = false;
    bool haveValue = false;
    lua_pushnil(L);  // key at top + 1
    lua_pushnil(L);  // value at top + 2
    while (p < end) {
        const char* at = p;
        const std::uint64_t tag = Varint(p, end);
        const int wire = static_cast<int>(tag & 7);
        const std::uint64_t number = tag >> 3;
        const PbField* f = number == 1 ? keyField : number == 2 ? valueField : nullptr;
        if (!f || number == 0) {
            if (number == 0) throw PbError("invalid tag at offset " + std::to_string(Offset(at)));
            Skip(wire, static_cast<std::int32_t>(number), p, end, at, depth);
            continue;
        }
        if (!Value(*f, wire, p, end, at, depth)) {
            // An enum number the closed enum does not name: the standard drops the entry.
            lua_settop(L, top);
            return;
        }
        lua_replace(L, top + static_cast<int>(number));
        (number == 1 ? haveKey : haveValue) = true;
    }
    if (!haveKey && keyField) {
        PbPushFieldDefault(c_, *keyField);
        lua_replace(L, top + 1);
    }
    if (!haveValue && valueField) {
        DefaultValue(*valueField, depth);
        lua_replace(L, top + 2);
    }
    // A hand-made schema may key a map by a float: NaN cannot be a Lua key.
    const bool nan = lua_type(L, top + 1) == LUA_TNUMBER && !lua_isinteger(L, top + 1) &&
                     lua_tonumber(L, top + 1) != lua_tonumber(L, top + 1);
    if (!nan && !lua_isnil(L, top + 1) && !lua_isnil(L, top + 2)) lua_rawset(L, map);
    lua_settop(L, top);
}

void PbDecoder::DefaultValue(const PbField& field, int depth) {
    if (IsMessage(field)) {
        NewMessage(MessageType(field));
        FillDefaults(MessageType(field), kNoneSeen);
        Finish(MessageType(field), depth + 1);
    } else {
        PbPushFieldDefault(c_, field);
    }
}

bool PbDecoder::Value(const PbField& f, int wire, const char*& p, const char* end, const char* at, int depth) {
    if (wire != f.wire) Mismatch(f, wire, at);
    switch (f.type) {
        case PbScalar::Int32: lua_pushinteger(L, static_cast<std::int32_t>(Varint(p, end))); return true;
        case PbScalar::UInt32: lua_pushinteger(L, static_cast<std::uint32_t>(Varint(p, end))); return true;
        case PbScalar::SInt32: {
            const auto v = static_cast<std::uint32_t>(Varint(p, end));
            lua_pushinteger(L, static_cast<std::int32_t>((v >> 1) ^ (0u - (v & 1))));
            return true;
        }
        case PbScalar::Int64: PbPushInt64(L, c_.options.int64, Varint(p, end), true); return true;
        case PbScalar::UInt64: PbPushInt64(L, c_.options.int64, Varint(p, end), false); return true;
        case PbScalar::SInt64: {
            const std::uint64_t v = Varint(p, end);
            PbPushInt64(L, c_.options.int64, (v >> 1) ^ (0 - (v & 1)), true);
            return true;
        }
        case PbScalar::Bool: lua_pushboolean(L, Varint(p, end) != 0); return true;
        case PbScalar::Enum: {
            const auto number = static_cast<std::int32_t>(Varint(p, end));
            const PbType* e = f.resolved && f.resolved->isEnum ? f.resolved : nullptr;
            const PbEnumValue* v = e ? e->FindValue(number) : nullptr;
            if (!v && e && !e->proto3) return false;
            if (v && c_.options.enumAsName) {
                c_.PushName(v->nameSlot);
            } else {
                lua_pushinteger(L, number);
            }
            return true;
        }
        case PbScalar::Fixed32:
        case PbScalar::SFixed32:
        case PbScalar::Float: {
            if (end - p < 4) {
                throw PbError("un-finished bytes (len 4 at offset " + std::to_string(Offset(at)) + ")");
            }
            const std::uint32_t v = Fixed32(p);
            p += 4;
            if (f.type == PbScalar::Fixed32) {
                lua_pushinteger(L, v);
            } else if (f.type == PbScalar::SFixed32) {
                lua_pushinteger(L, static_cast<std::int32_t>(v));
            } else {
                float x;
                std::memcpy(&x, &v, 4);
                lua_pushnumber(L, x);
            }
            return true;
        }
        case PbScalar::Fixed64:
        case PbScalar::SFixed64:
        case PbScalar::Double: {
            if (end - p < 8) {
                throw PbError("un-finished bytes (len 8 at offset " + std::to_string(Offset(at)) + ")");
            }
            const std::uint64_t v = Fixed64(p);
            p += 8;
            if (f.type == PbScalar::Double) {
                double x;
                std::memcpy(&x, &v, 8);
                lua_pushnumber(L, x);
            } else {
                PbPushInt64(L, c_.options.int64, v, f.type == PbScalar::SFixed64);
            }
            return true;
        }
        case PbScalar::String:
        case PbScalar::Bytes: {
            const std::size_t n = Length(p, end, at);
            lua_pushlstring(L, p, n);
            p += n;
            return true;
        }
        case PbScalar::Message: {
            const std::size_t n = Length(p, end, at);
            const char* stop = p + n;
            const PbType& sub = MessageType(f);
            NewMessage(sub);
            Message(sub, p, stop, depth + 1, -1, true);
            p = stop;
            Finish(sub, depth + 1);
            return true;
        }
        case PbScalar::Group: {
            const PbType& sub = MessageType(f);
            NewMessage(sub);
            Message(sub, p, end, depth + 1, f.number, true);
            Finish(sub, depth + 1);
            return true;
        }
    }
    return false;
}

}  // namespace rook::lua
