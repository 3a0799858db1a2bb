#pragma once
// Drag and drop of UI objects: one manager, class-wide, with the agent (a loader showing the
// dragged icon) that follows the finger. Disposing drops a drag in progress, the agent and
// the manager; the next inst() is a fresh one.

#include <any>
#include <memory>
#include <string>

namespace rook::ui {

class GLoader;
class GObject;

class DragDropManager {
public:
    static std::shared_ptr<DragDropManager> inst();
    static void Dispose();

    // The agent, on the UI root, shows `icon`; a drag in progress is cancelled first.
    void StartDrag(const std::shared_ptr<GObject>& source, const std::string& icon, std::any sourceData);
    void Cancel();
    bool dragging() const;
    std::shared_ptr<GObject> source() const { return source_.lock(); }
    const std::any& sourceData() const { return sourceData_; }
    const std::shared_ptr<GLoader>& dragAgent() const { return agent_; }

    DragDropManager();

private:
    std::shared_ptr<GLoader> agent_;
    std::weak_ptr<GObject> source_;
    std::any sourceData_;
};

}  // namespace rook::ui
