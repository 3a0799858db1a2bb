#pragma once
// Binds the component classes of the hot-update screen to their items of the "HotUpdate"
// package, so the toolkit builds each item as its class.

namespace rook {

class HotUpdateBinder {
public:
    static void BindAll();
};

}  // namespace rook
