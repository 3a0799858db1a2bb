#pragma once
// A list: a component whose children are items made from package items, the default item
// unless told otherwise, laid out by ListLayout and scrolled by its ScrollPane. Items it lets
// go of wait in its pool, by URL, to be handed out again.
//
// Setting numItems makes the list hold that many items and, with an item renderer, calls it
// for each index. A virtual list holds only the items in view (all of the default item's
// size): it renders an item when it comes into view and hands out the ones that leave.
// Selection is by item index; clicking an item (a button item's onClick, or FireClickItem)
// selects it by the selection mode and raises onClickItem with it.

#include <climits>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/EventListener.h"
#include "platform/ui/GComponent.h"
#include "platform/ui/ListLayout.h"
#include "platform/ui/ScrollPane.h"

namespace rook::ui {

class GList : public GComponent {
public:
    using ItemRenderer = std::function<void(int index, const std::shared_ptr<GObject>& item)>;

    GList();
    ~GList() override;

    // A ui:// URL in either form, kept in the id form when it names an added item.
    const std::string& defaultItem() const { return defaultItem_; }
    void SetDefaultItem(const std::string& url);

    ListLayoutType layout() const { return params_.layout; }
    void SetLayout(ListLayoutType layout);
    int lineGap() const { return params_.lineGap; }
    void SetLineGap(int gap);
    int columnGap() const { return params_.columnGap; }
    void SetColumnGap(int gap);
    // 0: as many as the view holds. Negative is taken as 0.
    int lineCount() const { return params_.lineCount; }
    void SetLineCount(int count);
    int columnCount() const { return params_.columnCount; }
    void SetColumnCount(int count);
    AlignType align() const { return params_.align; }
    void SetAlign(AlignType align);
    VertAlignType verticalAlign() const { return params_.verticalAlign; }
    void SetVerticalAlign(VertAlignType align);

    // The pool: an item of `url` (the default item when empty) taken from the pool or made;
    // null and an error when the URL names no package item.
    std::shared_ptr<GObject> GetFromPool(const std::string& url = "");
    // Leaves its parent and waits in the pool; an object of no package item is disposed.
    void ReturnToPool(const std::shared_ptr<GObject>& object);
    std::shared_ptr<GObject> AddItemFromPool(const std::string& url = "");
    // Removes the child and returns it to the pool; nothing for an object that is not a child.
    void RemoveChildToPool(const std::shared_ptr<GObject>& child);
    void RemoveChildToPoolAt(int index);
    // Children [begin, end) to the pool; end -1 is the last.
    void RemoveChildrenToPool(int begin = 0, int end = -1);
    int poolCount() const;

    // The items it holds: the children, or for a virtual list the count it was given.
    int numItems() const;
    // Negative is taken as 0 (with an error).
    void SetNumItems(int count);
    const ItemRenderer& itemRenderer() const { return itemRenderer_; }
    void SetItemRenderer(ItemRenderer renderer) { itemRenderer_ = std::move(renderer); }

    void SetVirtual();
    bool isVirtual() const { return virtual_; }
    // Renders every item in view again (all of them for a list that is not virtual).
    void RefreshVirtualList();

    // Item index <-> child index; -1 when there is no such child or item.
    int ChildIndexToItemIndex(int index) const;
    int ItemIndexToChildIndex(int index) const;

    ListSelectionMode selectionMode() const { return selectionMode_; }
    void SetSelectionMode(ListSelectionMode mode);
    // The lowest selected index, -1 when none. Setting one selects only it; -1 clears.
    int selectedIndex() const;
    void SetSelectedIndex(int index);
    // Selected item indices, ascending.
    std::vector<int> GetSelection() const;
    void AddSelection(int index, bool scrollItToView = false);
    void RemoveSelection(int index);
    void ClearSelection();
    bool IsSelected(int index) const;

    // A click on the item as a touch makes it: a button item is clicked (its onClick reaches
    // the list); any other child reaches the list at once.
    void FireClickItem(const std::shared_ptr<GObject>& item);
    EventListener<std::shared_ptr<GObject>> onClickItem;

    // Scrolls the least that shows the item; `setFirst` puts it at the top-left of the view.
    void ScrollToView(int index, bool ani = false, bool setFirst = false);
    // The list's size on its growing axis (height, or width for a row or flow vertical) made
    // to hold the first `itemCount` items, no less than `minSize`.
    void ResizeToFit(int itemCount = INT_MAX, int minSize = 0);

    ScrollPane& scrollPane() { return scrollPane_; }
    const ScrollPane& scrollPane() const { return scrollPane_; }

    void Setup(const ChildDesc& desc) override;
    void Dispose() override;

protected:
    void HandleSizeChanged() override;
    void HandleChildAdded(GObject& child) override;
    void HandleChildRemoved(GObject& child) override;
    void HandleChildSizeChanged(GObject& child) override;

private:
    class Batch;
    void SetupList(const ChildDesc& desc);
    std::string Resolve(const std::string& url);
    // The renderer for the first `count` children.
    void RenderAll(int count);
    void HookClick(const std::shared_ptr<GObject>& item);
    void HandleItemClick(const std::shared_ptr<GObject>& item);
    void Layout(bool renderAll = false);
    ListLayout VirtualLayout() const;
    bool MeasureVirtualItem();
    void UpdateVirtualItems(bool renderAll);
    void SetSelected(int index, bool selected);
    int IndexOfChild(const GObject* child) const;

    std::string defaultItem_;
    ListLayoutParams params_;
    ListSelectionMode selectionMode_ = ListSelectionMode::Single;
    ItemRenderer itemRenderer_;
    ScrollPane scrollPane_;

    std::map<std::string, std::vector<std::shared_ptr<GObject>>> pool_;
    // What waits in the pool, so that an object returned twice waits once.
    std::set<const GObject*> pooled_;
    // Button items whose clicks reach the list; weak, so a recycled address is not mistaken.
    std::map<const GObject*, std::weak_ptr<GObject>> hooked_;
    // Selected children of a list that is not virtual; a child that leaves is dropped.
    std::set<const GObject*> selectedChildren_;

    bool virtual_ = false;
    int virtualCount_ = 0;
    bool measured_ = false;
    float itemWidth_ = 0, itemHeight_ = 0;
    // A virtual list's children are the items [firstVirtual_, firstVirtual_ + numChildren).
    int firstVirtual_ = 0;
    std::set<int> selectedIndices_;

    int batch_ = 0;  // while > 0, layout waits for the batch's end
    bool updatingVirtual_ = false;
    bool virtualPending_ = false;
    bool pendingRenderAll_ = false;
};

}  // namespace rook::ui
