/*
 * Joins message and traceback into the text what() returns.
 */
#include "lua/bind/LuaError.h"

#include <utility>

namespace rook::lua {

namespace {

std::string Joined(const std::string& message, const std::string& traceback) {
    return traceback.empty() ? message : message + "\n" + traceback;
}

}  // namespace

// The base is initialized before the members, so Joined reads both strings before they are moved
// from.
LuaError::LuaError(std::string message, std::string traceback)
    : std::runtime_error(Joined(message, traceback)), message_(std::move(message)), traceback_(std::move(traceback)) {}

}  // namespace rook::lua
