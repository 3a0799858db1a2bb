#pragma once
// An image, a graph (a drawn shape) and a group: headless they are only their object state.

#include "platform/ui/GObject.h"

namespace rook::ui {

class GImage : public GObject {
public:
    GImage() : GObject(ObjectType::Image) {}
};

class GGraph : public GObject {
public:
    GGraph() : GObject(ObjectType::Graph) {}
};

class GGroup : public GObject {
public:
    GGroup() : GObject(ObjectType::Group) {}
};

}  // namespace rook::ui
