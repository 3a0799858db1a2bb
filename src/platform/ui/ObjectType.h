#pragma once
// The kinds of display object a package describes, with their names in package files.

#include <optional>
#include <string>
#include <string_view>

namespace rook::ui {

enum class ObjectType { Image, Graph, Group, Text, TextInput, Loader, Component, Button, ProgressBar, List };

std::string_view ObjectTypeName(ObjectType type);
std::optional<ObjectType> ParseObjectType(std::string_view name);

}  // namespace rook::ui
