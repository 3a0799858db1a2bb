// The toolkit's display objects for scripts: name, place, size, alpha, visibility, the parent,
// and disposal. Images also have how much of them shows; graphs and groups nothing more.

#include <optional>

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "platform/ui/GComponent.h"
#include "platform/ui/GImage.h"
#include "platform/ui/GObject.h"

ROOK_SCRIPT_FACE(GObject) {
    using rook::ui::GObject;
    // x, y, width and height each write one half of a pair: the setter reads the other half from
    // the object and passes both on. On an object at (10, 20), x = 30 calls SetXY(30, 20). The
    // methods SetXY and SetSize change both halves in one call. Entries such as id, parent and
    // isDisposed are given a getter and no setter.
    rook::lua::ClassBuilder<GObject>(env, "GObject")
        .Property("id", &GObject::id)
        .Property("name", &GObject::name, [](GObject& o, std::string name) { o.SetName(std::move(name)); })
        .Property("x", &GObject::x, [](GObject& o, float x) { o.SetXY(x, o.y()); })
        .Property("y", &GObject::y, [](GObject& o, float y) { o.SetXY(o.x(), y); })
        .Property("width", &GObject::width, [](GObject& o, float w) { o.SetSize(w, o.height()); })
        .Property("height", &GObject::height, [](GObject& o, float h) { o.SetSize(o.width(), h); })
        .Property("alpha", &GObject::alpha, &GObject::SetAlpha)
        .Property("visible", &GObject::visible, &GObject::SetVisible)
        .Property("parent", &GObject::parent)
        .Property("resourceURL", &GObject::resourceURL)
        .Property("isDisposed", &GObject::isDisposed)
        .Method("SetXY", &GObject::SetXY)
        .Method("SetSize", &GObject::SetSize)
        .Method("RemoveFromParent", &GObject::RemoveFromParent)
        .Method("MakeFullScreen", &GObject::MakeFullScreen)
        .Method("Dispose", [](GObject& o) { o.Dispose(); });
    using rook::ui::GImage;
    rook::lua::ClassBuilder<GImage>(env, "GImage")
        .Base<GObject>()
        .Property("fillAmount", &GImage::fillAmount, &GImage::SetFillAmount);
    // Graphs and groups take their whole script face from GObject; registering them gives each a
    // class name of its own in Lua.
    rook::lua::ClassBuilder<rook::ui::GGraph>(env, "GGraph").Base<GObject>();
    rook::lua::ClassBuilder<rook::ui::GGroup>(env, "GGroup").Base<GObject>();
}
