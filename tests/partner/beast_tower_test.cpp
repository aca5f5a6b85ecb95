// The spirit-beast tower's rules: a small tower fight against its golden lines (no
// random element), the skill rotation and the skills' numbers on the tower, the killing
// strike's entry, a fight that cannot end, what a win and a loss pay, the title, the
// sweep once a day, the top of the tower, and the packaged table.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "combat/turn_log.hpp"
#include "core/records/monster2.hpp"
#include "core/records/player_copy.hpp"
#include "data/config/load_config.hpp"
#include "partner/beast_tower.hpp"
#include "partner/fight.hpp"

namespace {

core::PlayerCopy Partner() {
    core::PlayerCopy p;
    p.level = 120;
    p.nick = "伙伴甲";
    p.attack = 50;
    p.defence = 5;
    p.maxHp = 100;
    p.reduceHit = 0.1f;
    p.finalHit = 1;
    p.moreSkill = 1;
    p.moreExp = 1;
    p.exp = 0;
    p.maxExp = 1e9f;
    p.skilllist = {{"0", 1}, {"62101", 2}, {"62102", 1}, {"62103", 1}, {"62199", 1}};
    return p;
}

core::TowerFloor Floor(int k) {
    core::TowerFloor f;
    f.monster.id = 7000000 + k;
    f.monster.nick = "赤焰狐";
    f.monster.level = 99 + k;
    f.monster.attack = 25;
    f.monster.defence = 10;
    f.monster.maxHp = 200;
    f.monster.exp = 1000 + k;
    f.monster.lingshi = 201 + k;  // odd: the halving drops the half
    f.clearExp = 5000 + static_cast<float>(k);
    f.clearSoul = 1001 + k;
    return f;
}

std::vector<core::TowerFloor> Floors(int n) {
    std::vector<core::TowerFloor> floors;
    for (int k = 1; k <= n; ++k) floors.push_back(Floor(k));
    return floors;
}

// The main bag's grants in order.
struct Bag {
    std::vector<std::pair<std::string, int32_t>> granted;
    partner::TowerWorld world() {
        partner::TowerWorld w;
        w.addMainItem = [this](std::string_view id, int32_t n) {
            granted.emplace_back(std::string(id), n);
            return true;
        };
        return w;
    }
};
using Grants = std::vector<std::pair<std::string, int32_t>>;

TEST(BeastTower, ASmallFightHasItsGoldenLines) {
    core::PlayerCopy p = Partner();
    core::Monster2 m = Floor(1).monster;
    combat::FightLog log;
    const partner::FightOutcome out = partner::Compute(p, m, partner::kTowerFight, log);
    const std::vector<std::string> golden = {
        "\n你遇到了Lv.100赤焰狐",
        "[0]你使用<color=blue>普通攻击</color>对赤焰狐造成了<color=red>40</color>点伤害",
        "[0]怪物对你造成了<color=green>18</color>点伤害",
        "[1]你使用<color=orange>追风剑法</color>对赤焰狐造成了<color=red>48</color>点伤害",
        "[1]怪物对你造成了<color=green>18</color>点伤害",
        "[2]你使用<color=red>天罚</color>对赤焰狐造成了<color=red>43</color>点伤害",
        "[2]怪物对你造成了<color=green>18</color>点伤害",
        "[3]你使用<color=purple>越战越勇</color>对赤焰狐造成了<color=red>48</color>点伤害",
        "[3]怪物对你造成了<color=green>18</color>点伤害",
        // An id without a rule of its own is named by its id on the tower.
        "[4]你使用62199对赤焰狐造成了<color=red>40</color>点伤害",
    };
    EXPECT_EQ(log.log, golden);
    EXPECT_TRUE(out.won());
    ASSERT_EQ(out.hitlist.size(), 5u);
    EXPECT_FLOAT_EQ(out.hitlist[0].mHit, 160);
    EXPECT_FLOAT_EQ(out.hitlist[0].pHit, 82);
    EXPECT_NEAR(out.hitlist[3].mHit,
                200 - 40 - 48 - 43 - 40 * ((0.61f - 69 / 200.f) * 0.61f + 1.05f), 1e-3);
    EXPECT_NEAR(out.hitlist[3].pHit, 28, 1e-4);
    // The killing strike's entry: its line and value, no answer.
    EXPECT_EQ(out.hitlist[4].mContent, golden.back());
    EXPECT_LT(out.hitlist[4].mHit, 1);
    EXPECT_EQ(out.hitlist[4].pContent, "1");
    // The stage fights keep naming such an id a normal strike.
    core::PlayerCopy q = Partner();
    core::Monster2 n = Floor(1).monster;
    combat::FightLog stage;
    partner::Compute(q, n, partner::kCopyFight, stage);
    EXPECT_EQ(stage.log[9],
              "[4]你使用<color=blue>普通攻击</color>对赤焰狐造成了<color=red>40</color>点伤害");
}

TEST(BeastTower, TheSwordSlotStrikesInTurnsOneSixEleven) {
    core::PlayerCopy p = Partner();
    p.skilllist = {{"0", 1}, {"62101", 0}, {"0", 1}, {"0", 1}, {"0", 1}};
    p.maxHp = 1e9f;
    core::Monster2 m = Floor(1).monster;
    m.maxHp = 1e9f;
    combat::FightLog log;
    const partner::FightOutcome out = partner::Compute(p, m, partner::kTowerFight, log);
    ASSERT_GE(out.hitlist.size(), 16u);
    for (std::size_t r = 0; r < 16; ++r) {
        const bool sword = r == 1 || r == 6 || r == 11;
        const std::string name =
            sword ? "<color=orange>基本剑术</color>" : "<color=blue>普通攻击</color>";
        EXPECT_EQ(out.hitlist[r].mContent, "[" + std::to_string(r) + "]你使用" + name +
                                               "对赤焰狐造成了<color=red>40</color>点伤害")
            << r;
    }
}

// The first strike of a partner whose slot 0 holds the skill: its damage.
TEST(BeastTower, SkillNumbersOnTheTower) {
    const float b = 40;  // attack 50 over defence 10
    const float maxHp = 100000;
    struct Case {
        const char* what;
        std::string skill;
        int level;
        float finalHit, moreSkill, hpBefore, damage;
    } cases[] = {
        {"天罚 at finalHit 5 is 3.78 × b", "62102", 0, 5, 1, maxHp, 3.78f * (b + maxHp * 0.01f)},
        {"天罚 at moreSkill 2 takes 1.63", "62102", 0, 1, 2, maxHp, 1.63f * (b + maxHp * 0.01f)},
        {"天罚 below both caps", "62102", 2, 2, 1.5f, maxHp, 2 * 1.5f * (b + maxHp * 0.02f)},
        {"越战越勇 at full health: d = 1.05", "62103", 3, 1, 1, maxHp, b * 1.05f},
        {"越战越勇 at 10 %", "62103", 3, 1, 1, maxHp / 10,
         b * ((0.61f - 0.1f) * 0.61f * 3 + 1.05f)},
        {"sword level 5 with moreSkill 2", "62101", 5, 1, 2, maxHp, 2 * b * 1.5f},
        {"attack not above defence deals f × 1", "0", 1, 3, 1, maxHp, 3},
    };
    for (const Case& c : cases) {
        core::PlayerCopy p = Partner();
        p.finalHit = c.finalHit;
        p.moreSkill = c.moreSkill;
        p.skilllist[0] = {c.skill, c.level};
        if (std::string(c.what).find("defence deals") != std::string::npos) p.attack = 10;
        core::Monster2 m = Floor(1).monster;
        m.maxHp = maxHp;
        m.hp = c.hpBefore;
        partner::PartnerFightRules rules(p, m, partner::kTowerFight);
        combat::FightLog log;
        log.Announce("");
        rules.RoleAttack(1, log);
        EXPECT_NEAR(c.hpBefore - m.hp, c.damage, 0.02f) << c.what;  // hit points near 1e5 in float
    }
}

TEST(BeastTower, AFightThatCannotEndIsALossAtTheBound) {
    struct Case {
        const char* what;
        float partnerAttack, partnerHp, reduceHit;
    } cases[] = {
        // Strikes no longer change hit points this large, on either side.
        {"hit points too large for a strike", 50, 1e9f, 0},
        // The partner's attack is at the monster's defence (1 a strike, lost in its hit
        // points) and the monster's strikes are taken away whole.
        {"damage reduction of 1, attack at the defence", 10, 100, 1},
        {"damage reduction above 1 does not heal", 10, 100, 2.5f},
    };
    for (const Case& c : cases) {
        core::PlayerCopy p = Partner();
        p.attack = c.partnerAttack;
        p.maxHp = c.partnerHp;
        p.reduceHit = c.reduceHit;
        p.skilllist = std::vector<core::SkillInfo>(5);
        core::Monster2 m = Floor(1).monster;
        m.maxHp = 1e12f;
        combat::FightLog log;
        const partner::FightOutcome out = partner::Compute(p, m, partner::kTowerFight, log);
        EXPECT_FALSE(out.won()) << c.what;
        EXPECT_EQ(out.exchanges, partner::kMaxExchanges) << c.what;
        EXPECT_FLOAT_EQ(out.hitlist.back().mHit, 1e12f) << c.what;
        EXPECT_FLOAT_EQ(out.hitlist.back().pHit, c.partnerHp) << c.what;
        // Its end is a loss: nothing granted, the floor stays.
        Bag bag;
        partner::TowerWorld w = bag.world();
        p.lingshouLV = 4;
        const partner::TowerEnd end = partner::SettleTower(p, m, out.won(), w);
        EXPECT_EQ(end.endLine, "你被 Lv.100赤焰狐 击败") << c.what;
        EXPECT_TRUE(end.toast.empty());
        EXPECT_TRUE(bag.granted.empty());
        EXPECT_EQ(p.lingshouLV, 4);
    }
}

TEST(BeastTower, AWinPaysFloorCoresFragmentsAndExperience) {
    core::PlayerCopy p = Partner();
    p.lingshouLV = 2;
    p.killdog = 7;
    p.moreExp = 1.5f;
    const std::vector<core::TowerFloor> floors = Floors(5);
    std::optional<core::Monster2> m = partner::NextFloor(p, floors);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->id, 7000003);
    EXPECT_FLOAT_EQ(m->hp, m->maxHp);
    Bag bag;
    partner::TowerWorld w = bag.world();
    const partner::TowerEnd end = partner::SettleTower(p, *m, true, w);
    EXPECT_EQ(p.lingshouLV, 3);
    EXPECT_EQ(p.killdog, 8);
    // Column 7 is 204: 102 of each fragment; column 6 is 1003, times the experience factor.
    EXPECT_EQ(bag.granted, (Grants{{"6005001", 102}, {"6005002", 102}}));
    EXPECT_FLOAT_EQ(p.exp, 1504.5f);  // its line rounds half away from zero
    EXPECT_EQ(end.endLine, "你战胜了赤焰狐 获得<color=red>圣装圣器碎片</color>*102，经验*1505");
    EXPECT_EQ(end.toast, "挑战3层灵兽塔成功\n获得圣装圣器碎片在角色背包，在外域可使用");
}

TEST(BeastTower, TheTitleByFloor) {
    const std::vector<core::TowerFloor> floors = Floors(12);
    core::PlayerCopy p = Partner();
    p.lingshouLV = 0;
    EXPECT_FALSE(partner::TowerTitle(p, floors));
    p.lingshouLV = 1;
    // Row 0: experience 1001, fragments 202 halved.
    EXPECT_EQ(
        partner::TowerTitle(p, floors),
        "<size=32>Lv.100 灵兽塔</size>\n本层获得经验*1001、<color=red>圣装圣器碎片</color>*101"
        "\n10级可扫荡灵兽塔");
    p.lingshouLV = 10;
    EXPECT_EQ(
        partner::TowerTitle(p, floors),
        "<size=32>Lv.109 灵兽塔</size>\n本层获得经验*1010、<color=red>圣装圣器碎片</color>*105"
        "\n扫荡获得经验*5010、<color=red>圣装圣器碎片</color>*505"
        "\n获得圣装圣器碎片在角色背包，在外域可使用");
    const std::optional<partner::TowerRewards> r = partner::GetMonsterATT(p, floors);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->lv, 9);
    EXPECT_EQ(r->singleExp, 1010);
    EXPECT_EQ(r->singleSoul, 211);
    EXPECT_FLOAT_EQ(r->clearExp, 5010);
    EXPECT_EQ(r->clearSoul, 1011);
    // A record above the table's top has no row to show.
    p.lingshouLV = 13;
    EXPECT_FALSE(partner::TowerTitle(p, floors));
}

TEST(BeastTower, TheSweepOpensAtFloorTenOnceADay) {
    const std::vector<core::TowerFloor> floors = Floors(12);
    core::PlayerCopy p = Partner();
    p.lingshouLV = 9;
    p.killdog = 100;
    p.moreExp = 1.25f;
    Bag bag;
    partner::TowerWorld w = bag.world();
    partner::TowerSweep s = partner::SweepTower(p, floors, w);
    EXPECT_FALSE(s.done);
    EXPECT_EQ(s.text, "灵兽塔10层以上可扫荡");
    EXPECT_FALSE(p.clearLST);
    // The win of the tenth floor opens it.
    std::optional<core::Monster2> tenth = partner::NextFloor(p, floors);
    ASSERT_TRUE(tenth);
    partner::SettleTower(p, *tenth, true, w);
    EXPECT_EQ(p.lingshouLV, 10);
    bag.granted.clear();
    const float expBefore = p.exp;
    s = partner::SweepTower(p, floors, w);
    EXPECT_TRUE(s.done);
    EXPECT_TRUE(p.clearLST);
    // One demon core per cleared floor; column 9 (1011) halved; column 8 (5010) × 1.25.
    EXPECT_EQ(p.killdog, 100 + 1 + 10);
    EXPECT_EQ(bag.granted, (Grants{{"6005001", 505}, {"6005002", 505}}));
    EXPECT_FLOAT_EQ(p.exp - expBefore, 6262.5f);
    EXPECT_EQ(
        s.text,
        "你击败了10只灵兽，获得<color=red>圣装圣器碎片</color>碎片*505，经验*6263其中经验加成25%");
    // The second the same day changes nothing.
    bag.granted.clear();
    const core::PlayerCopy before = p;
    s = partner::SweepTower(p, floors, w);
    EXPECT_FALSE(s.done);
    EXPECT_EQ(s.text, "每天只能扫荡一次灵兽塔！");
    EXPECT_TRUE(bag.granted.empty());
    EXPECT_EQ(p.killdog, before.killdog);
    EXPECT_FLOAT_EQ(p.exp, before.exp);
}

TEST(BeastTower, TheTopOfTheTowerHasNoNextFloor) {
    const std::vector<core::TowerFloor> floors = Floors(3);
    core::PlayerCopy p = Partner();
    p.lingshouLV = 2;
    EXPECT_TRUE(partner::NextFloor(p, floors));
    p.lingshouLV = 3;  // the last row cleared
    EXPECT_FALSE(partner::NextFloor(p, floors));
    p.lingshouLV = -1;  // a record that does not read as a floor
    EXPECT_FALSE(partner::NextFloor(p, floors));
    EXPECT_FALSE(partner::NextFloor(Partner(), {}));
}

std::optional<std::string> Packaged(std::string_view path) {
    std::ifstream in(std::string(XIUXIAN_RESOURCE_DIR) + "/" + std::string(path) + ".txt");
    if (!in) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(BeastTower, ThePackagedTableRisesSmoothly) {
    data::LoadConfig config{Packaged};
    std::vector<core::TowerFloor> floors;
    const data::ConfigResult r = config.LoadLingShouTa(floors);
    ASSERT_TRUE(r) << r.error;
    ASSERT_GE(floors.size(), 100u);
    EXPECT_EQ(floors[0].monster.level, 100);
    for (std::size_t i = 1; i < floors.size(); ++i) {
        const core::Monster2& a = floors[i - 1].monster;
        const core::Monster2& b = floors[i].monster;
        EXPECT_EQ(b.level, a.level + 1) << i;
        // Each floor a little harder and a little richer than the last, never a jump.
        EXPECT_GT(b.attack, a.attack) << i;
        EXPECT_LT(b.attack, a.attack * 1.1f) << i;
        EXPECT_GT(b.maxHp, a.maxHp) << i;
        EXPECT_GE(b.exp, a.exp) << i;
        EXPECT_GT(b.lingshi, a.lingshi) << i;
        EXPECT_GT(floors[i].clearExp, static_cast<float>(b.exp)) << i;
        EXPECT_GT(floors[i].clearSoul, b.lingshi) << i;
    }
}

TEST(BeastTower, ARowTooShortIsRefusedNamingItsColumn) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"7000001^狐^100^1^2^3^4^5^6^7&7000002^狐^101^1^2^3^4^5^6",
         "A_New_Config/Monster_LingShouTa row 1 column 9 (clearSoul): missing, the row has 9 "
         "columns"},
        {"7000001^狐",
         "A_New_Config/Monster_LingShouTa row 0 column 2 (level): missing, the row has 2 columns"},
        {"7000001^狐^百^1^2^3^4^5^6^7",
         "A_New_Config/Monster_LingShouTa row 0 column 2 (level): \"百\" is not a whole number"},
    };
    for (const Case& c : cases) {
        data::LoadConfig config{
            [&c](std::string_view) -> std::optional<std::string> { return c.text; }};
        std::vector<core::TowerFloor> floors = Floors(2);
        const data::ConfigResult r = config.LoadLingShouTa(floors);
        EXPECT_FALSE(r.ok) << c.text;
        EXPECT_EQ(r.error, c.error);
        // Nothing of a refused table is kept.
        EXPECT_EQ(floors.size(), 2u);
    }
    // A trailing separator is no row.
    data::LoadConfig config{[](std::string_view) -> std::optional<std::string> {
        return "7000001^狐^100^1^2^3^4^5^6^7&";
    }};
    std::vector<core::TowerFloor> floors;
    ASSERT_TRUE(config.LoadLingShouTa(floors));
    EXPECT_EQ(floors.size(), 1u);
}

}  // namespace
