#pragma once
// A Lua error as native code sees it: the message Lua raised and, for an error raised while a
// chunk ran, the Lua traceback of that moment. what() gives both.

#include <stdexcept>
#include <string>

namespace rook::lua {

class LuaError : public std::runtime_error {
public:
    explicit LuaError(std::string message, std::string traceback = {});

    const std::string& message() const noexcept { return message_; }
    const std::string& traceback() const noexcept { return traceback_; }

private:
    std::string message_;
    std::string traceback_;
};

// A Lua value that does not have the C++ type asked for: "number expected, got string".
class ConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace rook::lua
