#include "platform/ui/Translations.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/GButton.h"
#include "platform/ui/GComponent.h"
#include "platform/ui/GTextField.h"
#include "platform/ui/UIPackage.h"
#include "testing/UITest.h"

namespace rook::ui {
namespace {

constexpr const char* kPackage = R"({
  "id": "tr01", "name": "Login",
  "items": [
    {"id": "c0", "name": "Panel", "type": "component", "width": 300, "height": 200,
     "children": [
       {"name": "title", "type": "text", "text": "Log in", "textKey": "login_title"},
       {"name": "hint", "type": "text", "text": "untranslated", "textKey": "no_such_key"},
       {"name": "plain", "type": "text", "text": "as written"},
       {"name": "ok", "type": "button", "src": "b0", "text": "OK", "textKey": "login_ok"}
     ]},
    {"id": "b0", "name": "Button", "type": "component", "extension": "button",
     "children": [{"name": "title", "type": "text"}]}
  ]})";

class TranslationsTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        Serve("Login", kPackage);
        ASSERT_TRUE(UIPackage::AddPackage("Login"));
    }
    void TearDown() override {
        Translations::Install(nullptr);
        UITest::TearDown();
    }
    static std::shared_ptr<GComponent> Panel() {
        return std::dynamic_pointer_cast<GComponent>(UIPackage::CreateObject("Login", "Panel"));
    }
    static std::string Text(const std::shared_ptr<GComponent>& panel, const char* name) {
        return std::dynamic_pointer_cast<GTextField>(panel->GetChild(name))->text();
    }
};

TEST_F(TranslationsTest, TextsWithAKeyTakeTheInstalledStringWhenBuilt) {
    auto before = Panel();
    ASSERT_TRUE(before);
    EXPECT_EQ(Text(before, "title"), "Log in");  // nothing installed: the package's own text

    Translations::Install(std::make_shared<Translations::Strings>(
        Translations::Strings{{"login_title", "Connexion"}, {"login_ok", "Valider"}, {"plain", "never used"}}));
    auto after = Panel();
    EXPECT_EQ(Text(after, "title"), "Connexion");
    EXPECT_EQ(Text(after, "hint"), "untranslated");  // an unknown name keeps the text
    EXPECT_EQ(Text(after, "plain"), "as written");   // no key, no translation
    EXPECT_EQ(std::dynamic_pointer_cast<GButton>(after->GetChild("ok"))->title(), "Valider");
    EXPECT_EQ(Text(before, "title"), "Log in");  // what was built before keeps its text

    Translations::Install(nullptr);
    EXPECT_EQ(Text(Panel(), "title"), "Log in");
}

}  // namespace
}  // namespace rook::ui
