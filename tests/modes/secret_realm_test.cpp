// The secret-realm tower's rules: the monster by level (level 1 as the tower fields it)
// and its two caches, the tower's number text, the cleared-level record both ways, the
// level window, the two blows with scripted draws, the level rewards and the sweep's
// amount; and the upgrade panels' prices with the strictness of each purchase boundary.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/services/random.hpp"
#include "modes/secret_realm_rules.hpp"
#include "modes/upgrade_rules.hpp"

namespace {

using namespace modes;

// --- Monsters ------------------------------------------------------------------------------

TEST(SecretRealmMonsters, ValuesByLevel) {
    // No start values are set up here, so levels 1 and 2 give fixed powers and each later level
    // multiplies the one below by the factor. The EXPECT_EQ checks are exact, so the
    // multiplications must stay in double and in this order.
    TowerMonsters m;
    EXPECT_EQ(m.CalculateFightPower(1), 1);
    EXPECT_EQ(m.CalculateFightPower(2), 20);
    // The factor is the 32-bit 1.61 widened, not the decimal 1.61.
    EXPECT_EQ(m.CalculateFightPower(3), 20 * 1.6100000143051147);
    EXPECT_EQ(m.CalculateFightPower(4), 20 * 1.6100000143051147 * 1.6100000143051147);
    // Attack, defence and hp are all the power times a fixed base. With power 20, attack is 20 x
    // 4.625e15 = 9.25e16 and hp is 20 x 3.7e26 = 7.4e27.
    const core::MonsterAttribute two = m.GetMonsterAttribute(2);
    EXPECT_DOUBLE_EQ(two.attack, 9.25e16);
    EXPECT_DOUBLE_EQ(two.defence, 9.25e13);
    EXPECT_DOUBLE_EQ(two.hp, 7.4e27);
    EXPECT_EQ(two.maxhp, two.hp);
    // Level 1 by the formula would be weak; the tower fields it far stronger.
    EXPECT_DOUBLE_EQ(TowerMonsters().GetMonsterAttribute(1).attack, 4.625e15);
    // This call replaces the formula's level 1 with the strong one. Attack and defence change,
    // while the hp of 3.7e26 is just what the formula gives for power 1.
    m.InitializeMonsterAttributes();
    const core::MonsterAttribute one = m.GetMonsterAttribute(1);
    EXPECT_DOUBLE_EQ(one.attack, 3.7e28);
    EXPECT_DOUBLE_EQ(one.defence, 3.7e25);
    EXPECT_DOUBLE_EQ(one.hp, 3.7e26);
    // Checks that level 1 hits harder than the 49 levels after it. Level 50 reaches only about
    // 7.8e26 in attack (9.25e16 x 1.61^48), still below 3.7e28.
    for (int32_t level = 2; level <= 50; ++level)
        EXPECT_LT(m.GetMonsterAttribute(level).attack, one.attack) << "level " << level;
}

// Covers two stores with different rules: the powers keep every level computed, while the
// attributes are held to 100 entries.
TEST(SecretRealmMonsters, PowerIsMemoisedAndTheCacheKeepsItsBounds) {
    TowerMonsters m;
    const double deep = m.CalculateFightPower(600);
    // Asking for level 600 fills in the levels below it too. Levels 1 and 2 are answered without
    // being stored, which leaves 600 - 2 = 598.
    EXPECT_EQ(m.powers().size(), 598u) << "levels 3 to 600, each once";
    EXPECT_EQ(m.CalculateFightPower(600), deep);
    EXPECT_EQ(m.powers().size(), 598u);

    // Puts level 1 in the cache with its own values, so the 99 levels asked for next bring it to
    // exactly 100 and nothing has been pushed out yet.
    m.InitializeMonsterAttributes();
    for (int32_t level = 2; level <= 100; ++level) m.GetMonsterAttribute(level);
    ASSERT_EQ(m.cache().size(), 100u);
    // The 101st distinct level pushes out the smallest other than 1 and 100.
    m.GetMonsterAttribute(101);
    EXPECT_EQ(m.cache().size(), 100u);
    EXPECT_EQ(m.cache().count(2), 0u);
    EXPECT_EQ(m.cache().count(1), 1u);
    // If level 1 could be pushed out, the next request would rebuild it by the formula at 4.625e15
    // and the first monster would turn weak.
    EXPECT_DOUBLE_EQ(m.cache().at(1).attack, 3.7e28) << "level 1 keeps its own values";
    // Each new level pushes out one old one. By the end, 2 to 99 and 101 to 202 are gone, leaving
    // 1, 100 and the 98 levels from 203 to 300, so 100 directly follows 1 in the ordered cache.
    for (int32_t level = 102; level <= 300; ++level) m.GetMonsterAttribute(level);
    EXPECT_EQ(m.cache().size(), 100u);
    EXPECT_EQ(m.cache().count(1), 1u);
    EXPECT_EQ(m.cache().count(100), 1u);
    EXPECT_EQ(m.cache().begin()->first, 1);
    EXPECT_EQ(std::next(m.cache().begin())->first, 100);
}

TEST(SecretRealmNumbers, ConvertNum) {
    struct Case {
        double x;
        const char* text;
    };
    // The bracket holds the power of ten of the whole number, not of the part before the unit:
    // 1.5e29 is 15.0 of a 10^28 unit, yet shows 10^29. Negative numbers show as 0, and some units
    // take two decimals, others one.
    const Case cases[] = {
        {-5, "0"},
        {0, "0"},
        {9999, "9999"},
        {10000, "10000 (10^4)"},  // no row takes exactly 10000
        {123456, "12.35万 (10^5)"},
        {1.5e29, "15.0穰 (10^29)"},
        {2.5e16, "2.50京 (10^16)"},
        {3e20, "3.0垓 (10^20)"},
        {1e73, "10.0大数 (10^73)"},
    };
    for (const Case& c : cases) EXPECT_EQ(SecretRealmConvertNum(c.x), c.text) << c.x;
}

// --- The cleared-level record ----------------------------------------------------------------

TEST(SecretRealmRecord, LoadsTheHighestAndTheStartsAboveIt) {
    // The maximum of 5 stands for levels 1 to 5, and the text adds level 8 beyond it, leaving a
    // gap at 6 and 7 that the checks below rely on.
    core::Log3 record;
    record.maxClearedXianJieLevel = 5;
    record.clearedXianJieLevels = "8";
    ClearedLevels c;
    c.LoadClearedLevels(record);
    EXPECT_EQ(c.maxClearedLevel, 8);
    EXPECT_EQ(c.clearedLevels, (std::vector<int32_t>{1, 2, 3, 4, 5, 8}));
    // Levels 6 and 7 lie under the highest, so they count as cleared, but the list
    // (which the status reads) does not hold them.
    EXPECT_TRUE(c.IsLevelCleared(6));
    EXPECT_EQ(GetLevelStatus(c, 6), "正在挑战中");
    EXPECT_EQ(GetLevelStatus(c, 8), "已击杀");
    EXPECT_FALSE(c.IsLevelCleared(9));
    // The newest level is one above the highest cleared (8 + 1), not the first gap, which would be
    // 6.
    EXPECT_EQ(c.Newest(), 9);

    // Parts that are not integers or not above the maximum are skipped.
    ClearedLevels d;
    // The part 7a must be refused whole: read as 7 it would be above 5 and join the list. The
    // second 12 adds nothing, so the list stays free of duplicates.
    record.clearedXianJieLevels = "x,3,,12,7a,12,20";
    d.LoadClearedLevels(record);
    EXPECT_EQ(d.clearedLevels, (std::vector<int32_t>{1, 2, 3, 4, 5, 12, 20}));
    EXPECT_EQ(d.maxClearedLevel, 20);
}

TEST(SecretRealmRecord, SavesTheRunStartsAndGrowsItsBits) {
    ClearedLevels c;
    // This makes three runs: 1 to 3, 7 to 8, and 12. The text names the starts of the later two; 8
    // is left out because it continues from 7, and the run from 1 is never written.
    for (int32_t level : {1, 2, 3, 7, 8, 12}) c.MarkLevelAsCleared(level);
    core::Log3 record;
    c.SaveClearedLevels(record);
    EXPECT_EQ(record.maxClearedXianJieLevel, 12);
    EXPECT_EQ(record.clearedXianJieLevels, "7,12");
    // Cleared in order, as in play: the text stays empty.
    ClearedLevels inOrder;
    for (int32_t level = 1; level <= 30; ++level) inOrder.MarkLevelAsCleared(level);
    inOrder.SaveClearedLevels(record);
    EXPECT_EQ(record.clearedXianJieLevels, "");
    EXPECT_EQ(record.maxClearedXianJieLevel, 30);
    // Past the 1001 bits the set doubles (or reaches the level).
    c.MarkLevelAsCleared(1500);
    // A level needs its own index, so 1500 needs at least 1501 bits and doubling 1001 to 2002 is
    // enough. For 5000, doubling gives only 4004, so the set grows to 5000 + 1 instead.
    EXPECT_EQ(c.clearedLevelFlags.size(), 2002u);
    c.MarkLevelAsCleared(5000);
    EXPECT_EQ(c.clearedLevelFlags.size(), 5001u);
    EXPECT_TRUE(c.IsLevelCleared(5000));
}

TEST(SecretRealmList, TheNewestTenLevels) {
    // The argument is the newest level, and it comes last in ascending order. The window starts at
    // newest - 9 but not below 1, so 26 gives 17 to 26 and 1 gives a single entry.
    EXPECT_EQ(LevelWindow(1), (std::vector<int32_t>{1}));
    EXPECT_EQ(LevelWindow(10).size(), 10u);
    const std::vector<int32_t> w = LevelWindow(26);
    ASSERT_EQ(w.size(), 10u);
    EXPECT_EQ(w.front(), 17);
    EXPECT_EQ(w.back(), 26);
}

// --- The two blows ---------------------------------------------------------------------------

core::Player Fighter(std::vector<std::string> skills) {
    core::Player p;
    p.nickName = "青云子";
    p.attack4 = 1000;
    p.defence4 = 100;
    p.maxHp4 = p.hp4 = 1e6;
    // Emptied first so that the skill at each place is exactly the one the test passes, whatever a
    // new player starts with. With no names given, the role has only the plain blow.
    p.skill.clear();
    for (std::string& s : skills) {
        core::Skill k;
        k.nickName = std::move(s);
        p.skill.push_back(std::move(k));
    }
    return p;
}

TEST(SecretRealmFight, TheRoleBlowRotatesItsSkillsAndAppliesTheirEffects) {
    core::Player p = Fighter({"天罚", "真·天罚", "越战越勇", "", "剑气"});
    core::MonsterAttribute m("仙界怪物3", 3, 500, 200, 10000, false);
    // All draws are 1, so each damage below is the bare formula. The base is attack 1000 less
    // defence 200, which is 800.
    engine::ScriptedRandom r;
    r.Floats({1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f});
    // Turn 1: 天罚 adds 1.2 % of the present hp.
    TowerBlow b = AttackEnemy(p, m, 1, r);
    EXPECT_DOUBLE_EQ(b.damage, 800 + 10000 * 0.012);
    EXPECT_EQ(b.line, "[1]你使出<color=red>天罚</color>对怪物造成<color=yellow>920</color>点伤害");
    // Turn 2: 真·天罚 adds 1 % of the maximum.
    const double before = m.hp;
    b = AttackEnemy(p, m, 2, r);
    // The share is taken from the maximum of 10000, giving 100; the 9080 hp left after turn 1
    // would give only 90.8. This blow leaves 8180, which turn 3 depends on.
    EXPECT_DOUBLE_EQ(b.damage, 800 + 100);
    EXPECT_DOUBLE_EQ(m.hp, before - 900);
    // Turn 3: 越战越勇 with q = 8180 / 10000 above 0.6: the factor is 2.05.
    b = AttackEnemy(p, m, 3, r);
    EXPECT_DOUBLE_EQ(b.damage, 800 * (1 + static_cast<double>(1.05f)));
    // Turn 4: an empty entry is the plain blow.
    b = AttackEnemy(p, m, 4, r);
    EXPECT_DOUBLE_EQ(b.damage, 800);
    EXPECT_NE(b.line.find("普通攻击"), std::string::npos);
    // Turn 5: an unknown name has no effect; turn 6 comes round to the first skill again.
    EXPECT_DOUBLE_EQ(AttackEnemy(p, m, 5, r).damage, 800);
    EXPECT_NE(AttackEnemy(p, m, 6, r).line.find("天罚"), std::string::npos);
    EXPECT_EQ(r.Remaining(), 0u) << "one draw a blow";
}

TEST(SecretRealmFight, LowHitPointsRaiseTheBraveFactorAndWeakAttacksStillHit) {
    core::Player p = Fighter({"越战越勇"});
    core::MonsterAttribute m("仙界怪物3", 3, 500, 200, 1000, false);
    m.hp = 100;  // q = 0.1
    engine::ScriptedRandom r;
    r.Floats({0.9f, 1.1f});
    // Worked in float and widened only afterwards, because a sum done in double would miss the
    // exact comparison. The value is 0.51 x 6.1 + 1.05, about 4.161, so the blow is 800 x 0.9 x
    // 5.161, about 3716.
    const float extra = (0.61f - 0.1f) * 0.61f * 10.0f + 1.05f;
    EXPECT_DOUBLE_EQ(AttackEnemy(p, m, 1, r).damage,
                     800 * static_cast<double>(0.9f) * (1 + static_cast<double>(extra)));
    // An attack not above the defence does 1 (times the draw).
    core::Player plain = Fighter({});
    // Attack 100 against defence 200 would be negative, so the base is raised to 1 before the draw
    // of 1.1 is applied.
    plain.attack4 = 100;
    EXPECT_DOUBLE_EQ(AttackEnemy(plain, m, 1, r).damage, static_cast<double>(1.1f));
}

TEST(SecretRealmFight, TigerYearGradesDodgeTheFirstTurns) {
    struct Case {
        const char* name;
        int hn1, hn2, hn3;
        int dodgedTurns;  // turns 1 .. dodgedTurns are dodged
    };
    const Case cases[] = {
        {"no grade", 0, 0, 0, 0},
        {"rare: turns start at 1, so nothing", 1, 0, 0, 0},
        {"legendary", 0, 1, 0, 2},
        {"epic", 0, 0, 1, 4},
        {"epic over the others", 1, 1, 1, 4},
    };
    // Each grade gets a fresh role, whose 1e6 hp is far more than six blows can take, so no case
    // is cut short by a defeat.
    for (const Case& c : cases) {
        core::Player p = Fighter({});
        p.mo.HN1 = c.hn1;
        p.mo.HN2 = c.hn2;
        p.mo.HN3 = c.hn3;
        p.reduceHit = 0.5f;
        const core::MonsterAttribute m("仙界怪物3", 3, 1100, 0, 1000, false);
        for (int turn = 1; turn <= 6; ++turn) {
            engine::ScriptedRandom r;
            r.Float(1.0f);  // drawn for every monster blow, dodged or not
            const double hp = p.hp4;
            const TowerBlow b = AttackPlayer(p, m, turn, r);
            const bool dodged = turn <= c.dodgedTurns;
            // An undodged blow is 1100 - 100 = 1000, halved by reduceHit and then raised by 1.5 to
            // 750. A dodged one still costs 1 hp, not 0.
            EXPECT_EQ(b.damage, dodged ? 1.0 : 1000 * 0.5 * 1.5) << c.name << " turn " << turn;
            EXPECT_EQ(p.hp4, hp - b.damage) << c.name;
            EXPECT_EQ(b.line.find("虎年BUFF100%闪避") != std::string::npos, dodged) << c.name;
            EXPECT_EQ(r.Remaining(), 0u);
        }
    }
}

// --- Rewards ---------------------------------------------------------------------------------

TEST(SecretRealmRewards, PieceNamesAndDrops) {
    struct Case {
        int32_t level;
        const char* drop;
    };
    // Odd levels drop a piece and even levels drop fragments. Eight parts at every second level
    // make 16 levels a tier: level 187 is in tier 186 / 16 + 1 = 12, and remainder 10 halved gives
    // part 5 counting from 0.
    const Case cases[] = {
        {1, "仙1阶长剑"},
        {3, "仙1阶战盔"},
        {15, "仙1阶护符"},
        {17, "仙2阶长剑"},
        {177, "仙12阶长剑"},
        {187, "仙12阶项链"},
        {193, "仙13阶长剑"},
        {2, "圣装碎片x4万圣器碎片x4万"},
        {100, "圣装碎片x200万圣器碎片x200万"},
    };
    for (const Case& c : cases) EXPECT_EQ(GetLevelDrop(c.level), c.drop) << c.level;
    // The amount is 20000 times the level, so level 2 gives 40000, which the drop text shows as
    // 4万.
    EXPECT_EQ(LevelShards(2), 40000);
    EXPECT_EQ(LevelShards(100), 2000000);
    const std::optional<PieceName> read = ReadPieceName("仙12阶项链");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->tier, 12);
    EXPECT_EQ(read->part, "项链");
    // Each name breaks one thing the reader needs: no number, a number that is not digits, neither
    // mark, and the closing mark missing.
    for (const char* bad : {"仙阶长剑", "仙x阶长剑", "青锋剑", "仙12长剑"})
        EXPECT_FALSE(ReadPieceName(bad)) << bad;
}

TEST(SecretRealmRewards, TierMultipliersAndPiecePoints) {
    EXPECT_EQ(GetLevelMultiplier(1), 1);
    // Each of these tiers is 1.5 times the one before: 12000, 18000, 27000.
    EXPECT_EQ(GetLevelMultiplier(11), 12000);
    EXPECT_EQ(GetLevelMultiplier(12), 18000);
    EXPECT_EQ(GetLevelMultiplier(13), 27000);
    struct Case {
        int32_t tier;
        const char* part;
        float strong, health, stamina, attack, defence, hp;
    };
    // The points are a base for the part times the tier's multiplier. The tier 12 necklace has
    // base attack 6.5e16, and 6.5e16 x 18000 = 1.17e21.
    const Case cases[] = {
        {1, "长剑", 1.8e16f, 1.1e16f, 1e16f, 1.8e17f, 0, 0},
        {1, "战盔", 1e16f, 1.8e16f, 1.8e16f, 0, 1.8e17f, 1.8e18f},
        {12, "项链", 2.34e20f, 2.34e20f, 2.34e20f, 1.17e21f, 1.17e21f, 1.17e22f},
    };
    for (const Case& c : cases) {
        core::Equipment e;
        ASSERT_TRUE(SetEquipmentAttributes(&e, c.tier, c.part));
        EXPECT_FLOAT_EQ(e.strongPoint, c.strong) << c.part;
        EXPECT_FLOAT_EQ(e.healthPoint, c.health) << c.part;
        EXPECT_FLOAT_EQ(e.staminaPoint, c.stamina) << c.part;
        EXPECT_FLOAT_EQ(e.baseAttack, c.attack) << c.part;
        EXPECT_FLOAT_EQ(e.baseDefence, c.defence) << c.part;
        EXPECT_FLOAT_EQ(e.baseHp, c.hp) << c.part;
    }
    EXPECT_FALSE(SetEquipmentAttributes(nullptr, 1, "长剑"));
    EXPECT_EQ(SlotKindOf("战靴"), 7);
    EXPECT_EQ(SlotKindOf("长剑"), 2);
    // An unknown part gives 0 rather than an error, so callers must not take 0 for a match.
    EXPECT_EQ(SlotKindOf("别的"), 0);
}

TEST(SecretRealmRewards, SweepAmounts) {
    struct Case {
        int32_t level;
        int64_t amount;
    };
    // The even levels among the last ten are summed and multiplied by 20000: 100 x 20000 = 2000000
    // for level 25. Level 2010 would give 200600000 and is held at 200000000.
    const Case cases[] = {
        {0, 0},  // nothing cleared: level 1, no even level
        {1, 0},
        {2, 40000},         // levels 1 to 2
        {25, 2000000},      // levels 16 to 25: 16 + 18 + 20 + 22 + 24 = 100
        {2010, 200000000},  // even sum 10030 is past the cap
    };
    for (const Case& c : cases) EXPECT_EQ(SweepShards(c.level), c.amount) << c.level;
}

// --- Upgrade panels ----------------------------------------------------------------------------

TEST(UpgradePrices, SlotPricesAndTheStrictBoundary) {
    // The second argument is the number of slots already open, so 0 prices the first one. The
    // texts below add 1 to it: index 2 is offered as the third.
    EXPECT_EQ(SlotPrice(kFireInfinite, 0), 1000);
    EXPECT_EQ(SlotPrice(kFireInfinite, 49), 1000 + 250 * 49);
    EXPECT_EQ(SlotPrice(kHolyAttire, 0), 500);
    EXPECT_EQ(SlotPrice(kHolyAttire, 209), 500 + 130 * 209);
    EXPECT_EQ(SlotPrice(kSacraments, 10), 1000);
    // Holding exactly the price is not enough for a slot.
    EXPECT_FALSE(CanBuySlot(1000, 1000));
    EXPECT_TRUE(CanBuySlot(1001, 1000));
    EXPECT_FALSE(CanBuySlot(0, 0));
    EXPECT_EQ(OfferText(kFireInfinite, 0),
              "是否消耗1000个 <color=red>燚焱炎火</color> "
              "收服第1个武魂，每个武魂可为角色带来5%最终攻防血加成");
    EXPECT_EQ(OfferText(kSacraments, 2),
              "是否消耗600个 <color=red>圣器碎片</color> "
              "开启第3个圣器，每个圣器可为角色带来2%攻击加成");
    EXPECT_EQ(SuccessText(kFireInfinite, 0), "恭喜你收服了第1个武魂");
    EXPECT_EQ(SuccessText(kHolyAttire, 4), "恭喜你开启了第5个圣装");
    // Five pieces and level 10: 2 x 5 + 2 x 10.
    EXPECT_EQ(BonusText(kHolyAttire, 1.3f * 100 - 100), "当前圣装总加成：防御+30%，生命+30%");
    EXPECT_EQ(BonusText(kFireInfinite, 5), "当前武魂总加成：防御+5%，生命+5%，攻击+5%");
    EXPECT_EQ(BonusText(kSacraments, 0), "当前圣器总加成：攻击+0%");
}

TEST(UpgradePrices, EnhancementCosts) {
    struct Case {
        int32_t level;
        int32_t cost;
    };
    // The cost is flat up to 100 and again up to 400, with both ends included. Above that the rows
    // fit 100000 plus 500/9 for each level past 400, cut to a whole number: 36 levels add 2000,
    // and one level adds 55.
    const Case cases[] = {{0, 20000},    {100, 20000},  {101, 100000}, {400, 100000},
                          {401, 100055}, {436, 102000}, {1000, 133333}};
    for (const Case& c : cases) EXPECT_EQ(EnhanceCost(c.level), c.cost) << c.level;
}

TEST(UpgradePrices, InfusionLevelsPricesAndPieces) {
    struct Case {
        int32_t k;
        int32_t level;
        int32_t price;
    };
    // The required level rises by 50 a step from 299, so step 25 asks for 299 + 1250 = 1549.
    const Case cases[] = {{0, 299, 500}, {1, 349, 595}, {10, 799, 2848}, {25, 1549, 38747}};
    for (const Case& c : cases) {
        EXPECT_EQ(InfusionLevel(c.k), c.level) << c.k;
        EXPECT_EQ(InfusionPrice(c.k), c.price) << c.k;
    }
    core::Equipment immortal;
    immortal.nickName = "仙12阶项链";
    immortal.level = 1;
    // A name that reads as a tiered piece decides the level and the piece's own level of 1 is
    // ignored. Other names, the empty one included, use their level cut down to a whole number.
    EXPECT_EQ(InfusionPieceLevel(immortal), 1888);
    core::Equipment plain;
    plain.nickName = "青锋剑";
    plain.level = 299.9f;
    EXPECT_EQ(InfusionPieceLevel(plain), 299);
    plain.nickName = "";
    EXPECT_EQ(InfusionPieceLevel(plain), 299);
    std::vector<core::Equipment> worn(13, immortal);
    EXPECT_EQ(PiecesReaching(worn, InfusionLevel(25)), 8) << "slots 0 to 7 only";
    worn[3] = plain;
    // The plain piece in slot 3 counts as 299 and misses 300 by one, so cutting 299.9 down matters
    // here: rounded up, it would pass.
    EXPECT_EQ(PiecesReaching(worn, 300), 7);
}

}  // namespace
