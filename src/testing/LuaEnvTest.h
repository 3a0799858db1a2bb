#pragma once
// For the binding's tests: an environment, a chunk's first value, and a chunk's error text.

#include <gtest/gtest.h>

#include <string>

#include "lua/bind/LuaEnv.h"
#include "lua/bind/LuaError.h"

namespace rook::lua {

class LuaEnvTest : public ::testing::Test {
protected:
    LuaRef Eval(const std::string& chunk) { return env.DoString(chunk).at(0); }
    // "" when the chunk runs without error.
    std::string ErrorOf(const std::string& chunk) {
        try {
            env.DoString(chunk);
        } catch (const LuaError& e) {
            return e.message();
        }
        return "";
    }

    LuaEnv env;
};

}  // namespace rook::lua
