// The texts of the partner's main interface: the attribute sheet and head panel, the
// blessing sub-page (resonance over the first eight slots only, the job line, an empty
// registration date), the sign state and the fixed hint and slot lists.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/records/player_copy.hpp"
#include "core/text/text.hpp"
#include "partner/interface.hpp"

namespace {

// Reads the whole rate table into one string and cuts it at each '&'. A file that can't be opened
// raises nothing here: the text just stays empty, so a wrong resource path first shows up in the
// blessing texts below.
std::vector<std::string> RateRows() {
    std::ifstream in(std::string(XIUXIAN_RESOURCE_DIR) + "/A_New_Config/EquipmentStrengthen.txt");
    std::stringstream text;
    text << in.rdbuf();
    return core::SplitCopies(text.str(), '&');
}

core::PlayerCopy Sheet() {
    core::PlayerCopy p;
    p.attack = 123.9f;
    p.defence = 45.2f;
    p.maxHp = 2000.7f;
    p.exp = 15000;
    p.maxExp = 20000;
    p.killdog = 1234567;
    p.lingshi = 2500000;
    p.moreExp = 1.25f;
    p.attackPoint = 10.5f;
    p.defencePoint = 11;
    p.hpPoint = 12;
    p.allPoint = 3;
    p.finalHit = 1.3f;
    p.reduceHit = 0.15f;
    p.moreSkill = 1.4f;
    return p;
}

TEST(PartnerInterface, SheetAndHeadTexts) {
    const core::PlayerCopy p = Sheet();
    // Experience rounds to whole 万, so 15000 reads 2万, but the next two lines keep two decimals:
    // 1234567 reads 123.46万.
    EXPECT_EQ(partner::LeftAtt(p, false),
              "攻击：123\n防御：45\n生命：2000\n经验：2万/"
              "2万\n魔核：123.46万\nV币：250.00万\n经验加成：25%");
    EXPECT_EQ(
        partner::RightAtt(p, false),
        "力量：10\n耐力：11\n体力：12\n所有属性：3\n最终伤害：30%\n伤害减免：15%\n技能伤害：40%");
    // The head panel: the experience alone, no skill damage.
    EXPECT_EQ(partner::LeftAtt(p, true),
              "攻击：123\n防御：45\n生命：2000\n经验：15000\n魔核：123.46万\nV币：250."
              "00万\n经验加成：25%");
    EXPECT_EQ(partner::RightAtt(p, true).find("技能伤害"), std::string::npos);
}

TEST(PartnerInterface, BlessingSummary) {
    core::PlayerCopy p;
    p.level = 5;
    p.signlist = {"2024/03/14", "2024/03/15"};
    // The lowest of the first eight values is 2, which gives resonance level 2. The four zeros
    // behind them would pull it down if they were counted.
    p.strongList = {5, 3, 7, 9, 4, 6, 8, 2, 0, 0, 0, 0};
    p.jobs = "龙语者";
    p.jobQuality = 2;
    p.log.goldCard = 3;
    p.log.MaxCard = 10;
    EXPECT_EQ(
        partner::BlessingText(p, RateRows()),
        "累计签到：2天\n黄金月卡：3天\n至尊月卡：10天\n注册时间：\n装备掉落：5%\n"
        "强化共鸣2级：经验+2%生命+4%\n龙语者：伙伴攻防血+16%角色攻击+9.7%\n离线有效时间：10小时");
    EXPECT_EQ(partner::SignText(p, "2024/03/15"), "已签到");
    EXPECT_EQ(partner::SignText(p, "2024/03/16"), "可签到");

    // Both percentages grow with the quality: 10% and 3% per step, so quality 2 gives 20% and 6%.
    // An unknown job or a quality of 0 falls back to the no-job line.
    struct Job {
        const char* jobs;
        int quality;
        const char* line;
    } jobs[] = {
        {"法师", 1, "法师：伙伴攻击+10%角色攻击+3%"},
        {"战士", 2, "战士：伙伴防御+20%角色攻击+6%"},
        {"骑士", 3, "骑士：伙伴生命+30%角色攻击+9%"},
        {"农夫", 3, "职业：无"},
        {"法师", 0, "职业：无"},
    };
    for (const Job& j : jobs) {
        p.jobs = j.jobs;
        p.jobQuality = j.quality;
        // The line breaks on both sides make the match cover the whole line, so extra text before
        // or after it fails too.
        EXPECT_NE(partner::BlessingText(p, RateRows()).find(std::string("\n") + j.line + "\n"),
                  std::string::npos)
            << j.jobs << j.quality;
    }
    // Only the date part is shown; the time after the third slash is dropped.
    p.log.birthtime = "2024/03/01/08:00:00";
    EXPECT_NE(partner::BlessingText(p, RateRows()).find("注册时间：2024/03/01\n"),
              std::string::npos);
}

// Both lists are read by position, so an entry inserted or moved ahead of these indexes breaks the
// test even when no text changed.
TEST(PartnerInterface, FixedLists) {
    EXPECT_STREQ(partner::kWelcomeHints[0], "装备回收的价格=装备的等级*装备的品质~");
    EXPECT_STREQ(partner::kWelcomeHints[34], "点击头像，右下角，可以复制自己的id~");
    EXPECT_STREQ(partner::kWelcomeHints[9], "熬死大佬，你就是大佬~");
    EXPECT_STREQ(partner::kEmptySlotDialogs[10], "当前位置没有装备，暗器可以从副本或者BOSS获得");
    EXPECT_STREQ(partner::kEmptySlotDialogs[11], "当前位置没有装备，法宝可以从BOSS获得");
}

}  // namespace
