/*
 * Computes item boxes and content size in two ways that have to agree. Place walks items of
 * differing sizes with a running cursor, opens lines and pages as they fill, and shifts the boxes
 * by the alignment at the end. For items of one size the constructor works out the items per line,
 * the content size and the offsets once; BoxOf and InView then answer by arithmetic from those
 * fields. A change to the wrapping rule in Place therefore needs the same change in FitCount and
 * the constructor.
 */
#include "platform/ui/ListLayout.h"

#include <algorithm>
#include <cmath>

namespace rook::ui {
namespace {

// More than any list holds; keeps the arithmetic below in range when items take no room.
constexpr long long kUnlimited = 1LL << 40;

// How many items of `size`, `gap` apart, fit in `view`: at least one, as the first of a line
// always goes in. The same test the one-by-one placing makes (does the next one pass the edge).
long long FitCount(float view, float size, float gap) {
    const float stride = size + gap;
    if (!(stride > 0)) return kUnlimited;
    // The gap is added to the view because the last item needs none after it: a view of 100 with
    // items of 30 and a gap of 5 gives 105 / 35 = 3, which fill it exactly.
    const double n = std::floor((static_cast<double>(view) + gap) / stride);
    if (!(n >= 1)) return 1;
    return n > static_cast<double>(kUnlimited) ? kUnlimited : static_cast<long long>(n);
}

// Rounds up, for a not negative and b positive: 7 items at 3 a line give 9 / 3 = 3 lines.
long long CeilDiv(long long a, long long b) { return (a + b - 1) / b; }

// Content smaller than the view sits in it by the alignment.
float Offset(float view, float content, int where) {
    if (!(content < view)) return 0;
    // `where` is the numeric value of AlignType or VertAlignType, so both enums must keep the
    // order start, middle, end. Content of 40 in a view of 100 moves by 0, 30 or 60.
    return where == 1 ? (view - content) / 2 : where == 2 ? view - content : 0;
}

// The lines [first, last] of `total`, `stride` apart and `extent` deep from `offset`, that a
// view from `pos` of depth `view` shows.
void LinesInView(float pos, float view, float offset, float extent, float stride, long long total, long long& first,
                 long long& last) {
    first = 0;
    last = total - 1;
    // Without a positive stride the lines cannot be told apart by position, so all of them are
    // returned.
    if (total <= 0 || !(stride > 0)) return;
    auto start = [&](long long r) { return static_cast<double>(r) * stride + offset; };
    auto shows = [&](long long r) { return start(r) < pos + view && start(r) + extent > pos; };
    // The first line whose far edge lies past `pos`. With stride 12, extent 10 and no offset, a
    // view at 25 gives floor(15 / 12) + 1 = 2, the line from 24 to 34. The guess is clamped before
    // the cast to keep it in range, and the loops then correct any rounding by the exact edge
    // test.
    double guess = std::floor((pos - offset - extent) / stride) + 1;
    first = static_cast<long long>(std::clamp(guess, 0.0, static_cast<double>(total)));
    while (first > 0 && start(first - 1) + extent > pos) --first;
    while (first < total && start(first) + extent <= pos) ++first;
    // The last line starting before the view's far edge: for a depth of 30 in the same example,
    // ceil(55 / 12) - 1 = 4, which starts at 48. If the view falls in a gap, `last` ends up below
    // `first`.
    guess = std::ceil((pos + view - offset) / stride);
    last = static_cast<long long>(std::clamp(guess, static_cast<double>(first), static_cast<double>(total))) - 1;
    while (last + 1 < total && start(last + 1) < pos + view) ++last;
    while (last >= first && !shows(last)) --last;
}

}  // namespace

ListPlacement ListLayout::Place(const ListLayoutParams& p, const std::vector<ListBox>& sizes) {
    ListPlacement out;
    out.boxes.resize(sizes.size());
    const float cg = static_cast<float>(p.columnGap), lg = static_cast<float>(p.lineGap);
    const float W = p.viewWidth, H = p.viewHeight;
    float x = 0, y = 0, line = 0, right = 0, bottom = 0;
    int inLine = 0, lines = 1, page = 0;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const float w = sizes[i].width, h = sizes[i].height;
        ListBox& box = out.boxes[i];
        box.width = w;
        box.height = h;
        switch (p.layout) {
            case ListLayoutType::SingleColumn:
                box.y = y;
                y += h + lg;
                break;
            case ListLayoutType::SingleRow:
                box.x = x;
                x += w + cg;
                break;
            case ListLayoutType::FlowHorizontal:
                // The first item of a line is placed even if it is wider than the view; without
                // the `inLine` test it would open a line for nothing. With a view of 100, items of
                // 30 and a gap of 5, the third item ends at exactly 100 and stays, and the fourth
                // wraps.
                if (inLine > 0 && (p.columnCount > 0 ? inLine >= p.columnCount : x + w > W)) {
                    y += line + lg;
                    x = 0;
                    line = 0;
                    inLine = 0;
                }
                box.x = x;
                box.y = y;
                x += w + cg;
                line = std::max(line, h);
                ++inLine;
                break;
            case ListLayoutType::FlowVertical:
                if (inLine > 0 && (p.lineCount > 0 ? inLine >= p.lineCount : y + h > H)) {
                    x += line + cg;
                    y = 0;
                    line = 0;
                    inLine = 0;
                }
                box.x = x;
                box.y = y;
                y += h + lg;
                line = std::max(line, w);
                ++inLine;
                break;
            case ListLayoutType::Pagination:
                if (inLine > 0 && (p.columnCount > 0 ? inLine >= p.columnCount : x + w > W)) {
                    y += line + lg;
                    x = 0;
                    line = 0;
                    inLine = 0;
                    ++lines;
                    // Tested only when a new line opens, so the first line of a page stays there
                    // however tall it is. Without a line count, the height of the item opening the
                    // line decides, not that of taller ones after it.
                    if (p.lineCount > 0 ? lines > p.lineCount : y + h > H) {
                        ++page;
                        y = 0;
                        lines = 1;
                    }
                }
                box.x = static_cast<float>(page) * W + x;
                box.y = y;
                x += w + cg;
                line = std::max(line, h);
                ++inLine;
                break;
        }
        // Measured from the box edges and not from the cursor, which already includes a trailing
        // gap.
        right = std::max(right, box.x + w);
        bottom = std::max(bottom, box.y + h);
    }
    out.contentWidth = right;
    out.contentHeight = bottom;
    if (p.layout == ListLayoutType::Pagination && !sizes.empty()) {
        // The last page counts at its full width even if partly filled, so the view can scroll to
        // it whole.
        out.contentWidth = std::max(right, static_cast<float>(page + 1) * W);
    }
    const float ox = Offset(W, out.contentWidth, static_cast<int>(p.align));
    const float oy = Offset(H, out.contentHeight, static_cast<int>(p.verticalAlign));
    for (ListBox& box : out.boxes) {
        box.x += ox;
        box.y += oy;
    }
    return out;
}

ListLayout::ListLayout(const ListLayoutParams& params, float itemWidth, float itemHeight, long long count)
    : p_(params), w_(std::max(0.0f, itemWidth)), h_(std::max(0.0f, itemHeight)), count_(std::max(0LL, count)) {
    const float cg = static_cast<float>(p_.columnGap), lg = static_cast<float>(p_.lineGap);
    const float W = p_.viewWidth, H = p_.viewHeight;
    // The extent of k items of size s, g apart.
    auto span = [](long long k, float s, float g) {
        // One gap fewer than items: 3 items of 30 with a gap of 5 take 3 * 35 - 5 = 100.
        return k > 0 ? static_cast<float>(static_cast<double>(k) * (s + g) - g) : 0.0f;
    };
    const long long n = count_;
    switch (p_.layout) {
        case ListLayoutType::SingleColumn:
            perLine_ = 1;
            contentWidth_ = n > 0 ? w_ : 0;
            contentHeight_ = span(n, h_, lg);
            break;
        case ListLayoutType::SingleRow:
            perLine_ = 1;
            contentWidth_ = span(n, w_, cg);
            contentHeight_ = n > 0 ? h_ : 0;
            break;
        case ListLayoutType::FlowHorizontal:
            perLine_ = p_.columnCount > 0 ? p_.columnCount : FitCount(W, w_, cg);
            contentWidth_ = span(std::min(n, perLine_), w_, cg);
            contentHeight_ = span(n > 0 ? CeilDiv(n, perLine_) : 0, h_, lg);
            break;
        case ListLayoutType::FlowVertical:
            perLine_ = p_.lineCount > 0 ? p_.lineCount : FitCount(H, h_, lg);
            contentWidth_ = span(n > 0 ? CeilDiv(n, perLine_) : 0, w_, cg);
            contentHeight_ = span(std::min(n, perLine_), h_, lg);
            break;
        case ListLayoutType::Pagination: {
            pageColumns_ = p_.columnCount > 0 ? p_.columnCount : FitCount(W, w_, cg);
            const long long lines = p_.lineCount > 0 ? p_.lineCount : FitCount(H, h_, lg);
            // Items per page, 12 for 4 columns and 3 lines. Capping the lines first keeps the
            // product from overflowing when items take no room.
            perLine_ = std::min(kUnlimited, pageColumns_ * std::min(lines, kUnlimited / pageColumns_));
            if (n == 0) break;
            const long long pages = CeilDiv(n, perLine_);
            // Items on the last page: 30 items at 12 a page make 3 pages, the last holding 6. It
            // can widen the content only if its columns reach past the view.
            const long long last = n - (pages - 1) * perLine_;
            contentWidth_ = std::max(static_cast<float>(pages) * W,
                                     static_cast<float>(pages - 1) * W + span(std::min(last, pageColumns_), w_, cg));
            // Every page before the last is full, so the first page is the tallest.
            contentHeight_ = span(CeilDiv(std::min(n, perLine_), pageColumns_), h_, lg);
            break;
        }
    }
    offsetX_ = Offset(W, contentWidth_, static_cast<int>(p_.align));
    offsetY_ = Offset(H, contentHeight_, static_cast<int>(p_.verticalAlign));
}

ListBox ListLayout::BoxOf(long long index) const {
    const float cg = static_cast<float>(p_.columnGap), lg = static_cast<float>(p_.lineGap);
    long long col = 0, row = 0, page = 0;
    switch (p_.layout) {
        case ListLayoutType::SingleColumn: row = index; break;
        case ListLayoutType::SingleRow: col = index; break;
        case ListLayoutType::FlowHorizontal:
            row = index / perLine_;
            col = index % perLine_;
            break;
        case ListLayoutType::FlowVertical:
            col = index / perLine_;
            row = index % perLine_;
            break;
        case ListLayoutType::Pagination:
            // With 4 columns and 12 items a page, index 17 is on page 1 as its item 5, so column
            // 1, row 1.
            page = index / perLine_;
            col = (index % perLine_) % pageColumns_;
            row = (index % perLine_) / pageColumns_;
            break;
    }
    // Worked out in double, so that high indices lose no precision before the final cast.
    const double x = static_cast<double>(page) * p_.viewWidth + static_cast<double>(col) * (w_ + cg);
    const double y = static_cast<double>(row) * (h_ + lg);
    return {static_cast<float>(x) + offsetX_, static_cast<float>(y) + offsetY_, w_, h_};
}

void ListLayout::InView(float posX, float posY, long long& first, long long& last) const {
    const float cg = static_cast<float>(p_.columnGap), lg = static_cast<float>(p_.lineGap);
    // Set before the early returns, so a caller gets an empty range when nothing shows.
    first = 0;
    last = -1;
    if (count_ == 0) return;
    long long lineFirst = 0, lineLast = 0;
    switch (p_.layout) {
        case ListLayoutType::SingleColumn:
        case ListLayoutType::FlowHorizontal:
            LinesInView(posY, p_.viewHeight, offsetY_, h_, h_ + lg, CeilDiv(count_, perLine_), lineFirst, lineLast);
            break;
        case ListLayoutType::SingleRow:
        case ListLayoutType::FlowVertical:
            LinesInView(posX, p_.viewWidth, offsetX_, w_, w_ + cg, CeilDiv(count_, perLine_), lineFirst, lineLast);
            break;
        case ListLayoutType::Pagination:
            // Pages are as wide as the view with no gap, so a view of 300 at 300 shows page 1
            // alone, and at 350 pages 1 and 2.
            LinesInView(posX, p_.viewWidth, offsetX_, p_.viewWidth, p_.viewWidth, CeilDiv(count_, perLine_), lineFirst,
                        lineLast);
            break;
    }
    if (lineLast < lineFirst) return;
    first = lineFirst * perLine_;
    last = std::min(count_ - 1, (lineLast + 1) * perLine_ - 1);
}

}  // namespace rook::ui
