#pragma once
// A toolkit enumeration's number as a script sets it: refused with an error that names the
// property, rather than kept as a value the toolkit has no case for.

#include <string>

#include "lua/bind/LuaError.h"

namespace rook::lua {

template <typename E>
E EnumValue(int value, int count, const char* what) {
    if (value < 0 || value >= count) {
        throw ConversionError(std::string(what) + " " + std::to_string(value) + " is not one of its values");
    }
    return static_cast<E>(value);
}

}  // namespace rook::lua
