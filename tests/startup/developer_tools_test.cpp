// The developer tools are built only with the CMake option XIUXIAN_DEVELOPER_TOOLS
// (off by default). In a release build no component, template instance or control of
// the game screen reaches them; in a developer build the cheat panel is there.
#include <fstream>
#include <regex>

#include "app/composition.hpp"
#include "engine/component.hpp"
#include "tests/startup/startup_test_support.hpp"

namespace startuptest {
namespace {

class DeveloperToolsTest : public GameScreenTest {
protected:
    void OpenGame() {
        WriteSave(StoredRole(300));
        Open();
        ASSERT_NE(services::Services().Live<ui::UIManager>(), nullptr);
        driver->Frames(2);
    }
    // Every node of the loaded screen, in tree order.
    static void Walk(engine::Node& n, std::vector<engine::Node*>& out) {
        out.push_back(&n);
        for (const auto& c : n.children()) Walk(*c, out);
    }
    std::vector<engine::Node*> AllNodes() {
        std::vector<engine::Node*> out;
        engine::Node* canvas = driver->Resolve("Canvas");
        if (canvas && canvas->parent()) Walk(*canvas->parent(), out);
        return out;
    }
};

#if !XIUXIAN_DEVELOPER_TOOLS

TEST_F(DeveloperToolsTest, AReleaseBuildHasNoReachableCheatEntry) {
    // The component cannot be made: a screen naming it would not even load.
    EXPECT_FALSE(engine::ComponentRegistry::Instance().Has("GoldFinger"));
    EXPECT_EQ(engine::ComponentRegistry::Instance().Create("GoldFinger"), nullptr);

    OpenGame();
    engine::Node* panel = driver->Resolve("GoldFinger");
    ASSERT_NE(panel, nullptr) << "the screen keeps its empty placeholder";
    EXPECT_EQ(panel->ChildCount(), 0) << "no cheat control in the game screen";
    for (engine::Node* n : AllNodes()) {
        for (const auto& c : n->components()) EXPECT_NE(c->TypeName(), "GoldFinger") << n->Path();
        EXPECT_NE(n->name, "GoldFingerKeys") << n->Path();
        EXPECT_NE(n->name, "GoldFingerTools") << n->Path();
    }

    // No button of the screen, shown or hidden, belongs to the panel or its keys.
    std::vector<engine::Button*> buttons;
    driver->Resolve("Canvas")->GetComponentsInChildren(buttons, true);
    EXPECT_GT(buttons.size(), 50u);
    for (engine::Button* b : buttons)
        EXPECT_EQ(b->node()->Path().find("GoldFinger"), std::string::npos) << b->node()->Path();
    EXPECT_FALSE(Active("GoldFinger"));

    // The screen file itself holds no control under the placeholder.
    const std::string screen = ReadFile(std::string(XIUXIAN_RESOURCE_DIR) + "/Screens/Start 2.xml");
    EXPECT_TRUE(std::regex_search(screen, std::regex(R"(<node name="GoldFinger"[^>]*/>)")))
        << "the placeholder is an empty node";
    EXPECT_EQ(screen.find("Prefab/GoldFinger"), std::string::npos);
}

TEST_F(DeveloperToolsTest, AReleaseBuildIsNoTestBuild) {
    EXPECT_FALSE(app::ShippedBuild().testBuild) << "players never get the test build's doors";
    EXPECT_FALSE(testsupport::Build().testBuild) << "the composition sets what the build ships";
}

#else

TEST_F(DeveloperToolsTest, ADeveloperBuildHasTheCheatPanelBehindItsKey) {
    ASSERT_TRUE(engine::ComponentRegistry::Instance().Has("GoldFinger"));
    OpenGame();
    EXPECT_FALSE(Active("GoldFinger"));
    std::string error;
    ASSERT_TRUE(driver->Click("GoldFingerKeys/G", &error)) << error;
    EXPECT_TRUE(Active("GoldFinger"));
    const float ingots = core::LiveRole::Get().yB();
    ASSERT_TRUE(driver->Click("GoldFinger/GameObject/Button4", &error)) << error;
    EXPECT_FLOAT_EQ(core::LiveRole::Get().yB(), ingots + 25000000);
    ASSERT_TRUE(driver->Click("GoldFingerKeys/Space", &error)) << error;
    EXPECT_TRUE(Active("GoldFinger/Image2"));
    EXPECT_EQ(driver->ReadText("GoldFinger/Image2/TestInput (6)/Text"), "等级");
    EXPECT_EQ(driver->ReadText("GoldFinger/Image2/TestInput (6)/InputField"), "300");
    ASSERT_TRUE(driver->Type("GoldFinger/Image2/TestInput (6)/InputField", "301", &error)) << error;
    ASSERT_TRUE(driver->Type("GoldFinger/Image2/TestInput (1)/InputField", "不是数", &error))
        << error;
    const float attack = core::LiveRole::Get().attack2;
    ASSERT_TRUE(driver->Click("GoldFinger/Image2/Button", &error)) << error;
    EXPECT_EQ(core::LiveRole::Get().level, 301);
    EXPECT_EQ(core::LiveRole::Get().attack2, attack)
        << "a value that does not read changes nothing";
    EXPECT_EQ(rt->time().timeScale, 0) << "the editor pauses the game";
}

TEST_F(DeveloperToolsTest, ADeveloperBuildIsTheTestBuild) {
    EXPECT_TRUE(app::ShippedBuild().testBuild) << "the monthly hub opens in the developer build";
    EXPECT_TRUE(testsupport::Build().testBuild) << "the composition sets what the build ships";
}

#endif

}  // namespace
}  // namespace startuptest
