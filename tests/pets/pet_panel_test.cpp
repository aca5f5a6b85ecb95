// The pet panel on the game screen, pressed as a player presses it: feed-all's order and
// quantities, the tempering batch's report and the switches it holds, a summon batch
// cut short, and the numbers the refusals show.
#include <gtest/gtest.h>

#include <cmath>
#include <source_location>
#include <string>
#include <vector>

#include "data/services/game_services.hpp"
#include "pets/pet.hpp"
#include "pets/pet_rules.hpp"
#include "tests/startup/startup_test_support.hpp"

namespace startuptest {
namespace {

core::Item Stack(const std::string& id, const std::string& name, float count, float quality,
                 float bigtype, bool locked = false) {
    core::Item i;
    i.id = id;
    i.nickName = name;
    i.count = count;
    i.quality = quality;
    i.bigtype = bigtype;
    i.use = bigtype != 3;
    i.lockItem = locked;
    return i;
}

class PetPanelTest : public GameScreenTest {
protected:
    PetPanelTest() { framesAfterPress = 1; }
    // A role of level 420 whose pets 1 to 12 stand at level 50 (600 levels: tempering
    // is open), with `edit` applied, opened on the pet panel from the cave abode.
    void OpenPanel(const std::function<void(core::Player&)>& edit,
                   const std::vector<core::Item>& stacks = {}) {
        core::Player p = StoredRole(420);
        p.log.signlist = {"2024-01-01 08:00"};
        for (int k = 1; k <= 12; ++k) {
            p.mo.kenl.P(k) = 300;
            p.mo.kenl.PL(k) = 50;
        }
        if (edit) edit(p);
        WriteSave(p, {}, stacks);
        Open();
        ASSERT_FALSE(ui().newgame);
        Press("DownFunction/Other");
        Press("UpFunction/FunctionBar_Other/Pet");
        ASSERT_TRUE(Active("Other/Pet/PetPeiYang"));
    }
    void Confirm(std::source_location at = std::source_location::current()) {
        std::string error;
        ASSERT_TRUE(driver->Click("Dialog/Return", &error))
            << error << " (line " << at.line() << ")";
        driver->Frames(1);
    }
    core::Player& role() { return core::LiveRole::Get(); }
    float Held(const std::string& id) { return services::Services().bag().BagCountById(id); }
    static constexpr const char* kTemper = "Other/Pet/PetBody/TheHeart/HeartItem (";
};

TEST_F(PetPanelTest, FeedAllOpensTheStonesThenFeedsGemsScoreAndEssencesInOrder) {
    OpenPanel(
        [](core::Player& p) {
            p.log.gemstoneScore = 1.5f;
            p.Vipscore2(1000000);
        },
        {Stack("6000511", "五级原石", 3, 5, 4), Stack("9016005", "五级破军攻击宝石", 10, 5, 3),
         Stack("9018005", "五级锁定宝石", 4, 5, 3, true),
         Stack("9016001", "一级破军攻击宝石", 10000000, 1, 3),
         Stack("6000514", "神级宝石精华", 6, 13, 5), Stack("6000515", "皇级宝石精华", 5, 14, 5)});
    Press("Other/Pet/PetPeiYang/Button (5)");
    EXPECT_NE(Dialog().find("宠物升级会将身上的宝石积分"), std::string::npos) << Dialog();
    Confirm();
    // The stones opened into three level-5 gems, fed with the others; the locked stack
    // stays; a stack above 9,000,000 gives 80 %; the score goes whole; six essences of
    // the first grade go, five of the second are too few.
    EXPECT_EQ(Held("6000511"), 0.0f);
    EXPECT_EQ(Held("9016005"), 0.0f);
    EXPECT_EQ(Held("9018005"), 4.0f);
    EXPECT_EQ(Held("9016001"), 2000000.0f);
    EXPECT_EQ(Held("6000514"), 0.0f);
    EXPECT_EQ(Held("6000515"), 5.0f);
    EXPECT_EQ(role().log.gemstoneScore, 0.0f);
    const double expected = 3 * 4234.0 + 10 * 4234.0 + 8000000 * 7.0 + 1.5 + 6 * 61500000.0;
    EXPECT_NEAR(role().mo.petinfo.petExp, expected, expected * 1e-6);
    EXPECT_EQ(role().mo.petinfo.petLV, 1);
    // The fed gems in bag order, each by one removal of its usable count (a plain stone
    // never opens into the locked stack's kind 18).
    const std::string log = BigLog();
    const auto ten = log.find("，宠物成功增加");
    const auto eight = log.find("*8000000，宠物成功增加");
    const auto locked = log.find("为锁定状态，解锁后可喂养宠物");
    const auto score = log.find("宝石积分，宠物成功增加");
    const auto essence = log.find("*6, 宠物经验+");
    ASSERT_NE(ten, std::string::npos) << log;
    ASSERT_NE(eight, std::string::npos) << log;
    ASSERT_NE(locked, std::string::npos) << log;
    ASSERT_NE(score, std::string::npos) << log;
    ASSERT_NE(essence, std::string::npos) << log;
    EXPECT_LT(ten, locked);
    EXPECT_LT(locked, eight);
    EXPECT_LT(eight, score);
    EXPECT_LT(score, essence);
}

TEST_F(PetPanelTest, ATemperingBatchReportsTheLevelsItBought) {
    // Budget 20,000: twenty attempts, silenced; entry 1 stands five below its top.
    OpenPanel([](core::Player& p) {
        p.mo.kenl.gl = 20000 + 95 * 1000;  // the levels bought count against it
        p.mo.LT[1].lv = 95;
    });
    Press("Other/Pet/Tabs/Button (2)");
    ASSERT_TRUE(Active("Other/Pet/PetBody"));
    Press(std::string(kTemper) + "1)/Fight (2)");
    EXPECT_NE(Dialog().find("是否升级20次当前炼体"), std::string::npos) << Dialog();
    Confirm();
    EXPECT_EQ(role().mo.LT[1].lv, 100);
    EXPECT_EQ(Dialog(), "升级成功，惩戒提升5级，当前为100级");
    // The switches the batch held are back, and the page shows the final state once.
    EXPECT_TRUE(services::Services().saves().save());
    EXPECT_FALSE(services::Services().hub().noshowtip());
    EXPECT_EQ(Text(std::string(kTemper) + "1)/Text"), "惩戒   Lv.100   降低30%目标攻击\t");
    EXPECT_NE(Text("Other/Pet/PetBody/Text (1)").find("当前拥有狗粮：15000粒"), std::string::npos);
    EXPECT_EQ(role().mo.kenl.sgl, 15000);
}

TEST_F(PetPanelTest, ATemperingBatchOfOnlyRefusalsSaysWhyNotSuccess) {
    OpenPanel([](core::Player& p) {
        p.mo.kenl.gl = 20000 + 100 * 1000;
        p.mo.LT[7].lv = 100;
    });
    Press("Other/Pet/Tabs/Button (2)");
    Press(std::string(kTemper) + "7)/Fight (2)");
    Confirm();
    EXPECT_EQ(role().mo.LT[7].lv, 100);
    EXPECT_EQ(Dialog(), "已经达到上限，无法继续升级");
    EXPECT_TRUE(services::Services().saves().save());
    EXPECT_FALSE(services::Services().hub().noshowtip());
}

TEST_F(PetPanelTest, ACheckpointStopsTheBatchAndItsDialogStays) {
    // 星芒 at 19,995 with the other two at 0: four levels, then the checkpoint of 20,000.
    OpenPanel([](core::Player& p) {
        p.mo.kenl.gl = 19995 * 1000 + 20000;
        p.mo.LT[0].lv = 19995;
    });
    Press("Other/Pet/Tabs/Button (2)");
    Press(std::string(kTemper) + "0)/Fight (2)");
    EXPECT_NE(Dialog().find("是否升级20次当前炼体"), std::string::npos) << Dialog();
    Confirm();
    EXPECT_EQ(role().mo.LT[0].lv, 19999);
    EXPECT_EQ(Dialog(), "<color=yellow>星芒</color>突破至20000级需\n炼体、神威均达到10000级");
    EXPECT_NE(BigLog().find("升级成功，星芒提升4级，当前为19999级"), std::string::npos);
    EXPECT_TRUE(services::Services().saves().save());
    EXPECT_FALSE(services::Services().hub().noshowtip());
}

TEST_F(PetPanelTest, ASummonBatchCutShortGivesSavingBack) {
    OpenPanel([](core::Player& p) { p.LingShi(300000); });
    Press("Other/Pet/Tabs/Button (1)");
    Press("Other/Pet/PetCall/Cost/Thousand");
    EXPECT_NE(Dialog().find("是否消耗30万灵石召唤30万次"), std::string::npos) << Dialog();
    Confirm();
    driver->Seconds(0.12);  // a step or two of 10,000
    EXPECT_FALSE(services::Services().saves().save());
    EXPECT_LT(role().LingShi(), 300000);
    EXPECT_GT(role().LingShi(), 0);
    // The panel goes away with its batch: saving must not stay off.
    engine::Node* panel = driver->Resolve("Other/Pet");
    ASSERT_NE(panel, nullptr);
    rt->Destroy(panel);
    driver->Frames(2);
    EXPECT_TRUE(services::Services().saves().save());
}

TEST_F(PetPanelTest, ASummonBatchShowsOneResultOfAllItsSteps) {
    OpenPanel([](core::Player& p) {
        p.LingShi(120000);
        p.mo.petinfo.kennel = 1;
    });
    Press("Other/Pet/Tabs/Button (1)");
    Press("Other/Pet/PetCall/Cost/Thousand");
    Confirm();
    driver->Seconds(1);
    EXPECT_EQ(role().LingShi(), 0);
    EXPECT_EQ(role().mo.petinfo.kennel, 120001);
    EXPECT_TRUE(services::Services().saves().save());
    // Twelve steps, one list: the dog food of all of them.
    const std::string right =
        Text("Other/Pet/PetCall/CallResult/Scroll View (1)/Viewport/Content/Text (1)");
    EXPECT_EQ(right.rfind("\n数量：", 0), 0u) << right;
    EXPECT_EQ(right.substr(0, right.find('\n', 1)), "\n数量：" + std::to_string(role().mo.kenl.gl))
        << right;
}

TEST_F(PetPanelTest, ALevelRefusalShowsTheDogFoodTheRuleTested) {
    OpenPanel([](core::Player& p) {
        p.mo.kenl.gl = 5;
        p.mo.kenl.sgl = 99999;  // a stale budget must not be shown as dog food
    });
    Press("Other/Pet/Tabs/Button (1)");
    Press("Other/Pet/PetCall/Scroll View/Viewport/Content/One (72)/Up");
    EXPECT_EQ(Dialog(), "材料不足，提升宠物等级需要\n<color=#808a87>通幽</color>50/5，狗粮5/10");
}

TEST_F(PetPanelTest, TheTrainingTextsShowTheBonusInPercent) {
    OpenPanel([](core::Player& p) {
        p.mo.petinfo.att = 0.162f;
        p.mo.petinfo.petLV = 10;
        p.mo.LT[0].lv = 10;
        p.mo.LT[2].lv = 4;
    });
    // 10 levels x 0.2 % + 16.2 % + 10 x 0.3 %; 16.2 % + 4 x 0.5 %.
    const std::string att = Text("Other/Pet/PetPeiYang/ATT3");
    EXPECT_NE(att.find("角色总攻击+21.200000%"), std::string::npos) << att;
    EXPECT_NE(att.find("角色总生命+18.200000%"), std::string::npos) << att;
}

}  // namespace
}  // namespace startuptest
