#pragma once
// The demo game's protocol (examples/game/Proto), compiled by protoc at build time and
// embedded: a serialized FileDescriptorSet, the game server's schema unless --schema names one.

#include <string_view>

namespace rook::serve {

std::string_view DemoSchemaBytes();

}  // namespace rook::serve
