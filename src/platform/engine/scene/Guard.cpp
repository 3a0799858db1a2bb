#include "platform/engine/scene/Guard.h"

#include <string>

#include "platform/engine/device/Console.h"

namespace rook::engine {

void Guard::Report(const Object& subject, std::string_view step, std::string_view message) noexcept {
    try {
        Console::Error(std::string(step) + " of " + subject.Describe() + " failed: " + std::string(message));
    } catch (...) {
        // Out of memory while reporting: nothing better to do than drop the line.
    }
}

void Guard::Report(std::string_view step, std::string_view message) noexcept {
    try {
        Console::Error(std::string(step) + " failed: " + std::string(message));
    } catch (...) {
    }
}

}  // namespace rook::engine
