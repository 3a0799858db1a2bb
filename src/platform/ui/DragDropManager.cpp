/*
 * Shows a drag as an icon loader, the agent, added to the root, and holds the drag's source and
 * data meanwhile. One shared manager is created on the first inst() call and lasts until Dispose.
 * Being dragged is not stored separately: it means that the agent has a parent.
 */
#include "platform/ui/DragDropManager.h"

#include "platform/ui/GLoader.h"
#include "platform/ui/GRoot.h"
#include "platform/ui/UIObjectFactory.h"

namespace rook::ui {
namespace {

std::shared_ptr<DragDropManager>& Instance() {
    static std::shared_ptr<DragDropManager> manager;
    return manager;
}

}  // namespace

DragDropManager::DragDropManager() {
    agent_ = std::static_pointer_cast<GLoader>(UIObjectFactory::NewObject(ObjectType::Loader));
    agent_->SetName("DragDropAgent");
}

std::shared_ptr<DragDropManager> DragDropManager::inst() {
    auto& manager = Instance();
    if (!manager) manager = std::make_shared<DragDropManager>();
    return manager;
}

void DragDropManager::Dispose() {
    // Emptying the shared slot first means that a later inst() builds a new manager with a new
    // agent.
    auto manager = std::move(Instance());
    Instance().reset();
    if (!manager) return;
    manager->Cancel();
    manager->agent_->Dispose();
}

void DragDropManager::StartDrag(const std::shared_ptr<GObject>& source, const std::string& icon, std::any sourceData) {
    // Ends a drag still in progress, so its source and data are dropped before the new ones are
    // set.
    Cancel();
    source_ = source;
    sourceData_ = std::move(sourceData);
    agent_->SetUrl(icon);
    GRoot::inst()->AddChild(agent_);
}

void DragDropManager::Cancel() {
    agent_->RemoveFromParent();
    agent_->SetUrl("");
    source_.reset();
    sourceData_.reset();
}

bool DragDropManager::dragging() const { return agent_->parent() != nullptr; }

}  // namespace rook::ui
