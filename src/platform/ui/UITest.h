#pragma once
// Shared by the toolkit's tests: the engine fixture (virtual clock, captured console) with
// packages served from memory.

#include <map>
#include <string>

#include "platform/engine/EngineTest.h"
#include "platform/ui/UIPackage.h"

namespace rook::ui {

class UITest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        UIPackage::SetLoader([this](const std::string& name) -> std::optional<std::string> {
            auto it = descriptions_.find(name);
            if (it == descriptions_.end()) return std::nullopt;
            return it->second;
        });
    }

    void Serve(const std::string& name, std::string description) { descriptions_[name] = std::move(description); }

private:
    std::map<std::string, std::string> descriptions_;
};

}  // namespace rook::ui
