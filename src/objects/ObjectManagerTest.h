#pragma once
// Shared by the object manager's tests: a packed template "ui/units/marker.prefab" (a root
// with two children) that the resource manager instantiates, the manager reset around each
// test, the virtual clock, and scripts that drive the manager as the game does.

#include <string>

#include "lua/bind/LuaEnv.h"
#include "objects/ObjectManager.h"
#include "platform/engine/time/Engine.h"
#include "platform/engine/time/Time.h"
#include "testing/BundleContentTest.h"

namespace rook::testing {

inline constexpr const char* kMarker = "ui/units/marker.prefab";

class ObjectManagerTest : public BundleContentTest {
protected:
    void SetUp() override {
        BundleContentTest::SetUp();
        Packs(kPacks);
        Manifest({{"ui/units", nlohmann::json::array()}});
        Bundle("ui/units", engine::ZipWriter()
                               .Add("marker.prefab", R"({"name": "Marker", "layer": 3,
                                     "children": [{"name": "Flag", "children": [{"name": "Cloth"}]}]})")
                               .Add("tower.prefab", R"({"name": "Tower"})"));
        Boot();
        Manager().Init();
    }
    void TearDown() override {
        Manager().DestroyAll();
        // Ids left in the overflow queue are skipped by the passes that drain it.
        for (int i = 0; i < 10; ++i) Manager().CheckWaitDestroy();
        BundleContentTest::TearDown();
    }

    static ObjectManager& Manager() { return ObjectManager::Instance(); }

    // Frames until game time has reached `seconds`, each ticking the manager as scripts do.
    void RunUntil(double seconds) {
        while (engine::Time::timeAsDouble() < seconds - 1e-9) Frame();
    }
    void Frame() {
        engine::Engine::Frame();
        Manager().OnUpdate(engine::Time::deltaTime());
    }
    // Objects of `ids` the manager still knows.
    template <class Ids>
    int Known(const Ids& ids) const {
        int n = 0;
        for (int id : ids) n += Manager().GetObjData(id) != nullptr;
        return n;
    }
    int Lines(std::string_view text) const {
        std::lock_guard<std::mutex> hold(linesLock);
        int n = 0;
        for (const auto& [type, line] : lines) n += line.find(text) != std::string::npos;
        return n;
    }
};

}  // namespace rook::testing
