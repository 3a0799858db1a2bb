#include "platform/engine/camera/CameraDrivers.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/scene/Behaviour.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/time/Time.h"
#include "testing/EngineTest.h"

namespace rook::engine {
namespace {

// Notes its LateUpdate and, while registered, its camera step.
class Noter : public Behaviour {
    ROOK_COMPONENT(Noter)

public:
    bool throwInDrive = false;
    void Register() {
        CameraDrivers::Add(*this, [this] {
            Journal().push_back(storedName() + ".Drive");
            if (throwInDrive) throw std::runtime_error("lens jammed");
        });
    }

protected:
    void LateUpdate() override { Journal().push_back(storedName() + ".LateUpdate"); }
    void OnDisable() override { CameraDrivers::Remove(*this); }
};

using Lines = std::vector<std::string>;

class CameraDriversTest : public EngineTest {
protected:
    static std::shared_ptr<Noter> Make(const std::string& name) {
        return GameObject::Create(name)->AddComponent<Noter>();
    }
};

TEST_F(CameraDriversTest, DriversRunAfterEveryLateUpdateInTheOrderTheyRegistered) {
    auto a = Make("a");
    auto b = Make("b");
    b->Register();
    a->Register();
    RunFrames(2);  // the first frame only starts them
    Journal().clear();
    RunFrames(1);
    EXPECT_EQ(Journal(), (Lines{"a.LateUpdate", "b.LateUpdate", "b.Drive", "a.Drive"}));
}

TEST_F(CameraDriversTest, AFailingDriverIsReportedAndTheOthersGoOn) {
    auto a = Make("a");
    auto b = Make("b");
    a->throwInDrive = true;
    a->Register();
    b->Register();
    RunFrames(1);
    EXPECT_EQ(Journal(), (Lines{"a.LateUpdate", "b.LateUpdate", "a.Drive", "b.Drive"}));
    EXPECT_EQ(CountLogged(LogType::Error, "DriveCamera of Noter on 'a' failed: lens jammed"), 1);
}

TEST_F(CameraDriversTest, AHostThatGoesIsNoLongerDriven) {
    auto a = Make("a");
    a->Register();
    EXPECT_TRUE(CameraDrivers::Contains(*a));
    a->SetEnabled(false);
    EXPECT_FALSE(CameraDrivers::Contains(*a));
    a->SetEnabled(true);
    a->Register();
    Object::DestroyImmediate(a->gameObject());
    EXPECT_FALSE(CameraDrivers::Contains(*a));
    RunFrames(1);
    EXPECT_EQ(Journal(), Lines{});
}

TEST_F(CameraDriversTest, ADriverRemovedByAnEarlierOneDoesNotRun) {
    auto a = Make("a");
    auto b = Make("b");
    CameraDrivers::Add(*a, [b] { b->SetEnabled(false); });
    b->Register();
    RunFrames(1);
    EXPECT_EQ(Journal(), (Lines{"a.LateUpdate", "b.LateUpdate"}));
}

}  // namespace
}  // namespace rook::engine
