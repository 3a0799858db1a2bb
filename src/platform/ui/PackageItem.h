#pragma once
// One item of a UI package as its description gives it: what it is, and for a component,
// what to build (children, controllers, transitions). Objects are built from it on demand.

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/ListLayout.h"
#include "platform/ui/ObjectType.h"

namespace rook::ui {

enum class PackageItemType { Component, Image, Font, Sound, Atlas, Misc };

// A rectangle of a picture in its pixels, counted from the picture's top left.
struct ItemRect {
    float x = 0, y = 0, width = 0, height = 0;
};

// How much of an image or loader shows: the part `amount` (0..1) of it, measured from `origin`.
enum class FillMethod { None, Horizontal, Vertical };
enum class FillOrigin { Left, Right, Top, Bottom };
struct Fill {
    FillMethod method = FillMethod::None;
    FillOrigin origin = FillOrigin::Left;
    float amount = 1;
};

// An item a list entry declares: built from `url` (the list's default item when empty).
struct ListItemDesc {
    std::string url;
    std::string name;
    std::string title;  // buttons
};

struct ListDesc {
    ListLayoutType layout = ListLayoutType::SingleColumn;
    int lineGap = 0, columnGap = 0, lineCount = 0, columnCount = 0;
    AlignType align = AlignType::Left;
    VertAlignType verticalAlign = VertAlignType::Top;
    ListSelectionMode selectionMode = ListSelectionMode::Single;
    std::string defaultItem;  // a ui:// URL
    bool isVirtual = false;
    std::vector<ListItemDesc> items;
};

struct ChildDesc {
    ObjectType type = ObjectType::Image;
    std::string name;
    std::string src;  // component children: an item id of the same package, or a ui:// URL
    float x = 0, y = 0, width = 0, height = 0, alpha = 1;
    bool visible = true;
    std::string text;  // text fields; the title of a button
    std::string textKey;  // the string name its translated text is installed under (Translations)
    std::string font;
    AlignType textAlign = AlignType::Left;  // text fields
    VertAlignType textVerticalAlign = VertAlignType::Top;
    std::string url;  // loaders
    std::optional<double> value, min, max;  // progress bars
    Fill fill;  // images and loaders
    ListDesc list;  // lists
};

struct ControllerDesc {
    std::string name;
    std::vector<std::string> pageIds;
    std::vector<std::string> pageNames;
    int selected = 0;
};

struct TransitionStepDesc {
    float time = 0;
    float duration = 0;  // 0: the value is set at `time`; else it moves there linearly
    std::string target;  // a child's name; "" is the component itself
    std::string property;
    float value = 0;
};

struct TransitionDesc {
    std::string name;
    std::vector<TransitionStepDesc> steps;
};

struct PackageItem {
    std::string packageId;
    std::string packageName;
    std::string id;
    std::string name;
    PackageItemType type = PackageItemType::Misc;
    float width = 0, height = 0;
    // Components: the class the item is built as (Component, Button or ProgressBar).
    ObjectType objectType = ObjectType::Component;
    std::vector<ChildDesc> children;
    std::vector<ControllerDesc> controllers;
    std::vector<TransitionDesc> transitions;
    std::string title;
    double value = 0, min = 0, max = 100;
    std::string file;  // images, fonts, sounds, atlases: the resource the item stands for
    // Images of an atlas: the atlas item's id, and the image's rectangle of the atlas picture
    // (`file` is then the atlas's file).
    std::string atlas;
    std::optional<ItemRect> rect;
    // Images: the stretching middle of a nine-slice picture, in the image's own pixels.
    std::optional<ItemRect> scale9Grid;

    // "ui://" + package id + item id.
    std::string url() const;
};

}  // namespace rook::ui
