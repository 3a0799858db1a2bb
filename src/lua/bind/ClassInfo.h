#pragma once
// What the binding knows of one C++ class exposed to scripts, a single record for the whole
// process: its script name, its base class and the few operations the shared metamethods
// need. Each environment keeps the class's metatable in its registry, keyed by this record.

#include <cstddef>
#include <string>
#include <typeinfo>

struct lua_State;

namespace rook::lua {

struct ClassInfo {
    explicit ClassInfo(const std::type_info& t) noexcept : type(&t) {}
    ClassInfo(const ClassInfo&) = delete;
    ClassInfo& operator=(const ClassInfo&) = delete;

    const std::type_info* type;
    std::string name;  // the script name; empty until a builder exposes the class
    const ClassInfo* base = nullptr;
    void* (*toBase)(void*) = nullptr;  // a pointer to this class made a pointer to `base`
    // Each takes pointers to this class.
    bool (*isDestroyed)(void*) = nullptr;  // engine objects only
    std::string (*describe)(void*) = nullptr;
    bool (*equals)(void*, void*) = nullptr;
    bool (*less)(void*, void*) = nullptr;
    // The native bytes the object keeps alive (NativeMemory.h); null for classes that hold
    // nothing worth counting.
    std::size_t (*nativeBytes)(void*) = nullptr;
    // Builds the metatable on first use, for classes no script face installs (event objects).
    void (*install)(lua_State*) = nullptr;

    // The script name, or the C++ name for a class no script face exposed.
    std::string DisplayName() const;
};

template <class T>
ClassInfo& ClassOf() noexcept {
    static ClassInfo info(typeid(T));
    return info;
}

// Exposed classes by C++ type, so that an object reached through a base pointer is pushed as
// the class it really is.
void RegisterDynamicType(const ClassInfo& info);
const ClassInfo* FindDynamicType(const std::type_info& type) noexcept;

}  // namespace rook::lua
