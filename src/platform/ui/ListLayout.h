#pragma once
// Where a list's items go. Items of their own sizes are placed one after another; a virtual
// list's items all share one size, so their places follow from the index alone, which is what
// lets a list of a million items make only the few in view.
//
// Single column: top to bottom. Single row: left to right. Flow horizontal: left to right,
// a new line when the next item would pass the view's right edge (or after `columnCount`
// items). Flow vertical: top to bottom, a new column past the bottom edge (or after
// `lineCount`). Pagination: pages as wide as the view side by side, each filled as flow
// horizontal, a new page past the bottom edge (or after `lineCount` lines). Lines are as tall
// (columns as wide) as their largest item, `lineGap` apart vertically, `columnGap` apart
// horizontally. Content smaller than the view sits in it by `align` and `verticalAlign`.

#include <vector>

namespace rook::ui {

enum class ListLayoutType { SingleColumn, SingleRow, FlowHorizontal, FlowVertical, Pagination };
enum class ListSelectionMode { Single, Multiple, None };
enum class AlignType { Left, Center, Right };
enum class VertAlignType { Top, Middle, Bottom };

struct ListLayoutParams {
    ListLayoutType layout = ListLayoutType::SingleColumn;
    float viewWidth = 0, viewHeight = 0;
    int lineGap = 0, columnGap = 0;
    int lineCount = 0, columnCount = 0;  // 0: as many as fit
    AlignType align = AlignType::Left;
    VertAlignType verticalAlign = VertAlignType::Top;
};

struct ListBox {
    float x = 0, y = 0, width = 0, height = 0;
};

struct ListPlacement {
    std::vector<ListBox> boxes;  // one per item, in content coordinates
    float contentWidth = 0, contentHeight = 0;
};

class ListLayout {
public:
    // Items of the sizes given (x and y of the boxes are ignored).
    static ListPlacement Place(const ListLayoutParams& params, const std::vector<ListBox>& sizes);

    // `count` items of one size.
    ListLayout(const ListLayoutParams& params, float itemWidth, float itemHeight, long long count);
    ListBox BoxOf(long long index) const;
    float contentWidth() const { return contentWidth_; }
    float contentHeight() const { return contentHeight_; }
    // The items a view at (posX, posY) of the params' size shows, whole lines (columns,
    // pages) at a time: [first, last], or first > last for none.
    void InView(float posX, float posY, long long& first, long long& last) const;

private:
    ListLayoutParams p_;
    float w_, h_;
    long long count_;
    long long perLine_ = 1;  // items in a line (flow horizontal), a column (flow vertical), a page
    long long pageColumns_ = 1;
    float offsetX_ = 0, offsetY_ = 0;
    float contentWidth_ = 0, contentHeight_ = 0;
};

}  // namespace rook::ui
