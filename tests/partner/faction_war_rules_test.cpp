// The faction war's rules: the camp a newcomer joins, the whole war with its log lines,
// winner and top three, the daily payout, the day mark and the texts of the ranking and
// battle-log views.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/progression/faction_war.hpp"

namespace {

namespace war = core::faction_war;

core::FengYunPlayer Fighter(int32_t id, const std::string& nick, int32_t ce, int32_t sign) {
    core::FengYunPlayer p;
    p.id = id;
    p.nick = nick;
    p.ce = ce;
    p.sign = sign;
    p.lv = 300;
    p.server = 5;
    return p;
}

// The numbers after "Lv." in the log's lines, in order.
std::vector<int> LuckLevels(const std::vector<std::string>& log) {
    std::vector<int> out;
    for (const std::string& line : log) {
        const std::size_t at = line.rfind("Lv.");
        if (at != std::string::npos) out.push_back(std::stoi(line.substr(at + 3)));
    }
    return out;
}

TEST(FactionWarRules, TheCampOfANewcomer) {
    struct Case {
        int64_t zhatian, yunlan;
        int32_t random;
        int32_t camp;
        const char* why;
    };
    const Case cases[] = {
        {100, 120, 1, 2, "camp 2 20% behind joins camp 2"},
        {100, 119, 1, 1, "19% behind: the random camp"},
        {120, 100, 2, 1, "camp 1 20% behind joins camp 1"},
        {119, 100, 2, 2, "19% behind: the random camp"},
        {0, 50, 1, 2, "an empty camp 2 is infinitely behind"},
        {50, 0, 2, 1, "an empty camp 1 is infinitely behind"},
        {0, 0, 2, 2, "both empty: the random camp"},
        {0, 0, 1, 1, "both empty: the random camp"},
    };
    for (const Case& c : cases) {
        int asked = 0;
        const int32_t camp = war::ChooseCamp(c.zhatian, c.yunlan, [&] {
            ++asked;
            return c.random;
        });
        EXPECT_EQ(camp, c.camp) << c.why;
        const bool random = std::string(c.why).find("random") != std::string::npos;
        EXPECT_EQ(asked, random ? 1 : 0) << c.why;
    }
    // Both totals 0 with a seeded source: either camp, about as often.
    std::mt19937 rng(7);
    int first = 0;
    for (int i = 0; i < 1000; ++i)
        first += war::ChooseCamp(0, 0, [&] {
                     return static_cast<int32_t>(std::uniform_int_distribution<int>(1, 2)(rng));
                 }) == 1;
    EXPECT_GT(first, 430);
    EXPECT_LT(first, 570);
}

TEST(FactionWarRules, TheSignUpAppendsTheFilledEntry) {
    core::Player role;
    role.level = 256.9f;
    role.ce2 = 3e12;  // beyond the 32-bit range
    role.nickName = "风云客";
    role.iconpath = 17;
    core::FengYun pb;
    pb.player = {Fighter(10, "甲", 500, 1)};
    const war::CampTotals totals = war::Totals(pb, 77);
    EXPECT_EQ(totals.yunlanCE, 500);
    EXPECT_EQ(totals.zhatianCE, 0);
    EXPECT_EQ(totals.mine, nullptr);
    int32_t signsign = 0;
    war::SignFengYun2(pb, war::Entrant(role, 77, 20003), 77, totals.zhatianCE, totals.yunlanCE,
                      signsign, [] { return 1; });
    EXPECT_EQ(signsign, 2);
    ASSERT_EQ(pb.player.size(), 2u);
    const core::FengYunPlayer& me = pb.player.back();
    EXPECT_EQ(me.id, 77);
    EXPECT_EQ(me.lv, 256);
    EXPECT_EQ(me.ce, 2147483647);
    EXPECT_EQ(me.nick, "风云客");
    EXPECT_EQ(me.server, 3);
    EXPECT_EQ(me.sign, 2);
    EXPECT_EQ(me.kill, 0);
    EXPECT_EQ(me.icon, "17");
    EXPECT_EQ(war::Totals(pb, 77).mine, &pb.player.back());
    EXPECT_EQ(war::AlreadyMemberText(2), "你已是 炸天帮 的一员");
    EXPECT_EQ(war::SignedUpText(1), "报名成功，你已成功加入 云岚宗 ");
}

TEST(FactionWarRules, ASmallWarLineByLine) {
    core::FengYun pb;
    pb.player = {Fighter(1, "甲", 100000, 1), Fighter(2, "乙", 100000, 2),
                 Fighter(3, "丙", 30000, 1), Fighter(4, "丁", 40000, 2),
                 Fighter(5, "戊", 300000, 2)};
    pb.logWin = {1};
    pb.log = {"\nyesterday"};
    war::Resolve(pb);
    const std::vector<std::string> golden = {
        // Equal power goes to camp 1: the ratio-0 line of camp 2's fighter.
        "\n1.炸天帮的 <color=orange>乙</color> 被 <color=red>甲</color> 秒杀",
        // Twice as strong: the loser's blow takes its power off the winner.
        "\n2.炸天帮的 <color=orange>丁</color> 自知不敌对手，使出<color=green>舍命一击</"
        "color>对<color=#0B99B4>甲</color>造成4.00万伤害",
        // Four times as strong: the sacrifice, camp 1's luck rises.
        "\n3.云岚宗的 <color=#0B99B4>甲</color> 在被 <color=black>戊</color> "
        "击败时献祭了自己的全部，触发本帮<color=#B5000B>血色气运</color>Lv.2",
        "\n4.云岚宗的 <color=#0B99B4>丙</color> 在被 <color=black>戊</color> "
        "击败时献祭了自己的全部，触发本帮<color=#B5000B>血色气运</color>Lv.3",
        "\n炸天帮取得了最后的胜利",
        "\n戊：这场战斗只是开始，我们还有更多的敌人需要对付。",
    };
    EXPECT_EQ(pb.log, golden);
    EXPECT_EQ(pb.win, 2);
    EXPECT_EQ(pb.logWin, (std::vector<int32_t>{1, 2}));
    EXPECT_TRUE(pb.reset);
    EXPECT_EQ(pb.upCount, 5);
    EXPECT_TRUE(pb.player.empty());
    // Equal kills: camp 2's fighter ahead; the entries as the war left them.
    EXPECT_EQ(pb.first.nick, "戊");
    EXPECT_EQ(pb.first.kill, 2);
    EXPECT_EQ(pb.second.nick, "甲");
    EXPECT_EQ(pb.second.kill, 2);
    EXPECT_EQ(pb.second.ce, 60000);
    EXPECT_EQ(pb.third.nick, "乙");
}

TEST(FactionWarRules, SacrificesRaiseTheLuckOfTheLosersCamp) {
    core::FengYun pb;
    pb.player.push_back(Fighter(1, "甲", 1000000, 1));
    for (int i = 0; i < 7; ++i)
        pb.player.push_back(Fighter(10 + i, "乙" + std::to_string(i), 1000, 2));
    war::Resolve(pb);
    EXPECT_EQ(LuckLevels(pb.log), (std::vector<int>{2, 3, 4, 5, 5, 6, 7}));
    ASSERT_EQ(pb.log.size(), 9u);
    EXPECT_EQ(pb.log[7], "\n云岚宗取得了最后的胜利");
    EXPECT_EQ(pb.log[8], "\n甲：这场战斗只是开始，我们还有更多的敌人需要对付。");
    EXPECT_EQ(pb.win, 1);
    EXPECT_EQ(pb.first.nick, "甲");
    EXPECT_EQ(pb.first.kill, 7);
    // Each later fighter entered with the factor of the moment: 1000 × 1.01 and so on.
    EXPECT_EQ(pb.second.nick, "乙0");
    EXPECT_EQ(pb.second.ce, 1000);
    EXPECT_EQ(pb.third.nick, "乙1");
    EXPECT_EQ(pb.third.ce, 1010);
}

TEST(FactionWarRules, TheSurvivorsAreTheWinnersFromTheCurrentFighter) {
    core::FengYun pb;
    pb.player = {Fighter(1, "甲", 10, 1), Fighter(2, "乙", 10, 1), Fighter(3, "丙", 50, 2),
                 Fighter(4, "丁", 0, 2)};
    war::Resolve(pb);
    ASSERT_EQ(pb.log.size(), 4u);
    EXPECT_EQ(pb.log[0],
              "\n1.云岚宗的 <color=#0B99B4>甲</color> 在被 <color=black>丙</color> "
              "击败时献祭了自己的全部，触发本帮<color=#B5000B>血色气运</color>Lv.2");
    EXPECT_EQ(pb.log[1],
              "\n2.云岚宗的 <color=#0B99B4>乙</color> 在被 <color=black>丙</color> "
              "击败时献祭了自己的全部，触发本帮<color=#B5000B>血色气运</color>Lv.3");
    EXPECT_EQ(pb.log[3], "\n丙、丁：这场战斗只是开始，我们还有更多的敌人需要对付。");
    // A loser with no power at all is struck down at once.
    core::FengYun zero;
    zero.player = {Fighter(1, "甲", 0, 1), Fighter(2, "乙", 5, 2)};
    war::Resolve(zero);
    EXPECT_EQ(zero.log[0], "\n1.云岚宗的 <color=#0B99B4>甲</color> 被 <color=red>乙</color> 秒杀");
}

TEST(FactionWarRules, WarsWithAnEmptyCampOrFewFighters) {
    // One camp only: it wins without a fight, and its members are named.
    core::FengYun alone;
    alone.player = {Fighter(1, "甲", 10, 1), Fighter(2, "乙", 20, 1)};
    war::Resolve(alone);
    EXPECT_EQ(alone.win, 1);
    EXPECT_EQ(alone.log, (std::vector<std::string>{
                             "\n云岚宗取得了最后的胜利",
                             "\n甲、乙：这场战斗只是开始，我们还有更多的敌人需要对付。"}));
    EXPECT_EQ(alone.logWin, (std::vector<int32_t>{1}));
    EXPECT_EQ(alone.first.nick, "甲");
    EXPECT_EQ(alone.second.nick, "乙");
    EXPECT_EQ(alone.third.id, 0) << "a place nobody took names nobody";
    EXPECT_EQ(alone.upCount, 2);
    // Camp 2 alone.
    core::FengYun other;
    other.player = {Fighter(3, "丙", 10, 2)};
    war::Resolve(other);
    EXPECT_EQ(other.win, 2);
    EXPECT_EQ(other.log.front(), "\n炸天帮取得了最后的胜利");
    // One against one: two places stay blank.
    core::FengYun duel;
    duel.player = {Fighter(1, "甲", 10, 1), Fighter(2, "乙", 9, 2)};
    war::Resolve(duel);
    EXPECT_EQ(duel.first.nick, "甲");
    EXPECT_EQ(duel.second.nick, "乙");
    EXPECT_EQ(duel.third.id, 0);
    // Nobody signed up: only the day is closed; the last war's log stands.
    core::FengYun none;
    none.log = {"\n1.old", "\nwinner", "\nsurvivors"};
    none.win = 2;
    war::Resolve(none);
    EXPECT_TRUE(none.reset);
    EXPECT_EQ(none.log.size(), 3u);
    EXPECT_EQ(none.win, 2);
    EXPECT_TRUE(none.logWin.empty());
}

TEST(FactionWarRules, TheDailyPayout) {
    core::FengYun pb;
    pb.player = {Fighter(1, "甲", 100, 1), Fighter(2, "乙", 10, 2), Fighter(3, "甲乙", 5, 2)};
    war::Resolve(pb);  // 甲 wins both fights
    ASSERT_EQ(pb.win, 1);
    struct Case {
        const char* nick;
        int32_t id;
        int32_t sign;
        std::string text;  // empty: nothing paid
        int32_t honour;
    };
    const Case cases[] = {
        {"甲", 1, 1,
         "本次风云争霸中你所在的【云岚宗】获得最终<color=red>胜利</color>，获得500荣誉值"
         "\n恭喜你获得本次风云争霸的MVP，共击杀2，额外获得300荣誉值",
         800},
        {"乙", 2, 2,
         "本次风云争霸中你所在的【炸天帮】未取得<color=blue>胜利</color>，获得300荣誉值"
         "\n恭喜你获得本次风云争霸的MVP，共击杀0，额外获得300荣誉值",
         600},
        // "甲乙" fought too; the name "乙" inside it is no whole name of its own line.
        {"甲乙", 3, 2,
         "本次风云争霸中你所在的【炸天帮】未取得<color=blue>胜利</color>，获得300荣誉值"
         "\n恭喜你获得本次风云争霸的MVP，共击杀0，额外获得300荣誉值",
         600},
        {"丙", 9, 1, "", 0},
    };
    for (const Case& c : cases) {
        core::Player role;
        role.nickName = c.nick;
        role.rongyu = 100;
        role.log.ff.sign = c.sign;
        std::optional<std::string> text = war::PayDaily(pb, role, c.id, war::DayMark(7));
        EXPECT_EQ(text.value_or(""), c.text) << c.nick;
        EXPECT_EQ(role.rongyu, 100 + c.honour) << c.nick;
        EXPECT_EQ(role.log.ff.score, c.honour) << c.nick;
        if (c.text.empty()) {
            EXPECT_TRUE(role.log.ff.getReward.empty());
            continue;
        }
        EXPECT_EQ(role.log.ff.getReward, "-7-");
        EXPECT_EQ(role.log.ff.list, (std::vector<int32_t>{c.sign == pb.win ? 1 : 0}));
        EXPECT_EQ(role.log.ff.mvp, 1);
        // Once a day: the same mark pays nothing more; the next day's pays again.
        EXPECT_FALSE(war::PayDaily(pb, role, c.id, war::DayMark(7)));
        EXPECT_EQ(role.rongyu, 100 + c.honour);
        EXPECT_TRUE(war::PayDaily(pb, role, c.id, war::DayMark(8)));
        EXPECT_EQ(role.rongyu, 100 + 2 * c.honour);
    }
    // A player whose name is part of another's but who did not fight gets nothing.
    core::FengYun only;
    only.player = {Fighter(1, "甲乙", 100, 1), Fighter(2, "丙丁", 10, 2)};
    war::Resolve(only);
    for (const char* part : {"甲", "乙", "丙", "丁"}) {
        EXPECT_FALSE(war::TookPart(only, part)) << part;
    }
    EXPECT_TRUE(war::TookPart(only, "甲乙"));
    EXPECT_TRUE(war::TookPart(only, "丙丁"));
    EXPECT_TRUE(war::HasWholeName("\n甲、乙：这场", "乙"));
    EXPECT_FALSE(war::HasWholeName("\n云岚宗取得了最后的胜利", "云岚宗"));
}

TEST(FactionWarRules, DayMarksAndNumbers) {
    EXPECT_EQ(war::DayMark(7), "-7-");
    EXPECT_EQ(war::DayMark(31), "-31-");
    EXPECT_EQ(war::SignUpCe(-1.5), -1);
    EXPECT_EQ(war::SignUpCe(2147483648.0), 2147483647);
    EXPECT_EQ(war::ConvertNum2(9999), "9999");
    EXPECT_EQ(war::ConvertNum2(12345), "1.23万");
    EXPECT_EQ(war::ConvertNum2(2147483647), "21.47亿");
    EXPECT_EQ(war::ConvertNum2(-50000), "-5.00万");
}

TEST(FactionWarRules, TheRankingView) {
    core::FengYun pb;
    pb.lv = 3;
    pb.player = {Fighter(1, "甲", 500, 1), Fighter(2, "乙", 90000, 2), Fighter(3, "丙", 500, 2)};
    pb.player[1].server = 12;
    const war::View v = war::RankView(pb, 3);
    EXPECT_EQ(v.list,
              "\n第1名 <color=red>12区 </color>Lv.300 <color=purple>乙</color><color=red>9.00万"
              "</color>[炸天帮]"
              "\n第2名 <color=red>5区 </color>Lv.300 <color=purple>甲</color><color=red>500"
              "</color><color=green>[云岚宗]</color>"
              "\n第3名 <color=red>5区 </color>Lv.300 <color=purple>丙</color><color=red>500"
              "</color>[炸天帮]");
    EXPECT_EQ(v.title, "第 3 届<color=red>风云争霸</color>已有 3 名玩家报名");
    EXPECT_EQ(v.footer, "当前战力排行第<color=red> 3 </color>名");
    EXPECT_EQ(war::RankView(pb, 99).footer, "当前战力排行第<color=red> 9999 </color>名");
}

TEST(FactionWarRules, TheBattleLogView) {
    core::FengYun pb;
    EXPECT_FALSE(war::LogView(pb, "甲")) << "no war yet";
    pb.player = {Fighter(1, "甲", 100, 1), Fighter(2, "乙", 10, 2), Fighter(3, "丙", 5, 2)};
    war::Resolve(pb);
    std::optional<war::View> v = war::LogView(pb, "甲");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->title,
              "第 1 届<color=red>风云争霸</color>共有 3 名玩家参与战斗\n云岚宗取得了最后的胜利");
    // Every line naming 甲 is red; the place is the last of them.
    EXPECT_EQ(v->footer, "本次战斗出手顺序为第<color=red>4</color>位");
    EXPECT_EQ(v->list.find("<color=red>\n1."), 0u);
    const std::optional<war::View> other = war::LogView(pb, "丁");
    EXPECT_EQ(other->footer, "本次战斗出手顺序为第<color=red>0</color>位");
    // A later edition with a log of one line: no winner's line to show.
    core::FengYun one;
    one.lv = 2;
    one.log = {"\nonly"};
    EXPECT_EQ(war::LogView(one, "甲")->title,
              "第 2 届<color=red>风云争霸</color>共有 0 名玩家参与战斗");
}

}  // namespace
