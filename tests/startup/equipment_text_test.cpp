// The detail view's text of four pieces, line by line: a bag sword with enhancement, a
// worn god-gear ring with its blessing share and gem holes, the magic weapon with its
// advancement cost, and a celestial-tier piece with half of its set worn.
#include <gtest/gtest.h>

#include "items/knapsack.hpp"
#include "tests/startup/startup_test_support.hpp"

namespace startuptest {
namespace {

// Each test fills a core::Equipment by hand and compares the joined text of the live knapsack with
// a full literal, so a missing, extra or misplaced line fails as well as a wrong value. The role
// is saved and loaded by SetUp before a test runs; tests that depend on level, advancement or worn
// gear then change core::LiveRole in place before asking for the text. Lines() is the usual way
// in: it sets the title prefix on the bag and then joins what EquipmentText returns. Colour tags
// and scores come from the same helpers the game uses, so the literals pin the layout around them
// and not those values.
class EquipmentTextTest : public GameScreenTest {
protected:
    void SetUp() override {
        GameScreenTest::SetUp();
        core::Player p = StoredRole(120);
        p.log.signlist = {"2024-01-01 08:00"};
        // The save has to be on disk before Open, which starts the screen from it.
        WriteSave(p);
        Open();
    }
    // The lines as the detail view builds them for a piece shown from `state`.
    std::string Lines(core::Equipment& e, items::ItemState state, bool onlyGetText = false) {
        items::Knapsack& bag = *services::Services().Live<items::Knapsack>();
        // The prefix is state kept in the bag, not an argument of EquipmentText, so it must be set
        // for this piece first. Otherwise the title could carry the colour of a piece shown
        // earlier.
        bag.SetPrefix(ui::ScreenHub::GetColor(ui::ScreenHub::StarCount(e.qualityName), e.nickName));
        std::string text;
        // The last line gets its newline too, which is why the expected texts end in one, and an
        // empty entry in the list shows up as a blank line.
        for (const std::string& line : bag.EquipmentText(e, state, onlyGetText, false))
            text += line + "\n";
        return text;
    }
};

TEST_F(EquipmentTextTest, AnEnhancedSwordInTheBag) {
    core::Equipment e;
    e.id = "S1";
    e.nickName = "玄铁剑";
    e.type = "剑";
    e.madeType = 2;
    e.level = 45;
    // Called for its effect on the piece: Lines() reads qualityName afterwards to count the stars.
    // Quality 4 gives four filled stars out of nine and the colour of GetColor(4, ...).
    e.GetQualityName(4);
    e.intensifyLV = 3;
    // The fraction is cut, not rounded: 1234.9 is shown as 1234.
    e.IntensifyAttack(1234.9f);
    // From ten thousand on, the number is shortened to one decimal of 万: 56789 is 5.6789万 and
    // prints as 5.7万.
    e.attack2 = 56789;
    e.hitRate = 0;  // a stat of 0 has no line
    e.crit = 12;
    e.strongPoint = 30;
    e.madein = "山贼";
    const std::string text = Lines(e, items::ItemState::Knapsack);
    const std::string tag = ui::ScreenHub::GetColor(4, "玄铁剑");
    // The tag appears twice, around the title and around the base attack line, and each use needs
    // its own closing tag in the text.
    EXPECT_EQ(text, "  +3" + tag +
                        " 玄铁剑</color>\n"
                        "★★★★☆☆☆☆☆\n"
                        "等级需求:45\n"
                        "类别:剑[攻击]\n" +
                        tag +
                        "基础攻击  +1234</color>\n"
                        "<color=#6495edff>攻击  +5.7万</color>\n"
                        "<color=#6495edff>暴击  +12</color>\n"
                        "<color=#ccff00ff>力量  +30</color>\n"
                        "评分：" +
                        ui::UIManager::ConvertNum2(std::trunc(e.ce)) +
                        "\n"
                        "✿made by 山贼✿\n");
}

TEST_F(EquipmentTextTest, AWornGodRingWithItsBlessingShareAndGemHoles) {
    core::Player& p = core::LiveRole::Get();
    core::Equipment e;
    e.id = "G1";
    e.nickName = "戒の天衍";
    e.type = "戒";
    e.madeType = 0;
    e.level = 260;
    e.GetQualityName(9);
    e.organ = 2;
    e.use = true;
    e.healthPoint = 1000;
    e.allPoint = 0;
    // Slot 0 receives a copy. From here on e and the worn ring are two objects, and the text is
    // asked for the worn one.
    p.equipmentlist[0] = e;
    // The holes are made before the gem is written at index 1. Indexes start at 0 and the text
    // counts from 1, so this gem belongs to 孔2.
    p.MakeFourHoles();
    core::Item gem;
    gem.id = "9001003";
    gem.nickName = "3级红宝石";
    gem.quality = 3;
    gem.use = true;
    (*p.holelist(0))[1] = gem;
    // The share is a fraction used in two places: cut to a whole percent in the blessing line, and
    // multiplied by the stat for the amount behind it. A share of 0.25 would read 25% and add 250
    // to the 1000 health.
    const float b = e.GetOrgan();
    const std::string text = Lines(p.equipmentlist[0], items::ItemState::OnBody);
    EXPECT_EQ(text,
              "  <color=#ee0099> 戒の天衍</color>\n"
              "★★★★★★★★★\n"
              "等级需求:260\n"
              "类别:戒[攻击]\n"
              "2阶神佑加成:<color=#66ccff>" +
                  std::to_string(static_cast<int64_t>(b * 100.0f)) +
                  "%</color>\n"
                  "<color=#ccff00ff>体力  +1000</color><color=#66ccff> +" +
                  ui::UIManager::ConvertNum2(1000.0f * b) +
                  "</color>\n"
                  "孔1:空\n"
                  "孔2:" +
                  ui::ScreenHub::GetQualityColor(gem) +
                  "\n"
                  "孔3:空\n"
                  "孔4:空\n"
                  "评分：" +
                  ui::UIManager::ConvertNum2(std::trunc(p.equipmentlist[0].ce)) + "\n");
    // The same piece opened from the bag lists no holes.
    core::Equipment inBag = e;
    // inBag still has use set to true, so the holes are left out because of the state passed in,
    // not because of the flag on the piece.
    EXPECT_EQ(Lines(inBag, items::ItemState::Knapsack).find("孔1"), std::string::npos);
}

TEST_F(EquipmentTextTest, TheMagicWeaponWithItsAdvancementCostAndResonance) {
    core::Player& p = core::LiveRole::Get();
    // Level 95 is past the 90 that advancement asks for, so the cost line is shown with the pearls
    // it needs.
    p.level = 95;
    p.artifact = core::Rebirth::Three;
    p.artifact2 = core::Rebirth::Four;
    core::Equipment e;
    e.id = "T9";
    e.nickName = "青铜宝镜";
    e.type = "法宝";
    e.madeType = 10;
    e.level = 100;
    e.GetQualityName(2);
    e.attack2 = 500;
    e.defence2 = 20000;
    // The two percentages are stored in different units: critTime is a factor, so 1.5 prints as
    // 150%, while hpPercent is already a percentage and 12 prints as 12%.
    e.critTime = 1.5f;
    e.hpPercent = 12;
    const std::string tag = ui::ScreenHub::GetColor(2, "青铜宝镜");
    // 90 x 4 + 10 x 3 + 10 = 400 four-symbol pearls; no worn gear: resonance level 0.
    const std::string text = Lines(e, items::ItemState::Knapsack);
    EXPECT_EQ(text, "  " + tag +
                        " 青铜宝镜</color>\n"
                        "★★☆☆☆☆☆☆☆\n"
                        "等级需求:100\n"
                        "进阶需要" +
                        ui::ScreenHub::GetQualityColor(false, 9, "四象宝珠") +
                        "*400\n"
                        "类别:法宝[特殊]\n"
                        "0阶共鸣加成:<color=#66ccff>0.00%</color>\n"
                        "<color=#6495edff>攻击  +500</color>\n"
                        "<color=#6495edff>防御  +2.0万</color>\n"
                        "暴击伤害  +150%\n"
                        "生命  +12%\n"
                        "评分：" +
                        ui::UIManager::ConvertNum2(std::trunc(e.ce)) + "\n");
    // Below level 90 the cost line gives way to the level requirement, but the count of 400 stays,
    // since neither advancement field has changed.
    p.level = 80;
    EXPECT_NE(Lines(e, items::ItemState::Knapsack).find("角色90级可进阶400\n"), std::string::npos);
    // The level is still 80 here, so this also shows that the top tier is recognised before the
    // level requirement is looked at.
    p.artifact = core::Rebirth::Nine;
    p.artifact2 = static_cast<core::Rebirth>(120);
    EXPECT_NE(Lines(e, items::ItemState::Knapsack).find("\n已经升至顶级\n"), std::string::npos);
}

TEST_F(EquipmentTextTest, ACelestialTierPieceWithFourOfItsSetWorn) {
    core::Player& p = core::LiveRole::Get();
    const char* kinds[][2] = {{"长剑", "剑"}, {"护符", "符"}, {"戒指", "戒"}, {"帽", "帽"}};
    // Runs parallel to kinds: the sword goes to slot 2, the talisman to 1, the ring to 0 and the
    // cap to 6.
    const int slots[] = {2, 1, 0, 6};
    for (int k = 0; k < 4; ++k) {
        core::Equipment w;
        w.id = "X" + std::to_string(k);
        // The tier is carried by the name: 仙3阶 in front of the kind. The cap is named 仙3阶帽 yet
        // listed as 仙3阶头盔, so worn pieces are not matched by the printed set name alone.
        w.nickName = std::string("仙3阶") + kinds[k][0];
        w.type = kinds[k][0];
        w.madeType = static_cast<float>(slots[k]);
        w.use = true;
        p.equipmentlist[static_cast<std::size_t>(slots[k])] = w;
    }
    core::Equipment e;
    e.id = "C1";
    e.nickName = "仙3阶铠甲";
    e.type = "衣";
    e.madeType = 5;
    e.level = 20;
    e.GetQualityName(1);
    e.madein = "仙界工坊";
    const std::string tag = ui::ScreenHub::GetColor(1, "仙3阶铠甲");
    // Lines() has no way to pass this output flag, so the test repeats its two steps, prefix first
    // and then the text.
    bool celestial = false;
    services::Services().Live<items::Knapsack>()->SetPrefix(tag);
    std::string text;
    for (const std::string& line : services::Services().Live<items::Knapsack>()->EquipmentText(
             e, items::ItemState::Knapsack, false, false, &celestial))
        text += line + "\n";
    EXPECT_TRUE(celestial);
    // Four worn pieces reach the 2 and 4 piece bonuses, which are coloured, while those for 6 and
    // 8 stay grey. The armour being looked at is not in equipmentlist, so it is listed as not worn
    // and the count is 4 and not 5.
    EXPECT_EQ(text, "  " + tag +
                        " 仙3阶铠甲</color>\n"
                        "★☆☆☆☆☆☆☆☆\n"
                        "等级需求:20\n"
                        "类别:衣[防御]\n"
                        "附加属性\n"
                        "评分：" +
                        ui::UIManager::ConvertNum2(std::trunc(e.ce)) +
                        "\n"
                        "✿made by 仙界工坊✿\n"
                        "\n"
                        "<color=grey><color=red>【仙3阶装备套装】</color>\n"
                        "仙3阶套装（当前穿戴：4/8）\n"
                        "<color=orange>仙3阶戒指（已装备）</color>\n"
                        "<color=orange>仙3阶护符（已装备）</color>\n"
                        "<color=orange>仙3阶长剑（已装备）</color>\n"
                        "<color=orange>仙3阶头盔（已装备）</color>\n"
                        "<color=grey>仙3阶项链（未装备）</color>\n"
                        "<color=grey>仙3阶铠甲（未装备）</color>\n"
                        "<color=grey>仙3阶短裤（未装备）</color>\n"
                        "<color=grey>仙3阶战靴（未装备）</color>\n"
                        "</color><color=#ee0099>2件套属性 攻击 +16.0%</color>\n"
                        "<color=#ee0099>4件套属性 防御 +16.0%，血量 +16.0%</color>\n"
                        "<color=grey>6件套属性 攻击 +26.0%，防御 +26.0%，血量 +26.0%</color>\n"
                        "<color=grey>8件套属性 攻击 +36.0%，防御 +36.0%，血量 +36.0%</color>\n"
                        "<color=#ee0099>仙3阶套装(4/8)\n"
                        "仙力随行，阶数越高增幅越强：每高1阶，全套装属性额外+3%"
                        "；集齐8件可引动极致仙威，攻防血全面突破上限</color>\n");
    // Without a maker mark the tier in the name brings no set block.
    e.madein.clear();
    EXPECT_EQ(Lines(e, items::ItemState::Knapsack).find("套装"), std::string::npos);
}

}  // namespace
}  // namespace startuptest
