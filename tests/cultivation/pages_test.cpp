// The manual, skill and meridian pages of the real game screen, driven by presses: the
// node paths the pages bind are the ones the screen file has.
#include <gtest/gtest.h>

#include <source_location>

#include <string>

#include "tests/startup/startup_test_support.hpp"
#include "combat/cultivation.hpp"
#include "combat/heart_controller.hpp"
#include "combat/meridians.hpp"
#include "combat/register.hpp"

namespace cultivationtest {
namespace {

// Plays the role's manual, skill and meridian pages through their buttons and checks both the
// labels on screen and the role behind them. SetUp registers the combat components, opens the game
// screen and enters with a named role. A test then changes that live role or its bag, makes the
// page active, clears waiting dialogs and presses nodes by path. Order matters: the role has to be
// prepared before the page that displays it is opened, and a slot has to be pressed before a skill
// is chosen for it.
class PagesTest : public startuptest::GameScreenTest {
protected:
    void SetUp() override {
        GameScreenTest::SetUp();
        combat::RegisterCombatComponents();
        combat::RegisterCultivation();
        Open(false);
        NameAndEnter("修士");
        // A fatal failure in SetUp makes the test framework skip the test body, so the tests can
        // use role() without checking for a role again.
        ASSERT_NE(core::LiveRole::Find(), nullptr);
    }
    core::Player& role() { return core::LiveRole::Get(); }
    // The default argument is evaluated at the call, so a failure names the test's own line.
    // ASSERT_TRUE leaves just this helper: after a failed press no frame runs, but the calling
    // test goes on. The frame lets the page react before its labels are read.
    void Press(const std::string& path, std::source_location at = std::source_location::current()) {
        std::string error;
        ASSERT_TRUE(PressPastMessages(path, &error))
            << path << ": " << error << " (line " << at.line() << ")";
        driver->Frames(1);
    }
    // Gives null when the node or its Button is missing, so the path must exist before the result
    // is dereferenced.
    engine::Button* ButtonAt(const std::string& path) {
        engine::Node* n = ui().FindNode(path);
        return n ? n->GetComponent<engine::Button>() : nullptr;
    }
    // Sets the node's own flag without going through the game's menu buttons, which is why the
    // tests show the parent page before the child.
    void Show(const std::string& path) {
        engine::Node* n = ui().FindNode(path);
        ASSERT_NE(n, nullptr) << path;
        n->SetActive(true);
    }
};

TEST_F(PagesTest, ManualDetailAndLevelUp) {
    core::Player& r = role();
    r.heart4.use = true;
    r.heart4.CurrentLevel(1);
    // Ten steps paid by scrolls from the real bag.
    core::Item scroll = *ui::UIManager::GetItem("心法直升卷", 0);
    ASSERT_TRUE(services::Services().Live<items::Knapsack>()->AddItem(scroll, true, 10, 0));
    Show("Role");
    Show("Role/TheHeart");
    Dismiss();
    // The item nodes count from 0, so item 3 stands for heart4.
    Press("Role/TheHeart/HeartItem (3)");
    EXPECT_TRUE(Active("Role/ShowHeart"));
    EXPECT_EQ(Text("Role/ShowHeart/Name"), r.heart4.nickName);
    EXPECT_EQ(Text("Role/ShowHeart/Learn/Text"), "升级");
    EXPECT_EQ(Text("Role/ShowHeart/Information")
                  .rfind("学习等级:89     当前等级:1     最高等级:4096\n拥有经验:", 0),
              0u)
        << Text("Role/ShowHeart/Information");
    EXPECT_EQ(Text("Role/ShowHeart/Skill1"), r.heart4.skill1.nickName);

    // This button chooses ten steps and Learn carries them out, one scroll a level: 1 + 10 = 11,
    // with the bag left empty of scrolls.
    Press("Role/ShowHeart/10");
    Press("Role/ShowHeart/Learn");
    EXPECT_EQ(r.heart4.CurrentLevel(), 11);
    EXPECT_EQ(ui::UIManager::GetBagItem("心法直升卷", 0), nullptr) << "all ten scrolls used";
    EXPECT_NE(BigLog().find(r.heart4.nickName + "已经提升至11级"), std::string::npos);
    EXPECT_FALSE(hub().noshowtip);
    EXPECT_TRUE(ui().save);

    // An unlearned manual: the dialog, and the detail is not opened for it.
    Press("Role/TheHeart/HeartItem (8)");
    EXPECT_EQ(Text("Role/ShowHeart/Learn/Text"), "学习");
    EXPECT_EQ(Dialog(), "还没有学会此心法");
}

TEST_F(PagesTest, ChoosingAnActiveSkill) {
    core::Player& r = role();
    // The sect is held both as an enum value and as text, and the two are set to agree.
    r.art = core::Art::XingXiu;
    r.artstr = "星宿";
    r.heart1.use = true;
    r.heart1.skill2.use = true;
    Show("Role");
    Show("Role/Skill");
    Dismiss();
    Press("Role/Skill/Skill1");
    ASSERT_TRUE(Active("Role/Skill/SkillList"));
    // Entry 2 (learned) is pressable, entry 3 (not learned) is not; of the sect
    // entries only 星宿's 6, 12 and 30 are, learned or not.
    EXPECT_TRUE(ButtonAt("Role/Skill/SkillList/SkillItem (1)")->interactable);
    EXPECT_FALSE(ButtonAt("Role/Skill/SkillList/SkillItem (2)")->interactable);
    // Entries count from 1 and nodes from 0, so entry 6 is SkillItem (5).
    for (int entry : {6, 12, 30}) {
        EXPECT_TRUE(ButtonAt("Role/Skill/SkillList/SkillItem (" + std::to_string(entry - 1) + ")")
                        ->interactable)
            << entry;
    }
    for (int entry : {5, 7, 8, 31}) {
        EXPECT_FALSE(ButtonAt("Role/Skill/SkillList/SkillItem (" + std::to_string(entry - 1) + ")")
                         ->interactable)
            << entry;
    }
    EXPECT_EQ(Text("Role/Skill/SkillList/SkillItem (1)"), r.heart1.skill2.nickName);

    Press("Role/Skill/SkillList/SkillItem (1)");
    ASSERT_TRUE(Active("Role/ShowSkill"));
    EXPECT_TRUE(Active("Role/ShowSkill/Selection"));
    EXPECT_EQ(Text("Role/ShowSkill/Name"), r.heart1.skill2.nickName);
    Press("Role/ShowSkill/Selection");
    // The slot pressed at the start decides where the choice goes: Skill1 fills skill[0].
    EXPECT_EQ(r.skill[0].nickName, r.heart1.skill2.nickName);
    EXPECT_EQ(Text("Role/Skill/Skill1/Text"), r.heart1.skill2.nickName + "1级");
    EXPECT_FALSE(Active("Role/ShowSkill"));
    EXPECT_TRUE(Active("Role/Skill"));
    EXPECT_NE(BigLog().find("更换技能成功"), std::string::npos);
}

TEST_F(PagesTest, SecondSet) {
    core::Player& r = role();
    core::Skill cure;
    cure.nickName = "仙法·治疗术";
    cure.level = 3;
    core::Skill holy = cure;
    holy.nickName = "仙法·圣疗术";
    r.mo.skillList = {cure, holy};
    // The slots must exist before a choice is written: Skill7 goes to index 1 and Skill8 to index
    // 2.
    r.mo.alreadySkill.assign(5, core::Skill());
    Show("Role");
    Show("Role/Skill");
    Dismiss();
    Press("Role/Skill/Skill7");
    ASSERT_TRUE(Active("Role/Skill/SkillList (1)"));
    EXPECT_EQ(Text("Role/Skill/SkillList (1)/Skill5 (0)"), "Lv.3 仙法·治疗术");
    // Two skills fill entries 0 and 1, so the third entry stays hidden.
    EXPECT_FALSE(Active("Role/Skill/SkillList (1)/Skill5 (2)"));
    Press("Role/Skill/SkillList (1)/Skill5 (0)");
    EXPECT_EQ(r.mo.alreadySkill[1].nickName, "仙法·治疗术");
    EXPECT_EQ(Text("Role/Skill/Skill7/Text"), "仙法·治疗术");
    EXPECT_FALSE(Active("Role/Skill/SkillList (1)"));

    Press("Role/Skill/Skill8");
    Press("Role/Skill/SkillList (1)/Skill5 (1)");
    // The two healing skills count as one type. With the first already in slot 1, the second is
    // refused and slot 2 keeps what it had.
    EXPECT_EQ(Dialog(), "不能装备同类型的技能");
    EXPECT_NE(r.mo.alreadySkill[2].nickName, "仙法·圣疗术");
}

TEST_F(PagesTest, MeridianPanel) {
    core::Player& r = role();
    ASSERT_NE(ui().FindNode("Role/Meridians")->GetComponent<combat::Meridians>(), nullptr)
        << "start-up puts the panel on its node";
    core::Item herb = *ui::UIManager::GetItem("阴阳玄龙丹", 0);
    // Four herbs pay for exactly the two presses below, at 2 each in stage 1.
    ASSERT_TRUE(services::Services().Live<items::Knapsack>()->AddItem(herb, true, 4, 0));
    Show("Role");
    Show("Role/Meridians");
    driver->Frames(1);
    // The total reads 0 until a press has worked it out; after the first press the same line shows
    // 0/8.
    EXPECT_EQ(Text("Role/Meridians/Tip").rfind("已通经脉:0/0\n", 0), 0u)
        << Text("Role/Meridians/Tip");
    Dismiss();
    Press("Role/Meridians/Click");
    EXPECT_EQ(r.Progress(), 2);
    EXPECT_EQ(Text("Role/Meridians/Tip").rfind("已通经脉:0/8\n", 0), 0u)
        << Text("Role/Meridians/Tip");
    Press("Role/Meridians/Click");
    EXPECT_EQ(r.Progress(), 4);
    // Stage 1's two nodes are lit in the stage label's colour; stage 2's first is not.
    engine::Node* panel = ui().FindNode("Role/Meridians");
    // Taking the colour from the label keeps the check independent of which colour the stage uses.
    const engine::Color opened = panel->Find("Node_1/Label")->GetComponent<engine::Text>()->color;
    EXPECT_EQ(panel->Find("Node_1/Image (2)")->GetComponent<engine::Image>()->color, opened);
    EXPECT_EQ(panel->Find("Node_2/Image (1)")->GetComponent<engine::Image>()->color,
              engine::Color::White());
}

}  // namespace
}  // namespace cultivationtest
