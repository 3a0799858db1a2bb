/*
 * Maps object types to their package-file names and back through one shared table, so the two
 * directions cannot disagree. Both lookups scan it in order.
 */
#include "platform/ui/ObjectType.h"

#include <array>
#include <utility>

namespace rook::ui {
namespace {

constexpr std::array<std::pair<ObjectType, std::string_view>, 10> kNames{{
    {ObjectType::Image, "image"},
    {ObjectType::Graph, "graph"},
    {ObjectType::Group, "group"},
    {ObjectType::Text, "text"},
    {ObjectType::TextInput, "input"},
    {ObjectType::Loader, "loader"},
    {ObjectType::Component, "component"},
    {ObjectType::Button, "button"},
    {ObjectType::ProgressBar, "progressBar"},
    {ObjectType::List, "list"},
}};

}  // namespace

std::string_view ObjectTypeName(ObjectType type) {
    for (const auto& [t, name] : kNames) {
        if (t == type) return name;
    }
    // Reached for a value outside the table; ParseObjectType does not accept this word back.
    return "unknown";
}

std::optional<ObjectType> ParseObjectType(std::string_view name) {
    for (const auto& [t, n] : kNames) {
        if (n == name) return t;
    }
    // Matching is exact, so "Image" or an empty name gives no type.
    return std::nullopt;
}

}  // namespace rook::ui
