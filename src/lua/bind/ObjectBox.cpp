/*
 * Wraps C++ objects in Lua userdata and implements the metamethods that act on them. Push finds or
 * makes the userdata for an object through a weak cache in the registry, gives it its class's
 * metatable and has Measure account for the native bytes it holds. The other functions recognise a
 * box with To, then walk the ClassInfo chain from the box's class towards its bases, converting
 * the object pointer at each step. The bytes charged are recorded in the box, so Gc gives back the
 * same amount.
 */
#include "lua/bind/ObjectBox.h"

#include <new>
#include <stdexcept>
#include <string>
#include <utility>

#include "lua/bind/NativeMemory.h"

namespace rook::lua::box {

// Only the address matters: it is the metatable key by which To recognises a box.
const char kMarker = 0;

namespace {

const char kCacheKey = 0;

// The weak-valued table from object identity to its userdata.
void PushCache(lua_State* L) {
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, &kCacheKey) == LUA_TTABLE) return;
    lua_pop(L, 1);
    lua_createtable(L, 0, 64);
    lua_createtable(L, 0, 1);
    // Weak values let the cache find a userdata without keeping it alive; a strong table would
    // hold every pushed object until the state closes.
    lua_pushliteral(L, "v");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    lua_pushvalue(L, -1);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &kCacheKey);
}

// Class of `box` that defines the comparison `op`, and the box's object as that class.
template <class Op>
const ClassInfo* FindOperation(const ObjectBox& box, Op ClassInfo::*op, void*& object) noexcept {
    object = box.object;
    for (const ClassInfo* c = box.cls; c; c = c->base) {
        if (c->*op) return c;
        // Without a conversion the pointer would no longer match the class, so bases beyond this
        // point are not searched.
        if (!c->toBase) break;
        object = c->toBase(object);
    }
    return nullptr;
}

// Runs the class's ordering on two boxes; false when either is not of a class that has one.
bool Less(lua_State* L, int a, int b, bool& comparable) noexcept {
    comparable = false;
    ObjectBox* x = To(L, a);
    ObjectBox* y = To(L, b);
    if (!x || !y) return false;
    void* px = nullptr;
    const ClassInfo* c = FindOperation(*x, &ClassInfo::less, px);
    if (!c) return false;
    // The left operand picks the class, and the right one must be of that class or derived from
    // it. If a derived class defines its own ordering, comparing it with a plain base object fails
    // here, even when the base has an ordering too.
    void* py = Cast(*y, *c);
    if (!py) return false;
    comparable = true;
    return c->less(px, py);
}

// The first class of the chain from `cls` that reports native bytes.
const ClassInfo* FindMeter(const ClassInfo& cls) noexcept {
    for (const ClassInfo* c = &cls; c; c = c->base) {
        if (c->nativeBytes) return c;
        // Stopping here guarantees that Measure can cast the object to the class found, since Cast
        // needs the same conversions.
        if (!c->toBase) break;
    }
    return nullptr;
}

}  // namespace

// Leaves the metatable on the stack when true and nothing when false. The registry key is the
// address of the ClassInfo, so a class must keep one ClassInfo for the life of the state.
bool PushMetatable(lua_State* L, const ClassInfo& info) {
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, &info) == LUA_TTABLE) return true;
    lua_pop(L, 1);
    if (!info.install) return false;
    info.install(L);
    // The registry is read again after installing, so success depends on the metatable really
    // being there.
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, &info) == LUA_TTABLE) return true;
    lua_pop(L, 1);
    return false;
}

// May install the metatable as a side effect, but leaves the stack as it was.
bool HasMetatable(lua_State* L, const ClassInfo& info) {
    if (!PushMetatable(L, info)) return false;
    lua_pop(L, 1);
    return true;
}

void Push(lua_State* L, std::shared_ptr<void> owner, void* object, const ClassInfo& cls, const void* identity) {
    lua_checkstack(L, 6);
    PushCache(L);
    if (lua_rawgetp(L, -1, identity) == LUA_TUSERDATA) {
        ObjectBox* found = To(L, -1);
        // One address can stand for two classes, such as an object and its first member. A box of
        // another class is not reused; the new one takes over the cache entry.
        if (found && found->cls == &cls) {
            // A reference made first without ownership takes it now that one is offered.
            if (!found->owner && owner) found->owner = std::move(owner);
            lua_remove(L, -2);
            // Native code may have grown the object since scripts last saw it.
            if (found->meter) Measure(L, *found);
            return;
        }
    }
    lua_pop(L, 1);
    if (!PushMetatable(L, cls)) {
        lua_pop(L, 1);
        throw std::logic_error("the C++ type " + cls.DisplayName() + " is not exposed to scripts");
    }
    void* memory = lua_newuserdatauv(L, sizeof(ObjectBox), 0);
    // The box is constructed before the metatable is attached, so no metamethod can meet raw
    // memory.
    auto* made = new (memory) ObjectBox{std::move(owner), object, &cls, identity, FindMeter(cls)};
    // From cache, metatable, userdata this gives cache, userdata, metatable; setting the metatable
    // and storing a second reference in the cache then leave just the userdata once the cache is
    // removed.
    lua_insert(L, -2);
    lua_setmetatable(L, -2);
    lua_pushvalue(L, -1);
    lua_rawsetp(L, -3, identity);
    lua_remove(L, -2);
    // Charging may run the collector, so this comes last, while the stack keeps the new userdata
    // alive.
    if (made->meter) Measure(L, *made);
}

// Settles only the difference from the last measurement: growing from 3 MiB to 5 MiB charges 2
// MiB, and shrinking to zero then releases 5 MiB. The caller must keep the userdata reachable, as
// charging can collect.
void Measure(lua_State* L, ObjectBox& b) {
    if (!b.meter || !b.object) return;
    // A reference's owner is an alias without a control block: it owns nothing.
    const std::size_t now = b.owner.use_count() ? b.meter->nativeBytes(Cast(b, *b.meter)) : 0;
    const std::size_t before = b.charged;
    if (now == before) return;
    // Recorded before charging, because a finalizer run by the collector may measure this same box
    // again and must start from the new figure.
    b.charged = now;
    NativeMemory& account = NativeMemory::Of(L);
    if (now > before) {
        account.Charge(L, now - before);
    } else {
        account.Release(before - now);
    }
}

// Returns null for anything that is not a box. A box may still hold a null object, for instance
// after Gc, so callers have to check that separately.
ObjectBox* To(lua_State* L, int index) noexcept {
    void* memory = lua_touserdata(L, index);
    // lua_touserdata also answers for light userdata, which are bare pointers with no box behind
    // them.
    if (!memory || lua_islightuserdata(L, index) || !lua_getmetatable(L, index)) return nullptr;
    const bool ours = lua_rawgetp(L, -1, &kMarker) != LUA_TNIL;
    lua_pop(L, 2);
    return ours ? static_cast<ObjectBox*>(memory) : nullptr;
}

// Converts towards bases only: a box of a derived class casts to its base, while a base box asked
// for the derived class gives null, whatever the object really is.
void* Cast(const ObjectBox& box, const ClassInfo& target) noexcept {
    void* object = box.object;
    for (const ClassInfo* c = box.cls; c; c = c->base) {
        if (c == &target) return object;
        if (!c->toBase) return nullptr;
        object = c->toBase(object);
    }
    return nullptr;
}

bool IsNull(lua_State* L, int index) noexcept {
    if (lua_isnoneornil(L, index)) return true;
    ObjectBox* b = To(L, index);
    if (!b) return false;
    if (!b->object) return true;
    void* object = b->object;
    for (const ClassInfo* c = b->cls; c; c = c->base) {
        // The nearest class with this check decides alone; its bases are not asked.
        if (c->isDestroyed) return c->isDestroyed(object);
        if (!c->toBase) break;
        object = c->toBase(object);
    }
    return false;
}

const char* TypeName(lua_State* L, int index) noexcept {
    if (ObjectBox* b = To(L, index); b && !b->cls->name.empty()) return b->cls->name.c_str();
    return luaL_typename(L, index);
}

int Gc(lua_State* L) {
    if (ObjectBox* b = To(L, 1)) {
        if (b->charged) NativeMemory::Of(L).Release(b->charged);
        // The emptied box keeps its class, since ToString and TypeName still read the name through
        // it.
        const ClassInfo* cls = b->cls;
        b->~ObjectBox();
        // A finalizer can run again on a resurrected value; leave nothing to release twice.
        new (b) ObjectBox{nullptr, nullptr, cls, nullptr};
    }
    return 0;
}

int Eq(lua_State* L) {
    ObjectBox* a = To(L, 1);
    ObjectBox* b = To(L, 2);
    bool equal = false;
    if (a && b) {
        // Two boxes of one object under different classes are equal here, without asking the
        // class.
        equal = a->identity == b->identity;
        void* pa = nullptr;
        if (const ClassInfo* c = !equal && a->object ? FindOperation(*a, &ClassInfo::equals, pa) : nullptr) {
            // As with ordering, only the left operand's class supplies the comparison; a right
            // operand that cannot be cast to it compares unequal rather than raising an error.
            if (void* pb = b->object ? Cast(*b, *c) : nullptr) equal = c->equals(pa, pb);
        }
    }
    lua_pushboolean(L, equal);
    return 1;
}

int Lt(lua_State* L) {
    bool comparable = false;
    const bool less = Less(L, 1, 2, comparable);
    if (!comparable) return luaL_error(L, "attempt to compare %s with %s", TypeName(L, 1), TypeName(L, 2));
    lua_pushboolean(L, less);
    return 1;
}

int Le(lua_State* L) {
    bool comparable = false;
    // Tests a <= b as not b < a, hence the swapped indices: for 2 and 2, "greater" is false and
    // the answer true. This relies on the ordering being total, as unordered values would count as
    // equal.
    const bool greater = Less(L, 2, 1, comparable);
    if (!comparable) return luaL_error(L, "attempt to compare %s with %s", TypeName(L, 1), TypeName(L, 2));
    lua_pushboolean(L, !greater);
    return 1;
}

int ToString(lua_State* L) {
    ObjectBox* b = To(L, 1);
    if (!b || !b->object) {
        lua_pushfstring(L, "%s: null", b ? b->cls->name.c_str() : luaL_typename(L, 1));
        return 1;
    }
    void* object = nullptr;
    // A description that throws must not let the exception pass into Lua, so it falls back to the
    // class name and identity below.
    if (const ClassInfo* c = FindOperation(*b, &ClassInfo::describe, object)) {
        bool failed = false;
        {
            std::string text;
            try {
                text = c->describe(object);
            } catch (...) {
                failed = true;
            }
            if (!failed) lua_pushlstring(L, text.data(), text.size());
        }
        if (!failed) return 1;
    }
    lua_pushfstring(L, "%s: %p", b->cls->name.c_str(), b->identity);
    return 1;
}

}  // namespace rook::lua::box
