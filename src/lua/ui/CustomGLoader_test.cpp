// CustomGLoader against a real Lua image provider: waiting lists, the shared cache, answers
// without a texture, loaders pointed elsewhere, and the restart's clean-up.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "lua/ui/CustomGLoader.h"
#include "platform/engine/assets/Texture2D.h"
#include "platform/ui/UIObjectFactory.h"
#include "testing/LuaTest.h"

namespace rook {
namespace {

// The provider records what it is asked and answers only when the test tells it to.
constexpr const char* kProvider = R"(
local M = { asked = {} }
function M.LuaGetTexture2D(url) M.asked[#M.asked + 1] = url end
return M
)";

// The waiting lists and the texture cache are static members of CustomGLoader, so they outlive a
// single test. SetUp therefore puts a recording provider and the loader class in place for each
// test, and TearDown has to empty both maps again.
class CustomGLoaderTest : public testing::LuaTest {
protected:
    void SetUp() override {
        LuaTest::SetUp();
        Script("hotupdate/dynamicres/dynamicres.lua", kProvider);
        ui::UIObjectFactory::SetLoaderExtension<CustomGLoader>();
    }
    void TearDown() override {
        // The static script handles are let go before the base fixture's own clean-up. The waiting
        // lists need a separate clear, because DisposeLuaTable keeps them on purpose.
        CustomGLoader::DisposeLuaTable();
        CustomGLoader::callbacks.clear();
        ui::UIObjectFactory::Clear();
        LuaTest::TearDown();
    }
    // The loader comes from the object factory, as it does for package content. The cast gives
    // null if the factory builds another class, which the first test checks.
    static std::shared_ptr<CustomGLoader> NewLoader() {
        return std::dynamic_pointer_cast<CustomGLoader>(ui::UIObjectFactory::NewObject(ui::ObjectType::Loader));
    }
    // Counts the requests by the length of the provider's own list. With no request made yet, the
    // require loads the module itself and the count is 0.
    static int Asked() { return Env().DoString("return #require('hotupdate/dynamicres/dynamicres').asked")[0].As<int>(); }
    // A new object on each call, so comparing pointers shows which answer a loader holds.
    static std::shared_ptr<engine::Texture2D> Texture() { return std::make_shared<engine::Texture2D>(8, 4, "avatar"); }
};

TEST_F(CustomGLoaderTest, TwoLoadersOnOneNewUrlAskTwiceAndOneAnswerServesBoth) {
    auto a = NewLoader(), b = NewLoader();
    ASSERT_TRUE(a && b);
    a->SetUrl("http://cdn/avatar/7.png");
    b->SetUrl("http://cdn/avatar/7.png");
    // Two requests for one URL: a loader asks whenever the URL is not cached, even if another is
    // already waiting for it.
    EXPECT_EQ(Asked(), 2);
    EXPECT_EQ(CustomGLoader::Waiting("http://cdn/avatar/7.png").size(), 2u);
    auto tex = Texture();
    CustomGLoader::OnGetTexutre2D("http://cdn/avatar/7.png", tex);
    ASSERT_TRUE(a->texture() && b->texture());
    // Both loaders hold the same NTexture, not two wrappers around one native texture.
    EXPECT_EQ(a->texture(), b->texture());
    EXPECT_EQ(a->texture()->nativeTexture(), tex);
    // The second answer finds no waiting list: nothing changes.
    CustomGLoader::OnGetTexutre2D("http://cdn/avatar/7.png", Texture());
    EXPECT_EQ(a->texture()->nativeTexture(), tex);
    EXPECT_EQ(CustomGLoader::cached.size(), 1u);
    // A cached URL is served at once, without asking.
    auto c = NewLoader();
    c->SetUrl("http://cdn/avatar/7.png");
    EXPECT_EQ(c->texture(), a->texture());
    EXPECT_EQ(Asked(), 2);
}

TEST_F(CustomGLoaderTest, AnAnswerWithoutATextureFailsEveryWaitingLoaderAndCachesNothing) {
    auto a = NewLoader(), b = NewLoader();
    a->SetUrl("avatar:1");
    b->SetUrl("avatar:1");
    CustomGLoader::OnGetTexutre2D("avatar:1", nullptr);
    EXPECT_TRUE(a->loadFailed());
    EXPECT_TRUE(b->loadFailed());
    EXPECT_TRUE(CustomGLoader::cached.empty());
    auto c = NewLoader();
    c->SetUrl("avatar:1");
    // Two requests came from a and b. The third shows that a failure is not remembered: c asks
    // afresh.
    EXPECT_EQ(Asked(), 3);
}

TEST_F(CustomGLoaderTest, LoadersPointedElsewhereOrDisposedMeanwhileAreSkipped) {
    auto moved = NewLoader(), disposed = NewLoader(), stays = NewLoader();
    for (const auto& l : {moved, disposed, stays}) l->SetUrl("avatar:2");
    moved->SetUrl("ui://nothing");
    // The test still holds this loader, so its weak pointer has not expired. It has to be skipped
    // because it was disposed, not because it is gone.
    disposed->Dispose();
    CustomGLoader::OnGetTexutre2D("avatar:2", Texture());
    EXPECT_EQ(moved->texture(), nullptr);
    EXPECT_EQ(disposed->texture(), nullptr);
    EXPECT_NE(stays->texture(), nullptr);
}

TEST_F(CustomGLoaderTest, NullUrlsStayEmptyWithoutAsking) {
    auto a = NewLoader();
    // The URL here is the four-letter text "null", not an empty string. It counts neither as a
    // request nor as a failed load.
    a->SetUrl("null");
    EXPECT_EQ(Asked(), 0);
    EXPECT_FALSE(a->loadFailed());
    EXPECT_EQ(a->texture(), nullptr);
}

TEST_F(CustomGLoaderTest, DisposingCachedTextures) {
    for (const char* url : {"bundle_a/1.png", "bundle_a/2.png", "bundle_b/1.png"}) {
        // The loader goes out of scope at the end of each round, yet its texture stays in the
        // cache for the checks below.
        auto l = NewLoader();
        l->SetUrl(url);
        CustomGLoader::OnGetTexutre2D(url, Texture());
    }
    // A reference of its own, so the texture can still be examined after the cache has dropped it.
    auto b1 = CustomGLoader::cached.at("bundle_b/1.png");
    // Two of the three URLs belong to bundle_a, which leaves bundle_b/1.png alone in the cache.
    CustomGLoader::DisposeTextureByBundleName("bundle_a");
    EXPECT_EQ(CustomGLoader::cached.size(), 1u);
    CustomGLoader::DisposeTextureByName("bundle_b/1.png");
    EXPECT_TRUE(CustomGLoader::cached.empty());
    EXPECT_TRUE(b1->isDisposed());
}

TEST_F(CustomGLoaderTest, ACachedTextureDisposedDirectlyIsAskedForAgain) {
    auto a = NewLoader();
    a->SetUrl("avatar:3");
    CustomGLoader::OnGetTexutre2D("avatar:3", Texture());
    // Disposed by its texture, with no URL given. The next loader on avatar:3 must not be handed
    // the dead texture, so it asks a second time and stays empty until an answer comes.
    CustomGLoader::DisposeTexture(a->texture());
    auto b = NewLoader();
    b->SetUrl("avatar:3");
    EXPECT_EQ(b->texture(), nullptr);
    EXPECT_EQ(Asked(), 2);
}

TEST_F(CustomGLoaderTest, TheRestartCleanUpDropsCacheAndProviderButKeepsWaitingLoaders) {
    auto cachedLoader = NewLoader();
    cachedLoader->SetUrl("avatar:4");
    CustomGLoader::OnGetTexutre2D("avatar:4", Texture());
    auto waiting = NewLoader();
    waiting->SetUrl("avatar:5");
    auto texture = CustomGLoader::cached.at("avatar:4");
    CustomGLoader::DisposeLuaTable();
    EXPECT_TRUE(texture->isDisposed());
    EXPECT_TRUE(CustomGLoader::cached.empty());
    EXPECT_FALSE(CustomGLoader::_texLoader.alive());
    // The entry is weak, and it counts here because the test still holds the waiting loader.
    EXPECT_EQ(CustomGLoader::Waiting("avatar:5").size(), 1u);
    // A fresh environment: the provider is imported anew on the next request.
    LuaModule::ReCreate();
    auto again = NewLoader();
    again->SetUrl("avatar:6");
    // The count is 1 and not 3: avatar:4 and avatar:5 were recorded in the old environment's
    // module table, and the new module starts with an empty list.
    EXPECT_EQ(Asked(), 1);
}

TEST_F(CustomGLoaderTest, TheProviderAnswersFromLua) {
    Script("hotupdate/dynamicres/dynamicres.lua", R"(
        local M = {}
        function M.LuaGetTexture2D(url) CustomGLoader.OnGetTexutre2D(url, url == 'good' and tex or nil) end
        return M
    )");
    LuaModule::ReCreate();
    // Set after ReCreate, since the global has to exist in the new environment. The provider reads
    // it when it answers.
    Env().SetGlobal("tex", Texture());
    auto good = NewLoader(), bad = NewLoader();
    // This provider answers inside the request, so the answer arrives before SetUrl returns. The
    // loader must already be on the waiting list when the provider is called.
    good->SetUrl("good");
    bad->SetUrl("bad");
    EXPECT_NE(good->texture(), nullptr);
    EXPECT_TRUE(bad->loadFailed());
    EXPECT_TRUE(Env().DoString("return CustomGLoader.cached['good'].width == 8 and CustomGLoader._texLoader ~= nil")[0].As<bool>());
}

TEST_F(CustomGLoaderTest, AProviderWithoutItsFunctionIsLoggedAndTheLoaderWaits) {
    Script("hotupdate/dynamicres/dynamicres.lua", "return {}");
    LuaModule::ReCreate();
    // Declared before the subscription, so it outlives the handle whose callback captures it by
    // reference.
    int errors = 0;
    auto subscription = Log::SubscribeLog([&](const std::string& c, const std::string&, LogLevel level) {
        errors += level == LogLevel::Error && c.find("has no function LuaGetTexture2D") != std::string::npos;
    });
    auto a = NewLoader();
    a->SetUrl("avatar:7");
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(a->texture(), nullptr);
}

}  // namespace
}  // namespace rook
