/*
 * Holds the helper in a function-local static, ready even for calls from other static
 * initialisers; setting a null helper turns forwarding off again.
 */
#include "util/OMDebugLogger.h"

#include <utility>

namespace rook::OMDebugger::Runtime {
namespace {
std::shared_ptr<ILogHelper>& Helper() {
    static std::shared_ptr<ILogHelper> h;
    return h;
}
}  // namespace

void OMDebugLogger::SetLogHelper(std::shared_ptr<ILogHelper> logHelper) { Helper() = std::move(logHelper); }

void OMDebugLogger::Forward(LogLevel level, const std::string& message) {
    if (auto& h = Helper()) h->Log(level, message);
}

}  // namespace rook::OMDebugger::Runtime
