#include "platform/ui/GList.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/device/Console.h"
#include "platform/ui/GButton.h"
#include "platform/ui/PackageItem.h"
#include "platform/ui/UIPackage.h"

namespace rook::ui {
namespace {

// URLs come from packages and scripts: a log line shows only so much of one.
std::string Shown(const std::string& text) {
    constexpr std::size_t kMax = 160;
    return text.size() <= kMax ? text : text.substr(0, kMax) + "...";
}

// A view this tall holds every line: the measure of a list that grows to fit.
constexpr float kUnbounded = 1e9f;

}  // namespace

// Changes made one after another are laid out once, after the batch: its owner calls Layout
// when it ends (not the destructor, which a script's error may be passing through).
class GList::Batch {
public:
    explicit Batch(GList& list) : list_(list) { ++list_.batch_; }
    ~Batch() { --list_.batch_; }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

private:
    GList& list_;
};

GList::GList() : GComponent(ObjectType::List), scrollPane_(*this) {
    scrollPane_.SetPositionHook([this] {
        if (virtual_) UpdateVirtualItems(false);
    });
}

GList::~GList() = default;

void GList::SetDefaultItem(const std::string& url) {
    const std::string normalized = UIPackage::NormalizeURL(url);
    defaultItem_ = normalized.empty() ? url : normalized;
    if (!virtual_) return;
    RemoveChildrenToPool();
    measured_ = false;
    if (!MeasureVirtualItem()) virtualCount_ = 0;
    Layout(true);
}

void GList::SetLayout(ListLayoutType layout) {
    params_.layout = layout;
    Layout();
}

void GList::SetLineGap(int gap) {
    params_.lineGap = gap;
    Layout();
}

void GList::SetColumnGap(int gap) {
    params_.columnGap = gap;
    Layout();
}

void GList::SetLineCount(int count) {
    params_.lineCount = std::max(0, count);
    Layout();
}

void GList::SetColumnCount(int count) {
    params_.columnCount = std::max(0, count);
    Layout();
}

void GList::SetAlign(AlignType align) {
    params_.align = align;
    Layout();
}

void GList::SetVerticalAlign(VertAlignType align) {
    params_.verticalAlign = align;
    Layout();
}

std::string GList::Resolve(const std::string& url) {
    const std::string& wanted = url.empty() ? defaultItem_ : url;
    if (wanted.empty()) {
        engine::Console::Error("GList '" + Shown(name()) + "': no item URL and no default item");
        return {};
    }
    std::string key = UIPackage::NormalizeURL(wanted);
    if (key.empty()) {
        engine::Console::Error("GList '" + Shown(name()) + "': item URL " + Shown(wanted) +
                               " names no item of an added package");
    }
    return key;
}

std::shared_ptr<GObject> GList::GetFromPool(const std::string& url) {
    const std::string key = Resolve(url);
    if (key.empty()) return nullptr;
    if (auto it = pool_.find(key); it != pool_.end() && !it->second.empty()) {
        auto object = std::move(it->second.back());
        it->second.pop_back();
        pooled_.erase(object.get());
        return object;
    }
    return UIPackage::CreateObjectFromURL(key);
}

void GList::ReturnToPool(const std::shared_ptr<GObject>& object) {
    if (!object || object->isDisposed()) return;
    object->RemoveFromParent();
    if (object->resourceURL().empty()) {
        object->Dispose();
        return;
    }
    if (pooled_.insert(object.get()).second) pool_[object->resourceURL()].push_back(object);
}

int GList::poolCount() const {
    std::size_t count = 0;
    for (const auto& [url, bucket] : pool_) count += bucket.size();
    return static_cast<int>(count);
}

std::shared_ptr<GObject> GList::AddItemFromPool(const std::string& url) {
    auto object = GetFromPool(url);
    if (object) AddChild(object);
    return object;
}

void GList::RemoveChildToPool(const std::shared_ptr<GObject>& child) {
    if (child && child->parent().get() == this) ReturnToPool(child);
}

void GList::RemoveChildToPoolAt(int index) {
    if (auto child = RemoveChildAt(index)) ReturnToPool(child);
}

void GList::RemoveChildrenToPool(int begin, int end) {
    if (end < 0 || end > numChildren()) end = numChildren();
    begin = std::max(0, begin);
    {
        Batch batch(*this);
        // From the end: each removal then moves no other child.
        for (int i = end - 1; i >= begin; --i) RemoveChildToPoolAt(i);
    }
    Layout();
}

int GList::numItems() const { return virtual_ ? virtualCount_ : numChildren(); }

void GList::SetNumItems(int count) {
    if (count < 0) {
        engine::Console::Error("GList '" + Shown(name()) + "': numItems " + std::to_string(count) +
                               " is negative, taken as 0");
        count = 0;
    }
    // A renderer may dispose the list.
    auto self = shared_from_this();
    if (virtual_) {
        virtualCount_ = count;
        if (count > 0 && !measured_ && !MeasureVirtualItem()) virtualCount_ = 0;
        std::erase_if(selectedIndices_, [this](int i) { return i >= virtualCount_; });
        Layout(true);
        return;
    }
    {
        Batch batch(*this);
        while (numChildren() > count) RemoveChildToPoolAt(numChildren() - 1);
        // The first failure says why; the rest would only repeat it.
        while (numChildren() < count && AddItemFromPool()) {
        }
    }
    // Laid out before the renderer runs, so that it finds the items in place, and again after
    // it, for what it changed, even when it fails.
    Layout();
    if (itemRenderer_) RenderAll(count);
}

void GList::RenderAll(int count) {
    const ItemRenderer renderer = itemRenderer_;
    try {
        Batch batch(*this);
        for (int i = 0; i < count && !isDisposed(); ++i) {
            auto child = GetChildAt(i);
            if (!child) break;
            renderer(i, child);
        }
    } catch (...) {
        Layout();
        throw;
    }
    Layout();
}

void GList::SetVirtual() {
    if (virtual_) return;
    RemoveChildrenToPool();
    ClearSelection();
    virtual_ = true;
    virtualCount_ = 0;
    measured_ = false;
    if (!defaultItem_.empty()) MeasureVirtualItem();
    Layout();
}

bool GList::MeasureVirtualItem() {
    auto probe = GetFromPool();
    if (!probe) return false;
    itemWidth_ = probe->width();
    itemHeight_ = probe->height();
    measured_ = true;
    ReturnToPool(probe);
    return true;
}

void GList::RefreshVirtualList() {
    if (virtual_) {
        UpdateVirtualItems(true);
        return;
    }
    if (!itemRenderer_) return;
    auto self = shared_from_this();
    RenderAll(numChildren());
}

int GList::ChildIndexToItemIndex(int index) const {
    if (index < 0 || index >= numChildren()) return -1;
    return virtual_ ? firstVirtual_ + index : index;
}

int GList::ItemIndexToChildIndex(int index) const {
    const int child = virtual_ ? index - firstVirtual_ : index;
    return index >= 0 && child >= 0 && child < numChildren() ? child : -1;
}

int GList::IndexOfChild(const GObject* child) const {
    const auto& all = children();
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i].get() == child) return static_cast<int>(i);
    }
    return -1;
}

void GList::SetSelectionMode(ListSelectionMode mode) {
    selectionMode_ = mode;
    if (mode == ListSelectionMode::None) {
        ClearSelection();
    } else if (mode == ListSelectionMode::Single) {
        const int keep = selectedIndex();
        ClearSelection();
        if (keep >= 0) SetSelected(keep, true);
    }
}

bool GList::IsSelected(int index) const {
    if (virtual_) return selectedIndices_.contains(index);
    auto child = GetChildAt(index);
    return child && selectedChildren_.contains(child.get());
}

void GList::SetSelected(int index, bool selected) {
    if (virtual_) {
        if (selected) selectedIndices_.insert(index);
        else selectedIndices_.erase(index);
        return;
    }
    auto child = GetChildAt(index);
    if (!child) return;
    if (selected) selectedChildren_.insert(child.get());
    else selectedChildren_.erase(child.get());
}

std::vector<int> GList::GetSelection() const {
    std::vector<int> out;
    if (virtual_) {
        for (int i : selectedIndices_) {
            if (i < virtualCount_) out.push_back(i);
        }
        return out;
    }
    for (int i = 0; i < numChildren(); ++i) {
        if (selectedChildren_.contains(children()[i].get())) out.push_back(i);
    }
    return out;
}

int GList::selectedIndex() const {
    if (virtual_) return selectedIndices_.empty() ? -1 : *selectedIndices_.begin();
    for (int i = 0; i < numChildren(); ++i) {
        if (selectedChildren_.contains(children()[i].get())) return i;
    }
    return -1;
}

void GList::SetSelectedIndex(int index) {
    ClearSelection();
    if (index >= 0) AddSelection(index, false);
}

void GList::AddSelection(int index, bool scrollItToView) {
    if (selectionMode_ == ListSelectionMode::None) return;
    if (index < 0 || index >= numItems()) {
        engine::Console::Error("GList '" + Shown(name()) + "': no item " + std::to_string(index) + " to select (" +
                               std::to_string(numItems()) + " items)");
        return;
    }
    if (selectionMode_ == ListSelectionMode::Single) ClearSelection();
    SetSelected(index, true);
    if (scrollItToView) ScrollToView(index);
}

void GList::RemoveSelection(int index) { SetSelected(index, false); }

void GList::ClearSelection() {
    selectedChildren_.clear();
    selectedIndices_.clear();
}

void GList::HookClick(const std::shared_ptr<GObject>& item) {
    auto button = std::dynamic_pointer_cast<GButton>(item);
    if (!button) return;
    auto it = hooked_.find(item.get());
    if (it != hooked_.end() && it->second.lock() == item) return;
    // Buttons that were added and are gone leave entries behind; drop them now and then.
    if (hooked_.size() > 2 * (children().size() + pooled_.size()) + 16) {
        std::erase_if(hooked_, [](const auto& entry) { return entry.second.expired(); });
    }
    hooked_[item.get()] = item;
    std::weak_ptr<GList> list = std::static_pointer_cast<GList>(shared_from_this());
    std::weak_ptr<GObject> weakItem = item;
    button->onClick.Add([list, weakItem] {
        auto l = list.lock();
        auto i = weakItem.lock();
        if (l && i) l->HandleItemClick(i);
    });
}

void GList::FireClickItem(const std::shared_ptr<GObject>& item) {
    if (!item || item->parent().get() != this || isDisposed()) return;
    if (auto button = std::dynamic_pointer_cast<GButton>(item)) {
        button->FireClick();
        return;
    }
    HandleItemClick(item);
}

void GList::HandleItemClick(const std::shared_ptr<GObject>& item) {
    if (item->parent().get() != this || isDisposed()) return;
    auto self = shared_from_this();
    const int index = ChildIndexToItemIndex(IndexOfChild(item.get()));
    switch (selectionMode_) {
        case ListSelectionMode::Single:
            ClearSelection();
            SetSelected(index, true);
            break;
        case ListSelectionMode::Multiple: SetSelected(index, !IsSelected(index)); break;
        case ListSelectionMode::None: break;
    }
    onClickItem.Call(item);
}

void GList::ScrollToView(int index, bool /*ani*/, bool setFirst) {
    if (index < 0 || index >= numItems()) {
        engine::Console::Error("GList '" + Shown(name()) + "': no item " + std::to_string(index) + " to scroll to (" +
                               std::to_string(numItems()) + " items)");
        return;
    }
    ListBox box;
    if (virtual_) {
        box = VirtualLayout().BoxOf(index);
    } else {
        auto child = GetChildAt(index);
        box = {child->x(), child->y(), child->width(), child->height()};
    }
    if (params_.layout == ListLayoutType::Pagination && width() > 0) {
        // Pages scroll whole: the item's page fills the view.
        const float page = std::floor(box.x / width()) * width();
        scrollPane_.ScrollToView(page, box.y, width(), box.height, setFirst);
        return;
    }
    scrollPane_.ScrollToView(box.x, box.y, box.width, box.height, setFirst);
}

void GList::ResizeToFit(int itemCount, int minSize) {
    const int count = std::clamp(itemCount, 0, numItems());
    ListLayoutParams p = params_;
    p.align = AlignType::Left;
    p.verticalAlign = VertAlignType::Top;
    const bool grows = p.layout == ListLayoutType::SingleColumn || p.layout == ListLayoutType::FlowHorizontal ||
                       p.layout == ListLayoutType::Pagination;
    p.viewWidth = grows ? width() : kUnbounded;
    p.viewHeight = grows ? kUnbounded : height();
    float contentWidth = 0, contentHeight = 0;
    if (virtual_) {
        const ListLayout layout(p, itemWidth_, itemHeight_, count);
        contentWidth = layout.contentWidth();
        contentHeight = layout.contentHeight();
    } else {
        std::vector<ListBox> sizes;
        for (int i = 0; i < count; ++i) sizes.push_back({0, 0, children()[i]->width(), children()[i]->height()});
        const ListPlacement placement = ListLayout::Place(p, sizes);
        contentWidth = placement.contentWidth;
        contentHeight = placement.contentHeight;
    }
    const float least = static_cast<float>(std::max(0, minSize));
    if (grows) SetSize(width(), std::max(least, contentHeight));
    else SetSize(std::max(least, contentWidth), height());
}

ListLayout GList::VirtualLayout() const {
    ListLayoutParams p = params_;
    p.viewWidth = width();
    p.viewHeight = height();
    return ListLayout(p, itemWidth_, itemHeight_, virtualCount_);
}

namespace {

// Sets a flag for a scope and puts back what it was, also when a script's error passes.
class FlagScope {
public:
    FlagScope(bool& flag, bool value) : flag_(flag), old_(flag) { flag_ = value; }
    ~FlagScope() { flag_ = old_; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag_;
    bool old_;
};

}  // namespace

void GList::Layout(bool renderAll) {
    if (batch_ > 0 || isDisposed()) return;
    params_.viewWidth = width();
    params_.viewHeight = height();
    if (virtual_) {
        const ListLayout layout = VirtualLayout();
        {
            // The position kept within the new content brings its items in below, once.
            FlagScope quiet(updatingVirtual_, true);
            scrollPane_.SetContentSize(layout.contentWidth(), layout.contentHeight());
        }
        UpdateVirtualItems(renderAll);
        return;
    }
    std::vector<ListBox> sizes;
    sizes.reserve(children().size());
    for (const auto& child : children()) sizes.push_back({0, 0, child->width(), child->height()});
    const ListPlacement placement = ListLayout::Place(params_, sizes);
    for (std::size_t i = 0; i < placement.boxes.size(); ++i) {
        children()[i]->SetXY(placement.boxes[i].x, placement.boxes[i].y);
    }
    scrollPane_.SetContentSize(placement.contentWidth, placement.contentHeight);
}

void GList::UpdateVirtualItems(bool renderAll) {
    if (!virtual_ || isDisposed()) return;
    // A renderer that scrolls the list asks for another pass, made when this one is done.
    if (updatingVirtual_) {
        virtualPending_ = true;
        pendingRenderAll_ = pendingRenderAll_ || renderAll;
        return;
    }
    auto self = shared_from_this();
    FlagScope updating(updatingVirtual_, true);
    virtualPending_ = false;
    pendingRenderAll_ = false;
    // A renderer that changes the list on every call would ask for passes forever.
    constexpr int kMaxPasses = 16;
    int passes = 0;
    do {
        if (++passes > kMaxPasses) {
            engine::Console::Error("GList '" + Shown(name()) + "': the item renderer changes the list on every call; " +
                                   "stopped after " + std::to_string(kMaxPasses) + " passes");
            break;
        }
        if (virtualPending_) renderAll = pendingRenderAll_;
        virtualPending_ = false;
        pendingRenderAll_ = false;
        const ListLayout layout = VirtualLayout();
        long long first = 0, last = -1;
        layout.InView(scrollPane_.posX(), scrollPane_.posY(), first, last);
        const int newFirst = static_cast<int>(first);
        const int newCount = static_cast<int>(std::max(0LL, last - first + 1));

        // Items still in view stay (and keep their rendering); the others go to the pool.
        const auto old = children();
        const int oldFirst = firstVirtual_;
        for (std::size_t c = 0; c < old.size(); ++c) {
            const int index = oldFirst + static_cast<int>(c);
            if (index < newFirst || index >= newFirst + newCount) ReturnToPool(old[c]);
        }
        std::vector<bool> fresh(static_cast<std::size_t>(newCount), false);
        for (int k = 0; k < newCount; ++k) {
            const int index = newFirst + k;
            if (index >= oldFirst && index < oldFirst + static_cast<int>(old.size())) continue;
            auto item = GetFromPool();
            if (!item) {
                // The default item is gone (its package removed): nothing shows rather than
                // items standing at the wrong indices.
                for (const auto& child : std::vector(children())) ReturnToPool(child);
                break;
            }
            AddChildAt(item, k);
            fresh[static_cast<std::size_t>(k)] = true;
        }
        firstVirtual_ = newFirst;
        const auto shown = children();
        for (std::size_t k = 0; k < shown.size(); ++k) {
            const ListBox box = layout.BoxOf(newFirst + static_cast<long long>(k));
            shown[k]->SetXY(box.x, box.y);
        }
        if (itemRenderer_) {
            const ItemRenderer renderer = itemRenderer_;
            for (std::size_t k = 0; k < shown.size() && !isDisposed(); ++k) {
                if (renderAll || (k < fresh.size() && fresh[k])) renderer(newFirst + static_cast<int>(k), shown[k]);
            }
        }
    } while (virtualPending_ && !isDisposed());
}

void GList::Setup(const ChildDesc& desc) {
    {
        Batch batch(*this);
        SetupList(desc);
    }
    Layout();
}

void GList::SetupList(const ChildDesc& desc) {
    GComponent::Setup(desc);
    const ListDesc& list = desc.list;
    params_.layout = list.layout;
    params_.lineGap = list.lineGap;
    params_.columnGap = list.columnGap;
    params_.lineCount = std::max(0, list.lineCount);
    params_.columnCount = std::max(0, list.columnCount);
    params_.align = list.align;
    params_.verticalAlign = list.verticalAlign;
    selectionMode_ = list.selectionMode;
    if (!list.defaultItem.empty()) SetDefaultItem(list.defaultItem);
    if (list.isVirtual) SetVirtual();
    std::set<std::string> failed;
    for (const ListItemDesc& item : list.items) {
        const std::string& url = item.url.empty() ? defaultItem_ : item.url;
        // One line for a URL that names nothing, however many items it was to make.
        if (failed.contains(url)) continue;
        auto object = AddItemFromPool(item.url);
        if (!object) {
            failed.insert(url);
            continue;
        }
        if (!item.name.empty()) object->SetName(item.name);
        if (auto button = std::dynamic_pointer_cast<GButton>(object); button && !item.title.empty()) {
            button->SetTitle(item.title);
        }
    }
}

void GList::Dispose() {
    if (isDisposed()) return;
    // The renderer and the subscribers may be script functions holding this list.
    itemRenderer_ = {};
    onClickItem.Clear();
    scrollPane_.onScroll.Clear();
    auto pool = std::move(pool_);
    pool_.clear();
    pooled_.clear();
    for (auto& [url, bucket] : pool) {
        for (auto& object : bucket) object->Dispose();
    }
    hooked_.clear();
    ClearSelection();
    GComponent::Dispose();
}

void GList::HandleSizeChanged() { Layout(); }

void GList::HandleChildAdded(GObject& child) {
    HookClick(child.shared_from_this());
    if (!virtual_) Layout();
}

void GList::HandleChildRemoved(GObject& child) {
    selectedChildren_.erase(&child);
    if (!virtual_) Layout();
}

void GList::HandleChildSizeChanged(GObject& /*child*/) {
    if (!virtual_) Layout();
}

}  // namespace rook::ui
