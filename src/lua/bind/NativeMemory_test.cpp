// Native bytes behind script objects, with real Lua: dropped big objects are collected by what
// they hold natively, in both collector modes, and the collector's own rules still hold.

#include "lua/bind/NativeMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "lua/bind/ClassBuilder.h"
#include "testing/LuaEnvTest.h"

namespace rook::lua {
namespace {

constexpr std::size_t kMiB = 1024 * 1024;

// Holds `size` bytes it never touches (so a test that fails does not fill the machine's
// memory); the class counts what all blobs hold, and the most they held at once.
class Blob {
public:
    explicit Blob(std::size_t size) { Resize(size); }
    virtual ~Blob() { Resize(0); }
    Blob(const Blob&) = delete;
    Blob& operator=(const Blob&) = delete;

    void Resize(std::size_t size) {
        bytes_.reset(size ? new char[size] : nullptr);
        live += static_cast<int64_t>(size) - static_cast<int64_t>(size_);
        peak = std::max(peak, live);
        size_ = size;
    }
    std::size_t Size() const { return size_; }

    static inline int64_t live = 0;
    static inline int64_t peak = 0;

private:
    std::unique_ptr<char[]> bytes_;
    std::size_t size_ = 0;
};

class TaggedBlob : public Blob {
public:
    using Blob::Blob;
};

Blob& KeptBlob() {
    static Blob kept(8 * kMiB);
    return kept;
}

void ExposeBlob(LuaEnv& env) {
    ClassBuilder<Blob>(env, "Blob")
        .Constructor<std::size_t>()
        .Method("Resize", &Blob::Resize)
        .Function("Kept", [] { return &KeptBlob(); })
        .Function("Tagged", [](std::size_t size) -> std::shared_ptr<Blob> { return std::make_shared<TaggedBlob>(size); })
        .Function("Regrow",
                  [](const std::shared_ptr<Blob>& b, std::size_t size) {
                      b->Resize(size);
                      return b;
                  })
        .NativeBytes([](const Blob& b) { return b.Size(); });
    ClassBuilder<TaggedBlob>(env, "TaggedBlob").Base<Blob>();
}

class NativeMemoryTest : public LuaEnvTest {
protected:
    NativeMemoryTest() { ExposeBlob(env); }
};

// 100 blobs of 8 MB made and dropped, each held for a few rounds; without the collector
// knowing what they hold, 800 MB pile up. Held across collections, they grow old, and a
// generational collector frees old objects only in the full collection the account makes past
// its threshold: that bounds the peak, with room for the blobs held and a few being collected.
TEST_F(NativeMemoryTest, DroppedObjectsAreCollectedByWhatTheyHold) {
    env.DoString(R"(
function MakeAndDrop(mode, rounds, make)
  collectgarbage(mode)
  local held = {}
  for i = 1, 100 do held[i % rounds] = make(8 * 1024 * 1024) end
  collectgarbage('incremental')
end
)");
    struct Case {
        const char* mode;
        int rounds;        // a blob is held for that many rounds
        const char* make;  // a function making a blob of the size it is given
    };
    for (const Case& c : {
             Case{"incremental", 1, "Blob"},
             Case{"incremental", 1, "function(size) local b = Blob(0); b:Resize(size); return b end"},
             Case{"incremental", 4, "Blob"},
             Case{"generational", 1, "Blob"},
             Case{"generational", 1, "function(size) local b = Blob(0); b:Resize(size); return b end"},
             Case{"generational", 4, "Blob"},
             Case{"generational", 4, "Blob.Tagged"},  // charged through its base class
         }) {
        const std::string call =
            "MakeAndDrop('" + std::string(c.mode) + "', " + std::to_string(c.rounds) + ", " + c.make + ")";
        SCOPED_TRACE(call);
        env.CollectGarbage();
        Blob::peak = Blob::live;
        const int64_t before = Blob::live;
        env.DoString(call);
        const auto bound = static_cast<int64_t>(NativeMemory::kFullCollectionBytes + (c.rounds + 8) * 8 * kMiB);
        EXPECT_LE(Blob::peak - before, bound);
        EXPECT_GE(Blob::peak - before, static_cast<int64_t>(8 * kMiB));
    }
}

TEST_F(NativeMemoryTest, TheAccountFollowsWhatOwnedObjectsHold) {
    struct Step {
        const char* chunk;
        std::size_t charged;
    };
    for (const Step& s : {
             Step{"a = Blob(3 * 1024 * 1024)", 3 * kMiB},
             Step{"a:Resize(5 * 1024 * 1024)", 5 * kMiB},
             // Grown by native code, seen when it comes back to the script.
             Step{"Blob.Regrow(a, 7 * 1024 * 1024)", 7 * kMiB},
             Step{"t = Blob.Tagged(1024 * 1024)", 8 * kMiB},
             Step{"t:Resize(0)", 7 * kMiB},
             // The process keeps this one alive: collecting the script's object frees nothing.
             Step{"k = Blob.Kept(); k:Resize(9 * 1024 * 1024)", 7 * kMiB},
             Step{"a = nil; collectgarbage()", 0},
         }) {
        SCOPED_TRACE(s.chunk);
        env.DoString(s.chunk);
        EXPECT_EQ(env.NativeMemoryInUse(), s.charged);
    }
}

// An explicit step would run a collector the script stopped: the debt waits for it instead.
TEST_F(NativeMemoryTest, AStoppedCollectorStaysStoppedUntilRestarted) {
    env.DoString(R"(
collected = false
collectgarbage('stop')
setmetatable({}, { __gc = function() collected = true end })
for i = 1, 20 do local b = Blob(8 * 1024 * 1024) end
)");
    EXPECT_FALSE(env.Global("collected").As<bool>());
    EXPECT_EQ(env.NativeMemoryInUse(), 20 * 8 * kMiB);
    env.DoString("collectgarbage('restart'); local b = Blob(8 * 1024 * 1024)");
    EXPECT_TRUE(env.Global("collected").As<bool>());
    EXPECT_LT(env.NativeMemoryInUse(), 20 * 8 * kMiB);
}

// Lua refuses collector calls inside finalizers: a charge made there waits for the next one.
TEST_F(NativeMemoryTest, ObjectsMadeByFinalizersAreChargedLater) {
    env.DoString(R"(
setmetatable({}, { __gc = function() made = Blob(0); made:Resize(32 * 1024 * 1024) end })
collectgarbage()
)");
    EXPECT_EQ(env.NativeMemoryInUse(), 32 * kMiB);
    env.DoString("made = nil; local b = Blob(1024 * 1024)");
    EXPECT_EQ(env.NativeMemoryInUse(), kMiB);
}

// An environment destroyed by the code running in it leaves the state open; whoever closes it
// later still has the objects' finalizers give their memory back to a live account.
TEST(NativeMemory, AStateItsEnvironmentLeftOpenClosesCleanly) {
    auto env = std::make_unique<LuaEnv>();
    ExposeBlob(*env);
    env->SetGlobal("Drop", std::function<void()>([&env] { env.reset(); }));
    lua_State* L = env->state();
    env->DoString("held = Blob(1024 * 1024)");
    env->Global("Drop").Call();
    ASSERT_FALSE(env);
    const int64_t before = Blob::live;
    lua_close(L);  // what the environment had to leave open
    EXPECT_EQ(Blob::live, before - static_cast<int64_t>(kMiB));
}

}  // namespace
}  // namespace rook::lua
