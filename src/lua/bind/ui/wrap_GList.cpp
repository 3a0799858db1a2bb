// Lists and scroll panes for scripts: items from the pool, numItems with the item renderer
// (a Lua function called as fn(index, item)), virtual lists, selection, the item click, layout
// and scrolling; the layout, selection and alignment kinds as global enumerations.

#include <climits>
#include <memory>
#include <optional>
#include <string>

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/LuaError.h"
#include "lua/bind/LuaRef.h"
#include "lua/bind/ScriptFace.h"
#include "lua/bind/ui/EnumValue.h"
#include "platform/ui/GList.h"
#include "platform/ui/ScrollPane.h"

namespace {

using rook::ui::GList;
using rook::ui::GObject;
using rook::ui::ScrollPane;

// Kept as the list's renderer, so that reading itemRenderer gives back the script's own
// function rather than a wrapper of it.
struct LuaItemRenderer {
    rook::lua::LuaRef fn;
    void operator()(int index, const std::shared_ptr<GObject>& item) const { fn.Call(index, item); }
};

using rook::lua::EnumValue;

}  // namespace

ROOK_SCRIPT_FACE(GList) {
    using rook::ui::AlignType;
    using rook::ui::ListLayoutType;
    using rook::ui::ListSelectionMode;
    using rook::ui::VertAlignType;
    rook::lua::ExposeEnum(env, "ListLayoutType",
                          {{"SingleColumn", static_cast<int>(ListLayoutType::SingleColumn)},
                           {"SingleRow", static_cast<int>(ListLayoutType::SingleRow)},
                           {"FlowHorizontal", static_cast<int>(ListLayoutType::FlowHorizontal)},
                           {"FlowVertical", static_cast<int>(ListLayoutType::FlowVertical)},
                           {"Pagination", static_cast<int>(ListLayoutType::Pagination)}});
    rook::lua::ExposeEnum(env, "ListSelectionMode",
                          {{"Single", static_cast<int>(ListSelectionMode::Single)},
                           {"Multiple", static_cast<int>(ListSelectionMode::Multiple)},
                           {"None", static_cast<int>(ListSelectionMode::None)}});
    rook::lua::ExposeEnum(env, "AlignType",
                          {{"Left", static_cast<int>(AlignType::Left)},
                           {"Center", static_cast<int>(AlignType::Center)},
                           {"Right", static_cast<int>(AlignType::Right)}});
    rook::lua::ExposeEnum(env, "VertAlignType",
                          {{"Top", static_cast<int>(VertAlignType::Top)},
                           {"Middle", static_cast<int>(VertAlignType::Middle)},
                           {"Bottom", static_cast<int>(VertAlignType::Bottom)}});

    using Object = std::shared_ptr<GObject>;
    using Url = std::optional<std::string>;
    rook::lua::ClassBuilder<GList>(env, "GList")
        .Base<rook::ui::GComponent>()
        .Constructor<>()
        .Property("defaultItem", &GList::defaultItem, [](GList& l, const std::string& url) { l.SetDefaultItem(url); })
        .Property("layout", [](const GList& l) { return static_cast<int>(l.layout()); },
                  [](GList& l, int v) { l.SetLayout(EnumValue<ListLayoutType>(v, 5, "layout")); })
        .Property("lineGap", &GList::lineGap, &GList::SetLineGap)
        .Property("columnGap", &GList::columnGap, &GList::SetColumnGap)
        .Property("lineCount", &GList::lineCount, &GList::SetLineCount)
        .Property("columnCount", &GList::columnCount, &GList::SetColumnCount)
        .Property("align", [](const GList& l) { return static_cast<int>(l.align()); },
                  [](GList& l, int v) { l.SetAlign(EnumValue<AlignType>(v, 3, "align")); })
        .Property("verticalAlign", [](const GList& l) { return static_cast<int>(l.verticalAlign()); },
                  [](GList& l, int v) { l.SetVerticalAlign(EnumValue<VertAlignType>(v, 3, "verticalAlign")); })
        .Property("selectionMode", [](const GList& l) { return static_cast<int>(l.selectionMode()); },
                  [](GList& l, int v) { l.SetSelectionMode(EnumValue<ListSelectionMode>(v, 3, "selectionMode")); })
        .Property("numItems", &GList::numItems, &GList::SetNumItems)
        .Property("itemRenderer",
                  [](const GList& l) {
                      const auto* renderer = l.itemRenderer().target<LuaItemRenderer>();
                      return renderer ? renderer->fn : rook::lua::LuaRef();
                  },
                  [](GList& l, const rook::lua::LuaRef& fn) {
                      if (fn.isNil()) {
                          l.SetItemRenderer({});
                      } else if (fn.isFunction()) {
                          l.SetItemRenderer(LuaItemRenderer{fn});
                      } else {
                          throw rook::lua::ConversionError("itemRenderer must be a function or nil, got " +
                                                           std::string(fn.typeName()));
                      }
                  })
        .Property("isVirtual", &GList::isVirtual)
        .Property("poolCount", &GList::poolCount)
        .Property("scrollPane",
                  [](const std::shared_ptr<GList>& l) { return std::shared_ptr<ScrollPane>(l, &l->scrollPane()); })
        .Property("selectedIndex", &GList::selectedIndex, &GList::SetSelectedIndex)
        .EventProperty("onClickItem",
                       [](const std::shared_ptr<GList>& l) {
                           return std::shared_ptr<rook::ui::EventListener<Object>>(l, &l->onClickItem);
                       })
        .Method("GetFromPool", [](GList& l, const Url& url) { return l.GetFromPool(url.value_or("")); })
        .Method("ReturnToPool", &GList::ReturnToPool)
        .Method("AddItemFromPool", [](GList& l, const Url& url) { return l.AddItemFromPool(url.value_or("")); })
        .Method("RemoveChildToPool", &GList::RemoveChildToPool)
        .Method("RemoveChildToPoolAt", &GList::RemoveChildToPoolAt)
        .Method("RemoveChildrenToPool", [](GList& l, std::optional<int> begin, std::optional<int> end) {
            l.RemoveChildrenToPool(begin.value_or(0), end.value_or(-1));
        })
        .Method("SetVirtual", &GList::SetVirtual)
        .Method("RefreshVirtualList", &GList::RefreshVirtualList)
        .Method("ChildIndexToItemIndex", &GList::ChildIndexToItemIndex)
        .Method("ItemIndexToChildIndex", &GList::ItemIndexToChildIndex)
        .Method("GetSelection", &GList::GetSelection)
        .Method("AddSelection", [](GList& l, int index, std::optional<bool> scrollItToView) {
            l.AddSelection(index, scrollItToView.value_or(false));
        })
        .Method("RemoveSelection", &GList::RemoveSelection)
        .Method("ClearSelection", &GList::ClearSelection)
        .Method("IsSelected", &GList::IsSelected)
        .Method("FireClickItem", &GList::FireClickItem)
        .Method("ScrollToView", [](GList& l, int index, std::optional<bool> ani, std::optional<bool> setFirst) {
            l.ScrollToView(index, ani.value_or(false), setFirst.value_or(false));
        })
        .Method("ResizeToFit", [](GList& l, std::optional<int> itemCount, std::optional<int> minSize) {
            l.ResizeToFit(itemCount.value_or(INT_MAX), minSize.value_or(0));
        });

    using Ani = std::optional<bool>;
    rook::lua::ClassBuilder<ScrollPane>(env, "ScrollPane")
        .Property("owner", [](const ScrollPane& p) {
            return std::static_pointer_cast<rook::ui::GComponent>(p.owner().shared_from_this());
        })
        .Property("posX", &ScrollPane::posX, [](ScrollPane& p, float v) { p.SetPosX(v); })
        .Property("posY", &ScrollPane::posY, [](ScrollPane& p, float v) { p.SetPosY(v); })
        .Property("percX", &ScrollPane::percX, [](ScrollPane& p, float v) { p.SetPercX(v); })
        .Property("percY", &ScrollPane::percY, [](ScrollPane& p, float v) { p.SetPercY(v); })
        .Property("viewWidth", &ScrollPane::viewWidth)
        .Property("viewHeight", &ScrollPane::viewHeight)
        .Property("contentWidth", &ScrollPane::contentWidth)
        .Property("contentHeight", &ScrollPane::contentHeight)
        .Property("isBottomMost", &ScrollPane::isBottomMost)
        .Property("isRightMost", &ScrollPane::isRightMost)
        .Method("SetPosX", [](ScrollPane& p, float v, Ani ani) { p.SetPosX(v, ani.value_or(false)); })
        .Method("SetPosY", [](ScrollPane& p, float v, Ani ani) { p.SetPosY(v, ani.value_or(false)); })
        .Method("SetPercX", [](ScrollPane& p, float v, Ani ani) { p.SetPercX(v, ani.value_or(false)); })
        .Method("SetPercY", [](ScrollPane& p, float v, Ani ani) { p.SetPercY(v, ani.value_or(false)); })
        .Method("ScrollTop", [](ScrollPane& p, Ani ani) { p.ScrollTop(ani.value_or(false)); })
        .Method("ScrollBottom", [](ScrollPane& p, Ani ani) { p.ScrollBottom(ani.value_or(false)); })
        .Method("ScrollLeft", [](ScrollPane& p, Ani ani) { p.ScrollLeft(ani.value_or(false)); })
        .Method("ScrollRight", [](ScrollPane& p, Ani ani) { p.ScrollRight(ani.value_or(false)); })
        .Method("ScrollToView",
                [](ScrollPane& p, const Object& object, Ani ani, std::optional<bool> setFirst) {
                    if (object) p.ScrollToView(*object, ani.value_or(false), setFirst.value_or(false));
                })
        .EventProperty("onScroll", [](const std::shared_ptr<ScrollPane>& p) {
            return std::shared_ptr<rook::ui::EventListener<>>(p, &p->onScroll);
        });
}
