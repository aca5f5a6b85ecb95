// The outer forge and the cornucopia on the game screen, entered from the tower of
// heaven through the hub's doors and pressed as a player presses them: a synthesis of
// each kind of cost, the level-16 gem points with their bag gem, the strength-gem
// exchange, a tier step and its refusals, the star-stone exchange and the rebalancing,
// and the cornucopia at its cost, with its cost spent meanwhile, and with saving given
// back after its chain.
#include <gtest/gtest.h>

#include <cmath>
#include <source_location>
#include <string>
#include <vector>

#include "core/records/shared_world.hpp"
#include "data/services/game_calendar.hpp"
#include "data/services/game_services.hpp"
#include "domain/conversion_rules.hpp"
#include "tests/startup/startup_test_support.hpp"

namespace startuptest {
namespace {

namespace cal = services::calendar;

constexpr const char* kForge = "Fight/CityPanel/DuanZao";
constexpr const char* kCornucopia = "Fight/CityPanel/Cornucopia";

core::Item Stack(const std::string& id, const std::string& name, float count, float quality = 6,
                 float bigtype = 5, float madeType = 62, float price = 0) {
    core::Item i;
    i.id = id;
    i.nickName = name;
    i.count = count;
    i.quality = quality;
    i.bigtype = bigtype;
    i.madeType = madeType;
    i.yBprice = price;
    return i;
}

const char* const kSlotWords[8] = {"戒指", "护符", "长剑", "项链", "短裤", "铠甲", "战盔", "战靴"};

class ForgePanelTest : public GameScreenTest {
protected:
    ForgePanelTest() { framesAfterPress = 1; }
    // A role of `level` past the tower's floor 1000, in the guild, with all nine hearts
    // full and the eight god pieces of the "霸王" tier worn (blessing `organ`, level 300),
    // whose attack gives it far more than the hub's 1e9 of power; `edit` applied last.
    void OpenRole(float level, const std::vector<core::Item>& stacks,
                  const std::function<void(core::Player&)>& edit = {}, int32_t organ = 20) {
        core::Player p = StoredRole(level);
        p.log.signlist = {"2024-01-01 08:00"};
        p.log.exittime = cal::MinuteText(gameNow);
        p.sky = 1500;
        for (core::Heart* h : {&p.heart1, &p.heart2, &p.heart3, &p.heart4, &p.heart5, &p.heart6,
                               &p.heart7, &p.heart8, &p.heart9}) {
            h->use = true;
            h->CurrentLevel(8192);
        }
        for (int i = 0; i < 8; ++i) {
            core::Equipment& e = p.equipmentlist[i];
            e.id = "G" + std::to_string(i);
            e.nickName = std::string("霸王の") + kSlotWords[i];
            e.type = kSlotWords[i];
            e.madeType = static_cast<float>(i);
            e.level = 300;
            e.organ = organ;
            e.use = true;
            e.GetQualityName(9);
            e.attack2 = 1e11f;
            e.defence2 = 1e10f;
            e.maxHp2 = 1e13f;
        }
        if (edit) edit(p);
        core::GangGroup row;
        row.id = p.id;
        gang.gangNumberList = {row};
        game->guild->JoinedGangFn = [this] { return &gang; };
        WriteSave(p, {}, stacks);
        Open();
        ASSERT_FALSE(ui().newgame);
        hub().saveeditor = true;
    }
    void Confirm(std::source_location at = std::source_location::current()) {
        std::string error;
        ASSERT_TRUE(driver->Click("Dialog/Return", &error))
            << error << " (line " << at.line() << ")";
        driver->Frames(1);
    }
    // The tower of heaven from the fight tab, its "进入外域", then the hub's door.
    void Enter(const std::string& door) {
        Press("UpFunction/FunctionBar_Fight/Button (6)");
        ASSERT_TRUE(Active("Fight/OutField"));
        Press("Fight/OutField/Enter");
        ASSERT_TRUE(Active("Fight/OutCity"));
        Press("Fight/OutCity/" + door);
    }
    float Held(const std::string& id) { return services::Services().bag().BagCountById(id); }
    float Named(const std::string& name) {
        const core::Item* it = services::Services().bag().GetBagItem(name);
        return it ? it->count : 0;
    }
    core::Gang gang;
};

TEST_F(ForgePanelTest, ALevel13GemTakesFiveCrystalsAndFourAreRefused) {
    OpenRole(400, {Stack("6001692", "神品合成晶", 9, 13, 5, 22)});
    Enter("DuanZao");
    ASSERT_TRUE(Active(kForge));
    Press(std::string(kForge) + "/Gem13");
    ASSERT_TRUE(Active(std::string(kForge) + "/GemPanel"));
    // The first button is kind 4: the dodge gem.
    EXPECT_NE(Text(std::string(kForge) + "/GemPanel/Gem (0)/Text").find("闪避宝石[神]"),
              std::string::npos);
    Press(std::string(kForge) + "/GemPanel/Gem (0)");
    EXPECT_NE(Dialog().find("*5兑换"), std::string::npos) << Dialog();
    Confirm();
    EXPECT_NE(Dialog().find("得到"), std::string::npos) << Dialog();
    EXPECT_EQ(Held("9004013"), 1.0f);
    EXPECT_EQ(Held("6001692"), 4.0f);
    // Four crystals are one short: nothing is taken.
    Press(std::string(kForge) + "/GemPanel/Gem (0)");
    Confirm();
    EXPECT_NE(Dialog().find("*5才能兑换"), std::string::npos) << Dialog();
    EXPECT_EQ(Held("9004013"), 1.0f);
    EXPECT_EQ(Held("6001692"), 4.0f);
}

TEST_F(ForgePanelTest, Level16TakesOneBagGemForTheShortfallAndKeepsNoPoints) {
    OpenRole(400,
             {Stack("6000517", "真级宝石精华", 1, 16, 5, 22),
              Stack("9015015", "力量宝石[帝]", 3, 15, 3, 200, 7.97e9f)},
             [](core::Player& p) { p.log.gemstoneScore = 1.9e10f; });
    Enter("DuanZao");
    Press(std::string(kForge) + "/Gem16");
    // Button 3 is kind 1: the hit gem.
    Press(std::string(kForge) + "/GemPanel/Gem (3)");
    Confirm();
    EXPECT_EQ(Held("9001016"), 1.0f) << Dialog();
    EXPECT_EQ(Held("9015015"), 2.0f);
    EXPECT_EQ(Held("6000517"), 0.0f);
    EXPECT_EQ(Role().log.gemstoneScore, 0.0f);
    // Without the essence the shortage names it in red, and nothing moves.
    Press(std::string(kForge) + "/GemPanel/Gem (3)");
    Confirm();
    EXPECT_NE(Dialog().find("<color=red>0/1"), std::string::npos) << Dialog();
    EXPECT_EQ(Held("9015015"), 2.0f);
}

TEST_F(ForgePanelTest, GatesOfTheGemButtonsAndTheExchangeAndSand) {
    OpenRole(299, {Stack("6000514", "神级宝石精华", 7, 13, 5, 22)},
             [](core::Player& p) { p.log.gemstoneScore = 1e8f; });
    Enter("DuanZao");
    Press(std::string(kForge) + "/Gem14");
    EXPECT_EQ(Dialog(), "需要300级才可兑换");
    EXPECT_FALSE(Active(std::string(kForge) + "/GemPanel"));
    Press(std::string(kForge) + "/BuyGem13");
    Confirm();
    EXPECT_EQ(Named("力量宝石[神]"), 1.0f) << Dialog();
    EXPECT_EQ(Named("神级宝石精华"), 2.0f);
    // Exactly 1e8 points buy nothing, and say nothing.
    Press(std::string(kForge) + "/BuySand");
    Confirm();
    EXPECT_EQ(Named("星河紫砂"), 0.0f);
    EXPECT_EQ(Role().log.gemstoneScore, 1e8f);
}

TEST_F(ForgePanelTest, ATierStepReplacesThePieceAndKeepsWhatItCarried) {
    OpenRole(400,
             {Stack("6000505", "玄星石", 3000), Stack("6000504", "极冰石胆", 500),
              Stack("6000513", "龙纹黑金", 5, 8)},
             [](core::Player& p) {
                 p.equipmentlist[0].intensifyLV = 15;
                 p.equipmentlist[0].suit = 3;
             });
    Enter("DuanZao");
    Press(std::string(kForge) + "/Equipment");
    ASSERT_TRUE(Active(std::string(kForge) + "/EquipmentPanel"));
    EXPECT_NE(Text(std::string(kForge) + "/EquipmentPanel/Equipment (0)/Text").find("霸王の戒指"),
              std::string::npos);
    Press(std::string(kForge) + "/EquipmentPanel/Equipment (0)");
    EXPECT_NE(Dialog().find("升级为"), std::string::npos) << Dialog();
    EXPECT_NE(Dialog().find("咸鱼の戒指"), std::string::npos) << Dialog();
    Confirm();
    const core::Equipment& made = Role().equipmentlist[0];
    EXPECT_EQ(made.nickName, "咸鱼の戒指");
    EXPECT_EQ(made.level, 305.0f);
    EXPECT_EQ(made.madein, "砚川福洲");
    EXPECT_EQ(made.organ, 20);
    EXPECT_EQ(made.intensifyLV, 15.0f);
    EXPECT_EQ(made.suit, 3);
    EXPECT_TRUE(made.use);
    EXPECT_EQ(made.qualityName, "★★★★★★★★★");
    EXPECT_EQ(Named("玄星石"), 3000.0f - 2038.0f);
    EXPECT_EQ(Named("极冰石胆"), 500.0f - 407.0f);
    EXPECT_EQ(Named("龙纹黑金"), 0.0f);
    EXPECT_NE(Text(std::string(kForge) + "/EquipmentPanel/Equipment (0)/Text").find("咸鱼の戒指"),
              std::string::npos);
    // The next piece lacks black gold now: the cost is named and nothing is taken.
    Press(std::string(kForge) + "/EquipmentPanel/Equipment (1)");
    Confirm();
    EXPECT_NE(Dialog().find("才能兑换"), std::string::npos) << Dialog();
    EXPECT_EQ(Role().equipmentlist[1].nickName, "霸王の护符");
    EXPECT_EQ(Named("玄星石"), 962.0f);
}

TEST_F(ForgePanelTest, ATierStepNeedsTheWholeSetsBlessing) {
    OpenRole(400,
             {Stack("6000505", "玄星石", 3000), Stack("6000504", "极冰石胆", 500),
              Stack("6000513", "龙纹黑金", 5, 8)},
             {}, 19);
    Enter("DuanZao");
    Press(std::string(kForge) + "/Equipment");
    Press(std::string(kForge) + "/EquipmentPanel/Equipment (4)");
    EXPECT_EQ(Dialog(), "所有装备的神佑等级都大于等于20");
    EXPECT_EQ(Role().equipmentlist[4].nickName, "霸王の短裤");
    EXPECT_EQ(Named("玄星石"), 3000.0f);
}

TEST_F(ForgePanelTest, StarStonesIntoGallstonesAndTheRebalancing) {
    OpenRole(400, {Stack("6000505", "玄星石", 60000), Stack("6000504", "极冰石胆", 3)});
    Enter("DuanZao");
    // "兑换全部" takes every star stone: 60000 give 2 x 10833.
    Press(std::string(kForge) + "/Clear4");
    Confirm();
    EXPECT_EQ(Named("玄星石"), 0.0f);
    EXPECT_EQ(Named("极冰石胆"), 3.0f + 21666.0f);
    // The one-key blessing's rebalancing through the domain face: 21669 gallstones are
    // worth about 1.5794e9, 7267 pairs.
    services::Services().domain().NewMethod3();
    EXPECT_EQ(Named("极冰石胆"), 7267.0f);
    EXPECT_EQ(Named("玄星石"), 5.0f * 7267.0f);
}

TEST_F(ForgePanelTest, TheCornucopiaTakesItsWholeCostAndGivesSavingBack) {
    OpenRole(400, {}, [](core::Player& p) {
        p.Gold(1.5e13f);
        p.Exp(3.5e13f);
    });
    Enter("Cornucopia");
    ASSERT_TRUE(Active(kCornucopia));
    const float shards = Named("神器の碎片");
    Press(std::string(kCornucopia) + "/ExChange");
    EXPECT_NE(Dialog().find("神器の碎片</color>*1"), std::string::npos) << Dialog();
    Confirm();
    EXPECT_EQ(Named("神器の碎片"), shards + 1.0f);
    // The chain's quick upgrade may spend more; nothing goes below zero.
    EXPECT_LE(Role().Gold(), 1.5e13f - 1e13f);
    EXPECT_GE(Role().Gold(), 0.0f);
    EXPECT_LE(Role().Exp(), 3.5e13f - 3e13f);
    EXPECT_GE(Role().Exp(), 0.0f);
    EXPECT_TRUE(services::Services().saves().save());
    EXPECT_FALSE(Role().cardB);
}

TEST_F(ForgePanelTest, TheCornucopiaRefusesAnOfferWhoseCostWasSpentMeanwhile) {
    OpenRole(400, {}, [](core::Player& p) {
        p.Gold(1.5e13f);
        p.Exp(3.5e13f);
    });
    Enter("Cornucopia");
    Press(std::string(kCornucopia) + "/ExChange");
    // Experience spent between the offer and the confirmation: 0.96 of the cost is
    // not enough, and nothing is taken.
    Role().Exp(0.96f * 3e13f);
    Confirm();
    EXPECT_NE(Dialog().find("经验或者金币不足"), std::string::npos) << Dialog();
    EXPECT_FLOAT_EQ(Role().Exp(), 0.96f * 3e13f);
    EXPECT_FLOAT_EQ(Role().Gold(), 1.5e13f);
    EXPECT_EQ(Named("神器の碎片"), 0.0f);
    EXPECT_TRUE(services::Services().saves().save());
}

TEST_F(ForgePanelTest, TheCornucopiaIsClosedBelowItsGate) {
    OpenRole(398, {}, [](core::Player& p) {
        p.Gold(1.5e13f);
        p.Exp(3.5e13f);
    });
    Press("UpFunction/FunctionBar_Fight/Button (6)");
    Press("Fight/OutField/Enter");
    Press("Fight/OutCity/Cornucopia");
    EXPECT_FALSE(Active(kCornucopia));
    EXPECT_NE(Dialog().find("399级"), std::string::npos) << Dialog();
}

}  // namespace
}  // namespace startuptest
