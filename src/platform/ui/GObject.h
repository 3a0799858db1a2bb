#pragma once
// A display object of the UI toolkit. Headless: nothing is drawn, but position, size,
// visibility and the place in the tree are real state that layout and scripts read.

#include <memory>
#include <string>

#include "platform/ui/ObjectType.h"

namespace rook::ui {

class GComponent;
struct ChildDesc;
struct PackageItem;

class GObject : public std::enable_shared_from_this<GObject> {
public:
    explicit GObject(ObjectType type = ObjectType::Image);
    virtual ~GObject();
    GObject(const GObject&) = delete;
    GObject& operator=(const GObject&) = delete;

    ObjectType objectType() const { return type_; }
    // Unique in the process, never reused.
    const std::string& id() const { return id_; }
    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    float x() const { return x_; }
    float y() const { return y_; }
    void SetXY(float x, float y);
    float width() const { return width_; }
    float height() const { return height_; }
    // Negative sizes are taken as 0.
    void SetSize(float width, float height);
    float alpha() const { return alpha_; }
    void SetAlpha(float alpha);
    bool visible() const { return visible_; }
    void SetVisible(bool visible) { visible_ = visible; }

    // The component that holds this object, or null.
    std::shared_ptr<GComponent> parent() const { return parent_.lock(); }
    void RemoveFromParent();
    // Takes the size of the UI root and its top-left corner.
    void MakeFullScreen();

    // The package item this object was built from, "" when it was made in code.
    const std::string& resourceURL() const { return resourceURL_; }
    const std::shared_ptr<const PackageItem>& packageItem() const { return packageItem_; }

    // Leaves the parent, stops the object's tweens and, for components, disposes the
    // children. A disposed object keeps its last state; disposing again does nothing.
    virtual void Dispose();
    bool isDisposed() const { return disposed_; }

    // Builds the object from its package item; components fill in their children here.
    virtual void ConstructFromItem(const std::shared_ptr<const PackageItem>& item);
    // Applies a child entry's own fields (position, size, text...) to the object built for it.
    virtual void Setup(const ChildDesc& desc);

protected:
    // After the size changed (the parent has been told already); lists lay out again here.
    virtual void HandleSizeChanged() {}

private:
    friend class GComponent;
    ObjectType type_;
    std::string id_;
    std::string name_;
    float x_ = 0, y_ = 0, width_ = 0, height_ = 0, alpha_ = 1;
    bool visible_ = true;
    bool disposed_ = false;
    std::weak_ptr<GComponent> parent_;
    std::string resourceURL_;
    std::shared_ptr<const PackageItem> packageItem_;
};

}  // namespace rook::ui
