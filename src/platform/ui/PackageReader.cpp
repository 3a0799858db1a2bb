/*
 * Parses a package description and turns it into item records, stopping at the first problem with
 * a message that begins with its place. Read checks the document, its id and its name, then has
 * ReadItem build the items in order; that calls down to the child, controller and transition
 * readers, which take single fields through small typed getters. A second pass over the finished
 * items resolves atlas references, since these may point forward. A failure throws, so a partly
 * filled package never reaches the caller.
 */
#include "platform/ui/PackageReader.h"

#include <algorithm>
#include <set>
#include <utility>

#include <nlohmann/json.hpp>

namespace rook::ui {
namespace {

using nlohmann::json;

// Being noreturn lets functions such as ItemType and Choice end on a call to it without returning
// a value. Callers extend `where` on the way down, which gives messages like: item 2 ("Main")
// child 0: unknown child type "x".
[[noreturn]] void Fail(const std::string& where, const std::string& what) {
    throw std::runtime_error(where + ": " + what);
}

// An absent key gives an empty string unless it is required. A required key holding "" still
// passes, which is why Read tests ids for emptiness itself. A JSON null counts as present and
// fails as not being a string.
std::string Text(const json& object, const char* key, const std::string& where, bool required = false) {
    auto it = object.find(key);
    if (it == object.end()) {
        if (required) Fail(where, std::string("missing \"") + key + "\"");
        return {};
    }
    if (!it->is_string()) Fail(where, std::string("\"") + key + "\" must be a string");
    return it->get<std::string>();
}

// The fallback stands in for an absent key, not for a value of the wrong kind: "5" in quotes
// fails.
double Number(const json& object, const char* key, double fallback, const std::string& where) {
    auto it = object.find(key);
    if (it == object.end()) return fallback;
    if (!it->is_number()) Fail(where, std::string("\"") + key + "\" must be a number");
    return it->get<double>();
}

// Keeps "not given" apart from 0, so a child that says "value": 0 differs from one that leaves it
// out.
std::optional<double> OptionalNumber(const json& object, const char* key, const std::string& where) {
    if (!object.contains(key)) return std::nullopt;
    return Number(object, key, 0, where);
}

bool Flag(const json& object, const char* key, bool fallback, const std::string& where) {
    auto it = object.find(key);
    if (it == object.end()) return fallback;
    if (!it->is_boolean()) Fail(where, std::string("\"") + key + "\" must be true or false");
    return it->get<bool>();
}

const json& Array(const json& object, const char* key, const std::string& where) {
    // The result is a reference, so the empty case needs an array that outlives the call.
    // Otherwise it points into the caller's document and is good for as long as that is.
    static const json empty = json::array();
    auto it = object.find(key);
    if (it == object.end()) return empty;
    if (!it->is_array()) Fail(where, std::string("\"") + key + "\" must be an array");
    return *it;
}

// Needed before the getters: find on a JSON number or string reports every key as absent, so a
// wrong value would otherwise read as an object full of defaults.
void RequireObject(const json& value, const std::string& where) {
    if (!value.is_object()) Fail(where, "must be an object");
}

// [x, y, width, height], none negative.
ItemRect ReadRect(const json& object, const char* key, const std::string& where) {
    // at throws the JSON library's own exception for a missing key, so callers test contains
    // first.
    const json& value = object.at(key);
    const std::string what = std::string("\"") + key + "\" must be [x, y, width, height], none negative";
    if (!value.is_array() || value.size() != 4) Fail(where, what);
    float v[4];
    for (std::size_t i = 0; i < 4; ++i) {
        // Up to 1e6, whole numbers are exact as float, and so are sums of two of them, which the
        // grid check in ReadItem relies on.
        if (!value[i].is_number() || !(value[i].get<double>() >= 0) || value[i].get<double>() > 1e6) Fail(where, what);
        v[i] = static_cast<float>(value[i].get<double>());
    }
    return {v[0], v[1], v[2], v[3]};
}

Fill ReadFill(const json& object, const std::string& where) {
    Fill fill;
    const std::string method = Text(object, "fillMethod", where);
    // Leaving the method out and writing "none" mean the same.
    if (method.empty() || method == "none") fill.method = FillMethod::None;
    else if (method == "horizontal") fill.method = FillMethod::Horizontal;
    else if (method == "vertical") fill.method = FillMethod::Vertical;
    else Fail(where, "unknown fill method \"" + method + "\"");
    const bool vertical = fill.method == FillMethod::Vertical;
    // The default origin follows the axis: "vertical" without an origin starts at the top, since
    // the struct's own default of Left would not fit it.
    fill.origin = vertical ? FillOrigin::Top : FillOrigin::Left;
    const std::string origin = Text(object, "fillOrigin", where);
    if (!origin.empty()) {
        // An origin must lie on the method's axis. Method "none" counts as not vertical here, so
        // "left" and "right" pass with it while "top" and "bottom" fail.
        if (origin == "left" && !vertical) fill.origin = FillOrigin::Left;
        else if (origin == "right" && !vertical) fill.origin = FillOrigin::Right;
        else if (origin == "top" && vertical) fill.origin = FillOrigin::Top;
        else if (origin == "bottom" && vertical) fill.origin = FillOrigin::Bottom;
        else Fail(where, "fill origin \"" + origin + "\" does not go with fill method \"" + method + "\"");
    }
    const double amount = Number(object, "fillAmount", 1, where);
    // Written as a negated range so that a NaN would fail too; both ends are allowed.
    if (!(amount >= 0 && amount <= 1)) Fail(where, "\"fillAmount\" must be within 0..1");
    fill.amount = static_cast<float>(amount);
    return fill;
}

PackageItemType ItemType(const std::string& name, const std::string& where) {
    if (name == "component") return PackageItemType::Component;
    if (name == "image") return PackageItemType::Image;
    if (name == "font") return PackageItemType::Font;
    if (name == "sound") return PackageItemType::Sound;
    if (name == "atlas") return PackageItemType::Atlas;
    if (name == "misc") return PackageItemType::Misc;
    // There is no default type: an empty or differently cased name such as "Image" ends here as
    // well.
    Fail(where, "unknown item type \"" + name + "\"");
}

// A whole number within [lo, hi].
int Whole(const json& object, const char* key, int lo, int hi, const std::string& where) {
    const double v = Number(object, key, 0, where);
    // The range is tested first because converting a double that does not fit an int is undefined.
    // Then 2.5 fails, as the cast gives 2, while 2.0 passes. An absent key reads as 0, so the
    // range a caller gives has to include 0.
    if (!(v >= lo && v <= hi) || v != static_cast<int>(v)) {
        Fail(where, std::string("\"") + key + "\" must be a whole number within " + std::to_string(lo) + ".." +
                        std::to_string(hi));
    }
    return static_cast<int>(v);
}

// Looks a word up in a table of names. The first entry doubles as the default for an absent or
// empty key, so reordering a table changes what packages get when they say nothing.
template <typename E, std::size_t N>
E Choice(const json& object, const char* key, const std::pair<const char*, E> (&names)[N], const std::string& where) {
    const std::string name = Text(object, key, where);
    if (name.empty()) return names[0].second;
    for (const auto& [n, e] : names) {
        if (name == n) return e;
    }
    Fail(where, std::string("unknown ") + key + " \"" + name + "\"");
}

// A bare item id names an item of this package.
std::string ItemUrl(const std::string& ref, const std::string& packageId) {
    if (ref.empty() || ref.starts_with("ui://")) return ref;
    return "ui://" + packageId + ref;
}

// ReadChild refuses these on children that are not lists. "align" and "verticalAlign" are left out
// because text children use them too. A new list key belongs here as well as in ReadList.
constexpr const char* kListKeys[] = {"layout",       "lineGap",       "columnGap", "lineCount", "columnCount",
                                     "selectionMode", "defaultItem", "virtual",   "items"};

// Lists place their content by these, text fields their lines.
constexpr std::pair<const char*, AlignType> kAligns[] = {
    {"left", AlignType::Left}, {"center", AlignType::Center}, {"right", AlignType::Right}};
constexpr std::pair<const char*, VertAlignType> kVertAligns[] = {
    {"top", VertAlignType::Top}, {"middle", VertAlignType::Middle}, {"bottom", VertAlignType::Bottom}};

// `value` is the child's own object: list settings sit beside its name and position, not in a
// nested object.
ListDesc ReadList(const json& value, const std::string& where, const std::string& packageId) {
    static constexpr std::pair<const char*, ListLayoutType> kLayouts[] = {
        {"column", ListLayoutType::SingleColumn},
        {"row", ListLayoutType::SingleRow},
        {"flowHorizontal", ListLayoutType::FlowHorizontal},
        {"flowVertical", ListLayoutType::FlowVertical},
        {"pagination", ListLayoutType::Pagination}};
    static constexpr std::pair<const char*, ListSelectionMode> kModes[] = {
        {"single", ListSelectionMode::Single}, {"multiple", ListSelectionMode::Multiple},
        {"none", ListSelectionMode::None}};
    ListDesc list;
    list.layout = Choice(value, "layout", kLayouts, where);
    // Gaps may be negative, which the counts below may not.
    list.lineGap = Whole(value, "lineGap", -10000, 10000, where);
    list.columnGap = Whole(value, "columnGap", -10000, 10000, where);
    list.lineCount = Whole(value, "lineCount", 0, 10000, where);
    list.columnCount = Whole(value, "columnCount", 0, 10000, where);
    list.align = Choice(value, "align", kAligns, where);
    list.verticalAlign = Choice(value, "verticalAlign", kVertAligns, where);
    list.selectionMode = Choice(value, "selectionMode", kModes, where);
    // Has to be set before the entries are read, since an entry without a URL is accepted on the
    // strength of it.
    list.defaultItem = ItemUrl(Text(value, "defaultItem", where), packageId);
    list.isVirtual = Flag(value, "virtual", false, where);
    const json& items = Array(value, "items", where);
    // An empty "items" array is allowed on a virtual list; one entry is enough to fail.
    if (list.isVirtual && !items.empty()) Fail(where, "a virtual list has no declared \"items\"");
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::string at = where + " list item " + std::to_string(i);
        RequireObject(items[i], at);
        ListItemDesc item;
        item.url = ItemUrl(Text(items[i], "url", at), packageId);
        item.name = Text(items[i], "name", at);
        item.title = Text(items[i], "title", at);
        // The entry keeps its empty URL when the default covers it; the default is not copied in.
        if (item.url.empty() && list.defaultItem.empty()) Fail(at, "no \"url\" and the list has no \"defaultItem\"");
        list.items.push_back(std::move(item));
    }
    return list;
}

// Reads the fields shared by the child kinds first, then those of its own kind. Keys of another
// kind are refused for fills, lists and alignment, so a misplaced setting is reported instead of
// ignored.
ChildDesc ReadChild(const json& value, const std::string& where, const std::string& packageId) {
    RequireObject(value, where);
    ChildDesc child;
    std::string type = Text(value, "type", where, true);
    auto parsed = ParseObjectType(type);
    if (!parsed) Fail(where, "unknown child type \"" + type + "\"");
    child.type = *parsed;
    child.name = Text(value, "name", where);
    // Kept as written, unlike list URLs, which ItemUrl completes: a bare item id stays bare here.
    child.src = Text(value, "src", where);
    // An image child may show an image item of the package; other kinds have no item to be.
    bool built = child.type == ObjectType::Component || child.type == ObjectType::Button ||
                 child.type == ObjectType::ProgressBar || child.type == ObjectType::Image;
    if (!child.src.empty() && !built) Fail(where, "\"src\" is for component and image children only");
    child.x = static_cast<float>(Number(value, "x", 0, where));
    child.y = static_cast<float>(Number(value, "y", 0, where));
    child.width = static_cast<float>(Number(value, "width", 0, where));
    child.height = static_cast<float>(Number(value, "height", 0, where));
    child.alpha = static_cast<float>(Number(value, "alpha", 1, where));
    child.visible = Flag(value, "visible", true, where);
    child.text = Text(value, "text", where);
    child.textKey = Text(value, "textKey", where);
    child.font = Text(value, "font", where);
    child.url = Text(value, "url", where);
    // Left empty when absent, where ReadItem instead fills in 0, 0 and 100 for the component item.
    child.value = OptionalNumber(value, "value", where);
    child.min = OptionalNumber(value, "min", where);
    child.max = OptionalNumber(value, "max", where);
    const bool fills = child.type == ObjectType::Image || child.type == ObjectType::Loader;
    // Tests for the keys themselves, so even "fillAmount": 1, which equals the default, fails on a
    // text child.
    if (!fills && (value.contains("fillMethod") || value.contains("fillOrigin") || value.contains("fillAmount"))) {
        Fail(where, "fill is for image and loader children only");
    }
    if (fills) child.fill = ReadFill(value, where);
    if (child.type == ObjectType::List) {
        child.list = ReadList(value, where, packageId);
    } else {
        // Lists returned their settings above; for other kinds the mere presence of a list key is
        // an error, whatever its value.
        for (const char* key : kListKeys) {
            if (value.contains(key)) Fail(where, std::string("\"") + key + "\" is for list children only");
        }
        if (child.type == ObjectType::Text || child.type == ObjectType::TextInput) {
            child.textAlign = Choice(value, "align", kAligns, where);
            child.textVerticalAlign = Choice(value, "verticalAlign", kVertAligns, where);
        } else {
            for (const char* key : {"align", "verticalAlign"}) {
                if (value.contains(key)) Fail(where, std::string("\"") + key + "\" is for list and text children only");
            }
        }
    }
    return child;
}

// Pages come in two forms, a plain name or an object with "id" and "name", and one array may mix
// them. Ids and names go into parallel vectors, so each branch must push to both.
ControllerDesc ReadController(const json& value, const std::string& where) {
    RequireObject(value, where);
    ControllerDesc controller;
    controller.name = Text(value, "name", where, true);
    const json& pages = Array(value, "pages", where);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        std::string at = where + " page " + std::to_string(i);
        if (pages[i].is_string()) {
            // A page given by name takes its index as id: ["up", "down"] gets ids "0" and "1".
            controller.pageIds.push_back(std::to_string(i));
            controller.pageNames.push_back(pages[i].get<std::string>());
        } else {
            RequireObject(pages[i], at);
            std::string id = Text(pages[i], "id", at);
            // An object without an id falls back to its index in the same way.
            controller.pageIds.push_back(id.empty() ? std::to_string(i) : id);
            controller.pageNames.push_back(Text(pages[i], "name", at));
        }
    }
    double selected = Number(value, "selected", 0, where);
    // Index 0 is let through even with no pages, as it is the default. With 3 pages, 1 and 2 pass
    // while 3, -1 and 1.5 fail. The range tests come before the cast, which could overflow
    // otherwise.
    if (selected != 0 && (selected < 0 || selected >= static_cast<double>(pages.size()) ||
                          selected != static_cast<int>(selected))) {
        Fail(where, "\"selected\" is not a page index");
    }
    controller.selected = static_cast<int>(selected);
    return controller;
}

// `childNames` holds the names of the component's children, so a step aimed at a missing child
// fails while loading and not when it plays.
TransitionDesc ReadTransition(const json& value, const std::string& where, const std::set<std::string>& childNames) {
    static const std::set<std::string> kProperties{"x", "y", "width", "height", "alpha", "visible"};
    RequireObject(value, where);
    TransitionDesc transition;
    transition.name = Text(value, "name", where, true);
    const json& steps = Array(value, "steps", where);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        std::string at = where + " step " + std::to_string(i);
        RequireObject(steps[i], at);
        TransitionStepDesc step;
        step.time = static_cast<float>(Number(steps[i], "time", 0, at));
        step.duration = static_cast<float>(Number(steps[i], "duration", 0, at));
        if (!(step.time >= 0) || !(step.duration >= 0)) Fail(at, "\"time\" and \"duration\" must not be negative");
        step.target = Text(steps[i], "target", at);
        // An empty target means the component itself and skips the lookup.
        if (!step.target.empty() && !childNames.contains(step.target)) {
            Fail(at, "no child named \"" + step.target + "\"");
        }
        step.property = Text(steps[i], "property", at, true);
        if (!kProperties.contains(step.property)) Fail(at, "unknown property \"" + step.property + "\"");
        const auto& v = steps[i].find("value");
        // The value has no default, unlike the time and duration, which fall back to 0.
        if (v == steps[i].end()) Fail(at, "missing \"value\"");
        // Steps store a float, so true becomes 1 and false 0. This goes by the value's JSON type,
        // not by the property, so "visible" may also be given as a number.
        if (v->is_boolean()) step.value = v->get<bool>() ? 1.0f : 0.0f;
        else step.value = static_cast<float>(Number(steps[i], "value", 0, at));
        transition.steps.push_back(step);
    }
    return transition;
}

// Copies the package's id and name into the item, so Read must have settled both before calling
// it.
std::shared_ptr<PackageItem> ReadItem(const json& value, const std::string& where, const PackageData& package) {
    RequireObject(value, where);
    auto item = std::make_shared<PackageItem>();
    item->packageId = package.id;
    item->packageName = package.name;
    item->id = Text(value, "id", where, true);
    item->name = Text(value, "name", where, true);
    // From here on messages carry the item's name besides its index.
    std::string at = where + " (\"" + item->name + "\")";
    item->type = ItemType(Text(value, "type", at, true), at);
    item->width = static_cast<float>(Number(value, "width", 0, at));
    item->height = static_cast<float>(Number(value, "height", 0, at));
    item->file = Text(value, "file", at);
    const bool image = item->type == PackageItemType::Image;
    for (const char* key : {"atlas", "rect", "scale9Grid"}) {
        if (!image && value.contains(key)) Fail(at, std::string("\"") + key + "\" is for image items only");
    }
    if (image) {
        item->atlas = Text(value, "atlas", at);
        if (value.contains("rect")) item->rect = ReadRect(value, "rect", at);
        // The two sides differ exactly when one of the pair is given without the other. Having
        // both or neither passes.
        if (item->atlas.empty() != !item->rect) Fail(at, "an image of an atlas needs both \"atlas\" and \"rect\"");
        if (!item->atlas.empty() && !item->file.empty()) Fail(at, "an image of an atlas has no \"file\" of its own");
        // The rectangle gives the size when neither side is stated. Stating just one turns this
        // off, and the other side stays 0.
        if (item->rect && !value.contains("width") && !value.contains("height")) {
            item->width = item->rect->width;
            item->height = item->rect->height;
        }
        if (value.contains("scale9Grid")) {
            item->scale9Grid = ReadRect(value, "scale9Grid", at);
            const ItemRect& g = *item->scale9Grid;
            // With a rect of width 64, a grid at x 20 may be at most 44 wide. Without a rect there
            // is no picture size to compare with here, so the grid is taken as it is.
            if (item->rect && (g.x + g.width > item->rect->width || g.y + g.height > item->rect->height)) {
                Fail(at, "\"scale9Grid\" does not fit inside \"rect\"");
            }
        }
    }
    // The keys read below belong to components; on other item types they are not looked at.
    if (item->type != PackageItemType::Component) return item;

    std::string extension = Text(value, "extension", at);
    // Without an extension the item stays a plain Component, the struct's default.
    if (extension == "button") item->objectType = ObjectType::Button;
    else if (extension == "progressBar") item->objectType = ObjectType::ProgressBar;
    else if (!extension.empty()) Fail(at, "unknown extension \"" + extension + "\"");
    item->title = Text(value, "title", at);
    item->min = Number(value, "min", 0, at);
    item->max = Number(value, "max", 100, at);
    item->value = Number(value, "value", 0, at);

    // Children are read before transitions because the steps are checked against this complete
    // set.
    std::set<std::string> childNames;
    const json& children = Array(value, "children", at);
    for (std::size_t i = 0; i < children.size(); ++i) {
        item->children.push_back(ReadChild(children[i], at + " child " + std::to_string(i), package.id));
        // Unnamed children add "" to the set, which changes nothing, as an empty target is not
        // looked up. Repeated names collapse into one.
        childNames.insert(item->children.back().name);
    }
    const json& controllers = Array(value, "controllers", at);
    for (std::size_t i = 0; i < controllers.size(); ++i) {
        item->controllers.push_back(ReadController(controllers[i], at + " controller " + std::to_string(i)));
    }
    const json& transitions = Array(value, "transitions", at);
    for (std::size_t i = 0; i < transitions.size(); ++i) {
        item->transitions.push_back(
            ReadTransition(transitions[i], at + " transition " + std::to_string(i), childNames));
    }
    return item;
}

}  // namespace

PackageData PackageReader::Read(std::string_view text, const std::string& defaultName) {
    // With exceptions turned off, a syntax error yields a discarded value, so it can be reported
    // in the same form as other faults.
    json document = json::parse(text, nullptr, false);
    if (document.is_discarded()) Fail("package", "not valid JSON");
    RequireObject(document, "package");
    PackageData package;
    package.id = Text(document, "id", "package", true);
    if (package.id.empty()) Fail("package", "\"id\" is empty");
    package.name = Text(document, "name", "package");
    // Settled before the items are read, as they copy it. A "name" given as "" takes the default
    // too.
    if (package.name.empty()) package.name = defaultName;
    std::set<std::string> ids;
    const json& items = Array(document, "items", "package");
    for (std::size_t i = 0; i < items.size(); ++i) {
        auto item = ReadItem(items[i], "item " + std::to_string(i), package);
        if (item->id.empty()) Fail("item " + std::to_string(i), "\"id\" is empty");
        // insert reports false for an id already present. Unique ids let the atlas search below
        // stop at its first match.
        if (!ids.insert(item->id).second) Fail("item " + std::to_string(i), "id \"" + item->id + "\" used twice");
        package.items.push_back(std::move(item));
    }
    // Images of an atlas show the atlas's picture; the atlas may come after them.
    for (std::size_t i = 0; i < package.items.size(); ++i) {
        PackageItem& item = *package.items[i];
        if (item.atlas.empty()) continue;
        const std::string at = "item " + std::to_string(i) + " (\"" + item.name + "\")";
        auto atlas = std::find_if(package.items.begin(), package.items.end(),
                                  [&](const auto& other) { return other->id == item.atlas; });
        // The id must exist and belong to an atlas item; one that names an image or a component
        // fails.
        if (atlas == package.items.end() || (*atlas)->type != PackageItemType::Atlas) {
            Fail(at, "no atlas item \"" + item.atlas + "\"");
        }
        if ((*atlas)->file.empty()) Fail(at, "the atlas \"" + item.atlas + "\" has no \"file\"");
        // Overwrites nothing, as ReadItem refused atlas images with a file of their own.
        item.file = (*atlas)->file;
    }
    return package;
}

}  // namespace rook::ui
