// Lists: a virtual list of many items scrolled a row at a time through part of its content
// (the cost of one scroll: items handed on and rendered), and a list that is not virtual set
// to many items at once (the pool, one layout). Prints one line per figure.
//
//   glist_bench [items]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "platform/engine/device/Console.h"
#include "platform/ui/GList.h"
#include "platform/ui/UIPackage.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

constexpr const char* kPackage = R"({"id": "bn01", "name": "Bench", "items": [
  {"id": "row", "name": "Row", "type": "component", "extension": "button", "width": 300, "height": 40,
   "children": [{"type": "text", "name": "title"}, {"type": "image", "name": "icon", "width": 40, "height": 40}]}
]})";

}  // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 1000000;
    rook::engine::Console::SetWriter([](rook::engine::LogType, std::string_view) {});
    rook::ui::UIPackage::SetLoader([](const std::string&) { return std::optional<std::string>(kPackage); });
    rook::ui::UIPackage::AddPackage("Bench");

    auto list = std::make_shared<rook::ui::GList>();
    list->SetSize(300, 800);
    list->SetLineGap(4);
    list->SetDefaultItem("ui://Bench/Row");
    list->SetVirtual();
    long long rendered = 0;
    list->SetItemRenderer([&](int, const std::shared_ptr<rook::ui::GObject>&) { ++rendered; });
    list->SetNumItems(n);
    const int steps = 20000;
    const auto start = Clock::now();
    for (int i = 1; i <= steps; ++i) list->scrollPane().SetPosY(static_cast<float>(i) * 44);
    const auto end = Clock::now();
    std::printf("virtual list of %d items: %.2f us a scroll by one row (%lld renders, %d children)\n", n,
                Seconds(start, end) / steps * 1e6, rendered, list->numChildren());

    const int count = 2000;
    auto plain = std::make_shared<rook::ui::GList>();
    plain->SetSize(300, 800);
    plain->SetDefaultItem("ui://Bench/Row");
    plain->SetLayout(rook::ui::ListLayoutType::FlowHorizontal);
    const auto made = Clock::now();
    plain->SetNumItems(count);
    const auto filled = Clock::now();
    plain->SetNumItems(0);
    plain->SetNumItems(count);
    const auto refilled = Clock::now();
    std::printf("list of %d items: %.2f ms made, %.2f ms emptied and filled again from the pool\n", count,
                Seconds(made, filled) * 1e3, Seconds(filled, refilled) * 1e3);
    plain->Dispose();
    list->Dispose();
    rook::ui::UIPackage::RemoveAllPackages();
    rook::ui::UIPackage::SetLoader({});
    return 0;
}
