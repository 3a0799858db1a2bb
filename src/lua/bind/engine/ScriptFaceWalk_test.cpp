// The engine stand-in's classes walked from Lua against docs/lua/engine.md.

#include <gtest/gtest.h>

#include <memory>

#include "lua/bind/LuaEnv.h"
#include "platform/engine/assets/AnimationClip.h"
#include "platform/engine/assets/AudioClip.h"
#include "platform/engine/assets/Material.h"
#include "platform/engine/assets/Sprite.h"
#include "platform/engine/assets/TextAsset.h"
#include "platform/engine/assets/Texture2D.h"
#include "platform/engine/assets/VideoClip.h"
#include "platform/gesture/Gesture.h"
#include "testing/EngineTest.h"
#include "testing/ScriptFaceReference.h"

namespace rook::lua {
namespace {

// Adds nothing to EngineTest; the derived class only gives the walk a suite name of its own in the
// test output.
class EngineFaceWalkTest : public engine::EngineTest {};

// Pairs each class name with a Lua expression that yields an instance, and lets WalkFamily report
// what does not match. An expression is a constructor or lookup such as Rect(1, 2, 3, 4), a
// component added to a new GameObject, or a global set natively first. The globals have to be set
// before the walk, since an unset one would read as nil. Base classes are reached through
// something derived from them: the Collider row, for instance, adds a BoxCollider.
TEST_F(EngineFaceWalkTest, EveryMemberIsWhereTheReferenceSays) {
    // A local of the test body, so the environment is destroyed before the fixture's TearDown
    // runs.
    LuaEnv env;
    // Held in a local because it is used twice, as the global for the Texture2D row and as the
    // source of the sprite.
    auto texture = std::make_shared<engine::Texture2D>(4, 4, "tex");
    // The global's name is what ties it to the table: the row for Texture2D evaluates the
    // expression `texture`. Renaming one means renaming the other.
    env.SetGlobal("texture", texture);
    // The shared_ptr passed here is a temporary. The object outlives the statement because the
    // userdata that carries it into Lua holds an owner of its own (ObjectBox::owner).
    env.SetGlobal("textAsset", std::make_shared<engine::TextAsset>("hello", "note"));
    // The 2 by 2 rect starts at the origin and so stays inside the 4 by 4 texture.
    env.SetGlobal("sprite", engine::Sprite::Create(texture, engine::Rect(0, 0, 2, 2), engine::Vector2(0.5f, 0.5f)));
    env.SetGlobal("material", std::make_shared<engine::Material>("Standard", "mat"));
    // The AnimationClip face registers no constructor, so the walk's sample has to be made
    // natively and handed over as a global.
    env.SetGlobal("clip", std::make_shared<engine::AnimationClip>("walk", 1.0f));
    // The AudioClip face has no constructor or factory function for scripts either, so this sample
    // also comes from native code.
    env.SetGlobal("sound", engine::AudioClip::Create("beep", 100, 1, 8000));
    env.SetGlobal("video", engine::VideoClip::Create("intro", 2, 4, 4));
    // Gesture records come only from the gesture service; any record shows the members.
    env.SetGlobal("gesture", gesture::Gesture{});
    // Sprite atlases, animator controllers and bundles are made only from bundle content, data
    // assets only of kinds the shell registers; their members are checked against the
    // catalogue and by their own tests.
    const auto problems = testing::WalkFamily(env, "engine",
                                              {
                                                  {"GameObject", "GameObject('walk')"},
                                                  {"Object", "GameObject('walk object')"},
                                                  {"Component", "GameObject('walk component').transform"},
                                                  {"Transform", "GameObject('walk transform').transform"},
                                                  {"Color", "Color(1, 0.5, 0.25, 1)"},
                                                  {"Rect", "Rect(1, 2, 3, 4)"},
                                                  {"Vector2", "Vector2(1, 2)"},
                                                  {"Vector3", "Vector3(1, 2, 3)"},
                                                  {"Ray", "Ray(Vector3(0, 0, 0), Vector3(0, 0, 1))"},
                                                  {"Camera", "GameObject('walk camera'):AddComponent('Camera')"},
                                                  {"Touch", "TouchSource.GetTouch(0)"},
                                                  {"Gesture", "gesture"},
                                                  {"VirtualCamera", "GameObject('walk vcam'):AddComponent('VirtualCamera')"},
                                                  {"LensSettings", "GameObject('walk lens'):AddComponent('VirtualCamera').m_Lens"},
                                                  {"FollowBody", "GameObject('walk body'):AddComponent('VirtualCamera').body"},
                                                  {"Brain", "GameObject('walk brain'):AddComponent('Brain')"},
                                                  {"Bounds", "Bounds(Vector3(0, 0, 0), Vector3(2, 2, 2))"},
                                                  {"Collider", "GameObject('walk collider'):AddComponent('BoxCollider')"},
                                                  {"BoxCollider", "GameObject('walk box'):AddComponent('BoxCollider')"},
                                                  {"MeshCollider", "GameObject('walk mesh'):AddComponent('MeshCollider')"},
                                                  {"Collider2D", "GameObject('walk collider2d'):AddComponent('BoxCollider2D')"},
                                                  {"BoxCollider2D", "GameObject('walk box2d'):AddComponent('BoxCollider2D')"},
                                                  {"Texture2D", "texture"},
                                                  {"TextAsset", "textAsset"},
                                                  {"Sprite", "sprite"},
                                                  {"Material", "material"},
                                                  {"AnimationClip", "clip"},
                                                  {"AudioClip", "sound"},
                                                  {"AudioSource", "GameObject('walk audio'):AddComponent('AudioSource')"},
                                                  {"RenderTexture", "RenderTexture(4, 2)"},
                                                  {"VideoClip", "video"},
                                                  {"VideoPlayer", "GameObject('walk video'):AddComponent('VideoPlayer')"},
                                                  {"Shader", "Shader.Find('UI/GaussianBlur')"},
                                                  {"MaterialPropertyBlock", "MaterialPropertyBlock()"},
                                                  {"MeshRenderer", "GameObject('walk quad'):AddComponent('MeshRenderer')"},
                                                  {"Mesh", "Mesh('walk')"},
                                                  {"MeshFilter", "GameObject('walk filter'):AddComponent('MeshFilter')"},
                                                  {"ParticleSystem", "GameObject('walk particles'):AddComponent('ParticleSystem')"},
                                                  {"Tilemap", "GameObject('walk tiles'):AddComponent('Tilemap')"},
                                                  {"TileBase", "TileBase('walk tile')"},
                                              });
    // Each problem becomes a failure that does not stop the test, so one run lists every mismatch
    // the walk found; an empty result passes.
    for (const auto& p : problems) ADD_FAILURE() << p;
}

}  // namespace
}  // namespace rook::lua
