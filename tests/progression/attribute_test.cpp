// The branches of the attribute computation that the golden roles do not take: sect
// factors by rebirth, the lowest blessing of an empty gear row, the name spread at its
// level boundary, the guild, the partner battle screen, the peerage, the tower of
// heaven, the test build, the caps, a damaged sect table, and learning a manual.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/records/shared_world.hpp"
#include "tests/progression/role_fixture.hpp"

namespace progressiontest {
namespace {

class Attributes : public RoleFixture {
protected:
    // A plain role with round points from one worn ring, no sect bonus yet.
    void Plain(core::Player& r) {
        r.level = 100;
        core::Equipment ring;
        ring.id = "r0";
        ring.use = true;
        ring.level = 100;
        ring.nickName = "戒指";
        ring.strongPoint = 1000;
        ring.healthPoint = 1000;
        ring.staminaPoint = 1000;
        ring.bodyPoint = 1000;
        ring.attack2 = 5000;
        ring.defence2 = 3000;
        ring.maxHp2 = 80000;
        ring.crit = 10;
        r.equipmentlist[0] = ring;
    }
};

// Rebirth 0 gives no sect factor at all; 1 to 4 the sect factor only; from 5 also
// hit points x 1.2. Each row compares a sect role with the same role without a sect row
// bonus (art 5's factors are 1.02 on nine totals, art 0's on hit rate and crit).
TEST_F(Attributes, SectFactorFollowsTheRebirthCount) {
    struct Row {
        const char* name;
        core::Art art;
        core::Rebirth rb;
        float attack, defence, hp, hitRate, crit, dodge;  // expected ratios to rebirth 0
    };
    const Row rows[] = {
        {"rebirth 0, 星宿: nothing", core::Art::XingXiu, core::Rebirth::Zero, 1, 1, 1, 1, 1, 1},
        {"rebirth 1, 少林: hit and crit", core::Art::ShaoLin, core::Rebirth::One, 1, 1, 1, 1.05f,
         1.05f, 1},
        {"rebirth 1, 星宿: all six totals", core::Art::XingXiu, core::Rebirth::One, 1.07f, 1.07f,
         1.07f, 1, 1, 1},
        {"rebirth 1, 天山: attack and crit", core::Art::TianShan, core::Rebirth::One, 1.07f, 1, 1,
         1, 1.05f, 1},
        {"rebirth 1, 明教: defence and hit points", core::Art::MingJiao, core::Rebirth::One, 1,
         1.105f, 1.105f, 1, 1, 1},
        {"rebirth 1, 慕容: dodge, hit, crit", core::Art::MuRong, core::Rebirth::One, 1, 1, 1, 1.04f,
         1.035f, 1.04f},
        {"rebirth 1, 丐帮: nine values", core::Art::GaiBang, core::Rebirth::One, 1.02f, 1.02f,
         1.02f, 1.02f, 1.02f, 1.02f},
        {"rebirth 1, no sect: nothing", core::Art::NONE, core::Rebirth::One, 1, 1, 1, 1, 1, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        core::Player& r = *role;
        r = core::Player();
        Plain(r);
        r.art = row.art;
        r.rb = core::Rebirth::Zero;
        r.CalculateBaseAttribute();
        const core::Player base = r;
        r.rb = row.rb;
        r.CalculateBaseAttribute();
        EXPECT_FLOAT_EQ(r.attack2 / base.attack2, row.attack);
        EXPECT_FLOAT_EQ(r.defence2 / base.defence2, row.defence);
        EXPECT_FLOAT_EQ(r.maxHp2 / base.maxHp2, row.hp);
        EXPECT_NEAR(r.attack4 / base.attack4, row.attack, 1e-6);
        EXPECT_NEAR(r.maxHp4 / base.maxHp4, row.hp, 1e-6);
        EXPECT_FLOAT_EQ(r.hitRate / base.hitRate, row.hitRate);
        EXPECT_FLOAT_EQ(r.crit / base.crit, row.crit);
        EXPECT_FLOAT_EQ(r.dodge / base.dodge, row.dodge);
    }
}

TEST_F(Attributes, FiveRebirthsAddAFifthToHitPoints) {
    core::Player& r = *role;
    Plain(r);
    r.art = core::Art::NONE;
    r.rb = core::Rebirth::Four;
    r.CalculateBaseAttribute();
    const float four = r.maxHp2;
    const double fourWide = r.maxHp4;
    r.rb = core::Rebirth::Five;  // no other rule changes between four and five rebirths
    r.CalculateBaseAttribute();
    EXPECT_FLOAT_EQ(r.maxHp2 / four, 1.2f);
    EXPECT_DOUBLE_EQ(r.maxHp4 / fourWide, 1.2);
}

// Without a counted piece in slots 0-7 the lowest blessing stays at 255, so a special
// piece takes the bonus of 255 levels; one blessed gear piece of level 0 takes it away.
TEST_F(Attributes, SpecialPiecesTakeTheLowestGearBlessing) {
    core::Player& r = *role;
    core::Equipment mount;
    mount.id = "m9";
    mount.use = true;
    mount.strongPoint = 100;
    r.equipmentlist[9] = mount;
    r.sky = 0;  // no all points, so the mount's strength shows alone
    r.CalculateBaseAttribute();
    EXPECT_EQ(r.strongPoint, 100 * (core::Equipment::GetAdder(255) + 1));
    EXPECT_GT(core::Equipment::GetAdder(255), 2.0f);

    core::Equipment ring;
    ring.id = "r0";
    ring.use = true;
    r.equipmentlist[0] = ring;  // blessing 0
    r.CalculateBaseAttribute();
    EXPECT_EQ(r.strongPoint, 100.0f);
}

// The spread of the first numbers in the gear names counts from level 741: 2 and 7
// differ by 5, which counts as 3: points x 1.3.
TEST_F(Attributes, NameSpreadStartsAboveLevel740) {
    core::Player& r = *role;
    r.sky = 10;
    r.equipmentlist[0].nickName = "天2级戒指";
    r.equipmentlist[5].nickName = "地7品衣服";
    r.equipmentlist[6].nickName = "无数字";
    r.level = 740;
    r.CalculateBaseAttribute();
    EXPECT_EQ(r.strongPoint, 1000.0f);
    r.level = 741;
    r.CalculateBaseAttribute();
    EXPECT_EQ(r.strongPoint, 1000.0f * (1 + 3.0f / 10));
    // One number alone is no spread.
    r.equipmentlist[5].nickName = "衣服";
    r.CalculateBaseAttribute();
    EXPECT_EQ(r.strongPoint, 1000.0f);
}

TEST_F(Attributes, GuildBuildingsAndPosts) {
    core::Gang gang;
    gang.gangNickname = "青云门";
    gang.gangBuild.Attack = 4;
    gang.gangBuild.Defence = 2;
    gang.gangBuild.HP = 6;
    gang.gangBuild.EXP = 2;
    gang.gangBuild.Money = 3;
    gang.gangBuild.Hitrate = 5;
    gang.gangBuild.Dodge = 7;
    gang.gangBuild.Crit = 9;
    gang.gangBuild.Reduce = 20;  // with 350 levels of the seventh manual: above the cap
    gang.gangBuild.CritValue = 3;
    gang.gangBuild.FinalValue = 4;
    gang.gangBuild.BattleCry = 1;
    gang.gangBuild.NoDie = 2;
    gang.gangBuild.GreenFire = 3;
    core::Player& r = *role;
    Plain(r);
    r.Vip(4);
    r.heart7.currentLevel = 500;
    r.heart8.currentLevel = 10;
    r.CalculateBaseAttribute();
    const core::Player alone = r;

    // The guild the role joined, with its post.
    class JoinedGuild : public services::Guild {
    public:
        const core::Gang* joinedGang() override { return gang; }
        bool IsMaster() override { return master; }
        float GetATT(float all) override { return all * post; }
        std::optional<int32_t> Contribution(const std::string&) override { return std::nullopt; }
        const core::Gang* gang = nullptr;
        bool master = false;
        float post = 1.04f;
    };
    auto guild = std::make_shared<JoinedGuild>();
    guild->gang = &gang;
    bool& master = guild->master;
    context->Install(guild);
    r.CalculateBaseAttribute();
    EXPECT_EQ(r.gangnickname, "青云门");
    EXPECT_EQ(r.speExp, 4 * 0.03f + 2 * 0.15f + 1);
    EXPECT_EQ(r.speGold, 4 * 0.03f + 3 * 0.25f + 1);
    EXPECT_EQ(r.speHitrate, 5 * 0.01f * 100000);
    EXPECT_EQ(r.speDodge, 7 * 0.01f * -100000);
    EXPECT_EQ(r.speCrit, 9 * 0.01f * 100000);
    EXPECT_EQ(r.critTime, 1.5f + (0 + 3 * 0.1f));
    EXPECT_EQ(r.reduceHit, 0.95f) << "350 x 0.002 + 20 x 0.015 = 1.0, capped";
    EXPECT_EQ(r.finalHit, 0 + 1 + 10 * 0.005f + 4 * 0.05f);
    EXPECT_EQ(r.speBattleCry, 1);
    EXPECT_EQ(r.speNoDie, 2);
    EXPECT_EQ(r.speGreenFire, 3);
    // The post factor is on the all points; 100 of Sky3 are all there is.
    EXPECT_EQ(r.allPoint, 100 * 1.04f);
    // Defence 2 gives x 1.1 on top of the points the post raised.
    EXPECT_NEAR(r.defence4 / alone.defence4,
                (r.baseDefence + 3000.0) / (alone.baseDefence + 3000.0) * 1.1, 1e-5);

    // A master gets 1.1 instead of the post; the hall of fame adds 0.5 to it.
    master = true;
    r.CalculateBaseAttribute();
    EXPECT_EQ(r.allPoint, 100 * 1.1f);
    hofText = "-3-7-";
    r.id = "7";
    r.CalculateBaseAttribute();
    EXPECT_EQ(r.allPoint, 100 * (1.1f + 0.5f));

    // Without the guild: no buildings, no reduction beyond the manual, flags cleared.
    guild->gang = nullptr;
    r.CalculateBaseAttribute();
    EXPECT_EQ(r.gangnickname, "无");
    EXPECT_EQ(r.speExp, 1.0f);
    EXPECT_EQ(r.reduceHit, 350 * 0.002f);
    EXPECT_EQ(r.speNoDie, 0);
}

// While the partner battle screen exists its record is the partner in use, and its job
// quality multiplies attack (by 1.61 more for the dragon speaker).
TEST_F(Attributes, PartnerBattleScreenRecord) {
    core::Player& r = *role;
    Plain(r);
    r.pc.attack = 0;
    r.CalculateBaseAttribute();
    const float without = r.attack2;

    core::PlayerCopy battle;
    battle.attack = 0;
    battle.defence = r.pc.defence;
    battle.maxHp = r.pc.maxHp;
    battle.jobQuality = 10;
    battle.jobs = "龙语者";
    partner->battle = &battle;
    r.CalculateBaseAttribute();
    EXPECT_EQ(r.attack2, without * (10 * 0.03f * 1.61f + 1));
    battle.jobs = "战士";
    r.CalculateBaseAttribute();
    EXPECT_EQ(r.attack2, without * (10 * 0.03f + 1));
    // The screen's partner, not the saved one, adds its attack x 100.
    battle.attack = 7;
    battle.jobQuality = 0;
    r.CalculateBaseAttribute();
    EXPECT_NEAR(r.attack2 - without, 700 * 1.01f * 1.002f, 0.01f);
}

TEST_F(Attributes, PeerageHolyAttireAndFire) {
    core::Player& r = *role;
    Plain(r);
    r.CalculateBaseAttribute();
    const core::Player before = r;
    class Peerage : public services::Domain {
    public:
        float GetNobilityATT(float c) override { return c + 0.5f; }
        void NewMethod3() override {}
    };
    context->Install(std::make_shared<Peerage>());
    r.CalculateBaseAttribute();
    // n = 1.5 on attack; h = holy attire 1 x n on defence and hit points.
    EXPECT_FLOAT_EQ(r.attack2 / before.attack2, 1.5f);
    EXPECT_FLOAT_EQ(r.defence2 / before.defence2, 1.5f);
    EXPECT_FLOAT_EQ(static_cast<float>(r.maxHp4 / before.maxHp4), 1.5f);
    EXPECT_EQ(r.hitRate, before.hitRate);
}

TEST_F(Attributes, TowerOfHeavenAddsAQuarterOfStrengthToHealth) {
    core::Player& r = *role;
    Plain(r);
    r.CalculateBaseAttribute();
    EXPECT_EQ(r.healthPoint, 1100.0f);
    r.outfield = true;
    r.CalculateBaseAttribute();
    EXPECT_EQ(r.healthPoint, 1100.0f + 1100.0f * 0.25f);
}

TEST_F(Attributes, TestBuildDoublesTheGainFactors) {
    core::Player& r = *role;
    testBuild = true;
    r.CalculateBaseAttribute();
    EXPECT_EQ(r.speExp, 2.0f);
    EXPECT_EQ(r.speGold, 2.0f);
}

// attack4 beyond 1e38 sets attack2 to 1e38 before the fame factor; the combat power is
// capped at 1e38 while ce2 keeps the whole value.
TEST_F(Attributes, HugeAttackIsCapped) {
    core::Player& r = *role;
    Plain(r);
    r.equipmentlist[0].attack2 = 3e38f;
    r.CalculateBaseAttribute();
    EXPECT_GT(r.attack4, 1e38);
    EXPECT_EQ(r.attack2, 1e38f);
    EXPECT_EQ(r.ce, 1e38f);
    EXPECT_GT(r.ce2, 1e38);

    r.id = "9";
    hofText = "-9-";
    r.CalculateBaseAttribute();
    EXPECT_EQ(r.attack2, 1e38f * 1.1f);
}

TEST_F(Attributes, EnergyMaximumNeverPassesTheLimit) {
    core::Player& r = *role;
    for (core::Heart* h :
         {&r.heart1, &r.heart2, &r.heart3, &r.heart4, &r.heart5, &r.heart6, &r.heart7, &r.heart8})
        h->currentLevel = 10000;
    r.heart9.currentLevel = 99999;  // the ninth manual does not count
    r.eMax = 10000000;
    r.CalculateBaseAttribute();
    EXPECT_EQ(r.Maxenergy(), 10000000.0f) << "80000 levels would give 24.1 million";
    EXPECT_EQ(r.Excessenergy(), 80000 * 0.005960784f + 1);
    r.eMax = 30000000;
    r.CalculateBaseAttribute();
    EXPECT_EQ(r.Maxenergy(), 80000 * 300.84f + 86400.23f);
}

// Gems count only in a piece of level 30 or more, and only holes whose gem is in use.
TEST_F(Attributes, GemsNeedAPieceOfLevelThirty) {
    core::Player& r = *role;
    Plain(r);
    r.sky = 0;
    core::Item gem;
    gem.nickName = "五级力量宝石";
    gem.hole1 = 500;
    gem.use = true;
    core::Item idle = gem;
    idle.use = false;
    r.E1hole = {gem, idle};
    r.equipmentlist[0].level = 29;
    r.CalculateBaseAttribute();
    EXPECT_EQ(r.strongPoint, 1000.0f);
    r.equipmentlist[0].level = 30;
    r.CalculateBaseAttribute();
    EXPECT_EQ(r.strongPoint, 1500.0f);
    // Only four holes are read, even from a longer damaged list.
    r.E1hole = {idle, idle, idle, idle, gem};
    r.CalculateBaseAttribute();
    EXPECT_EQ(r.strongPoint, 1000.0f);
}

TEST_F(Attributes, DamagedSectTableLeavesTheRoleUnchanged) {
    struct Row {
        const char* name;
        std::string table;
        core::Art art;
        const char* reported;
    };
    const std::string header = "h,h,h,h,h,h,h,h,h,h,h,h,h,h,h,h,h#";
    const std::string good = "0,x,x,x,0,0,0,0,0,0,20,11,55,15,3.5,0.085,0.05#";
    const Row rows[] = {
        {"too few rows for no sect", header + good + good, core::Art::NONE,
         "row 6 (sect -100) is missing"},
        {"short row", header + "0,x,x,x,0,0,0,0,0,0,20,11,55#", core::Art::ShaoLin,
         "row 1: 13 columns, column 13 is missing"},
        {"not a number", header + "0,x,x,x,0,0,0,0,0,0,20,11,五十五,15,3.5,0.085,0.05#",
         core::Art::ShaoLin, "row 1 column 12: \"五十五\" is not a number"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        core::Player& r = *role;
        r = core::Player();
        Plain(r);
        r.art = row.art;
        r.attack2 = 123;
        r.ce = 456;
        data::progression::SetSectTableSource(
            [&row] { return std::optional<std::string>(row.table); });
        engine::LogCapture log;
        r.CalculateBaseAttribute();
        EXPECT_EQ(r.attack2, 123.0f);
        EXPECT_EQ(r.ce, 456.0f);
        ASSERT_EQ(log.Entries().size(), 1u);
        EXPECT_NE(log.Entries()[0].message.find("Config/PlayerArt"), std::string::npos)
            << log.Entries()[0].message;
        EXPECT_NE(log.Entries()[0].message.find(row.reported), std::string::npos)
            << log.Entries()[0].message;
    }
    data::progression::SetSectTableSource([] { return std::optional<std::string>(); });
    engine::LogCapture log;
    role->CalculateBaseAttribute();
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_NE(log.Entries()[0].message.find("table not found"), std::string::npos);
}

TEST_F(Attributes, LearnHeart) {
    struct Row {
        const char* name;
        float level;
        bool learned;
        bool check;
        bool result;
        bool learnedAfter;
        const char* tip;  // "" for none
    };
    const Row rows[] = {
        {"level too low", 29, false, false, false, false, "需要30级才能学习"},
        {"level too low, check only", 29, false, true, false, false, "需要30级才能学习"},
        {"learns", 30, false, false, true, true, ""},
        {"check answers without learning", 30, false, true, true, false, ""},
        {"already learned", 50, true, false, false, true, "你已经学会了此心法无需再学习"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        shown.clear();
        core::Heart heart(4);
        heart.learnLevel = 30;
        heart.use = row.learned;
        role->level = row.level;
        EXPECT_EQ(role->LearnHeart(heart, row.check), row.result);
        EXPECT_EQ(heart.use, row.learnedAfter);
        if (*row.tip) {
            EXPECT_EQ(Shown("tip:"), std::vector<std::string>{row.tip});
        } else {
            EXPECT_TRUE(shown.empty());
        }
    }
}

// The computation ends with the rank-pattern bonus on the double set, after the combat
// power was taken, and with the two refreshes.
TEST_F(Attributes, RankBonusComesAfterTheCombatPower) {
    core::Player& r = *role;
    Plain(r);
    r.CalculateBaseAttribute();
    const double plainCe = r.ce2;
    const double plainAttack = r.attack4;
    r.equipmentlist[0].nickName = "仙5阶·戒指";
    r.CalculateBaseAttribute();
    EXPECT_EQ(r.ce2, plainCe);
    EXPECT_EQ(r.attack4, plainAttack * (static_cast<float>(0 + 4 * 0.03) + 1.0f));
    class RefreshCounter : public RecordingScreen {
    public:
        using RecordingScreen::RecordingScreen;
        void UpdateTopUI(bool down, bool calculation) override {
            EXPECT_FALSE(down);
            EXPECT_FALSE(calculation);
            ++refreshes;
        }
        void UpdatePlayerInformation(bool details) override {
            EXPECT_FALSE(details);
            ++sheets;
        }
        int refreshes = 0;
        int sheets = 0;
    };
    auto counter = Over(std::make_shared<RefreshCounter>(*this));
    const int& refreshes = counter->refreshes;
    const int& sheets = counter->sheets;
    r.CalculateBaseAttribute();
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(sheets, 1);
}

}  // namespace
}  // namespace progressiontest
