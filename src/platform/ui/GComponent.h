#pragma once
// A component: an object holding children (by index and by name), controllers and
// transitions. Components built from a package item get them from its description.

#include <memory>
#include <set>
#include <string_view>
#include <vector>

#include "platform/ui/GObject.h"

namespace rook::ui {

class Controller;
class ScriptPeer;
class Transition;

class GComponent : public GObject {
public:
    GComponent();
    ~GComponent() override;

    int numChildren() const { return static_cast<int>(children_.size()); }
    // Null for an index out of range; GetChild gives the first child of that name.
    std::shared_ptr<GObject> GetChildAt(int index) const;
    std::shared_ptr<GObject> GetChild(std::string_view name) const;
    int GetChildIndex(const std::shared_ptr<GObject>& child) const;
    const std::vector<std::shared_ptr<GObject>>& children() const { return children_; }

    // A child that already has a parent leaves it first; adding it to its own parent again
    // moves it to the end. Refused with an error: null, a disposed object, this component or
    // one of its ancestors.
    std::shared_ptr<GObject> AddChild(const std::shared_ptr<GObject>& child);
    std::shared_ptr<GObject> AddChildAt(const std::shared_ptr<GObject>& child, int index);
    // Removing an object that is not a child does nothing; `dispose` disposes it as well.
    void RemoveChild(const std::shared_ptr<GObject>& child, bool dispose = false);
    std::shared_ptr<GObject> RemoveChildAt(int index, bool dispose = false);
    void RemoveChildren(bool dispose = false);

    const std::vector<std::shared_ptr<Controller>>& controllers() const { return controllers_; }
    std::shared_ptr<Controller> GetController(std::string_view name) const;
    std::shared_ptr<Controller> GetControllerAt(int index) const;
    void AddController(const std::shared_ptr<Controller>& controller);

    const std::vector<std::shared_ptr<Transition>>& transitions() const { return transitions_; }
    std::shared_ptr<Transition> GetTransition(std::string_view name) const;
    std::shared_ptr<Transition> GetTransitionAt(int index) const;

    // The script object that extends this component, null when none does.
    const std::shared_ptr<ScriptPeer>& scriptPeer() const { return scriptPeer_; }
    void SetScriptPeer(std::shared_ptr<ScriptPeer> peer) { scriptPeer_ = std::move(peer); }
    // The close-extension notification: "OnExtendClose" to the peers of this component and of
    // everything below it, this one first, then depth first in child order.
    void NotifyExtendClose();

    // Painting mode: while any requester holds it, the component is drawn into a texture of
    // its own (screenshots and blurred backdrops read it). Requester ids are the callers' own;
    // each Enter is one request and needs its own Leave, also with the same id, so two
    // captures of one component in one frame both get their picture.
    void EnterPaintingMode(int requestorId);
    void LeavePaintingMode(int requestorId);
    bool paintingMode() const { return !painting_.empty(); }
    bool IsPaintingFor(int requestorId) const { return painting_.contains(requestorId); }

    // Stops the transitions, disposes every child and drops the script peer.
    void Dispose() override;
    void ConstructFromItem(const std::shared_ptr<const PackageItem>& item) override;

protected:
    explicit GComponent(ObjectType type);
    // After the children, controllers and transitions are in place: the built-in
    // extensions (button, progress bar) read their parts here, then OnConstruct runs.
    virtual void ConstructExtension(const PackageItem& /*item*/) {}
    // For classes bound to a package item, which take their members here.
    virtual void OnConstruct() {}
    // A child came or went (by any of the add and remove calls), or changed its size: lists
    // keep their layout and selection by these.
    virtual void HandleChildAdded(GObject& /*child*/) {}
    virtual void HandleChildRemoved(GObject& /*child*/) {}
    virtual void HandleChildSizeChanged(GObject& /*child*/) {}

private:
    friend class GObject;
    bool IsAncestorOrSelf(const GObject* object) const;

    std::vector<std::shared_ptr<GObject>> children_;
    std::vector<std::shared_ptr<Controller>> controllers_;
    std::vector<std::shared_ptr<Transition>> transitions_;
    std::shared_ptr<ScriptPeer> scriptPeer_;
    std::multiset<int> painting_;
};

}  // namespace rook::ui
