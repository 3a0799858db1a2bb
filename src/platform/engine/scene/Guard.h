#pragma once
// Engine callbacks (lifecycle moments, timed calls, messages, routines) run guarded: an
// exception escaping one is reported on the error channel and ends that callback only, so one
// failing component cannot stop the frame for the others.

#include <exception>
#include <string_view>

#include "platform/engine/scene/Object.h"

namespace rook::engine {

class Guard {
public:
    // Runs `callback` for `subject`; false when it threw. `step` names the moment ("Update").
    template <class F>
    static bool Run(const Object& subject, std::string_view step, F&& callback) noexcept {
        try {
            callback();
            return true;
        } catch (const std::exception& e) {
            Report(subject, step, e.what());
        } catch (...) {
            Report(subject, step, "unknown exception");
        }
        return false;
    }

    // "<step> of <subject> failed: <message>" on the error channel.
    static void Report(const Object& subject, std::string_view step, std::string_view message) noexcept;
    static void Report(std::string_view step, std::string_view message) noexcept;
};

}  // namespace rook::engine
