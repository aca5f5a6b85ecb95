// The strength operations that turn a stage monster into an elite or a lord.
#include <gtest/gtest.h>

#include <string>

#include "core/records/monster.hpp"

namespace {

// The starting monster for the expected values below. Its stats all differ, so an operation that
// changed the wrong one would show.
core::Monster MakeMonster() {
    core::Monster m;
    m.nickName = "狼";
    m.attack2 = 100;
    m.defence2 = 40;
    m.maxHp2 = 1000;
    // Far below maxHp2, so that the refill by the health operation is visible.
    m.hp = 10;
    m.gold = 50;
    m.exp = 20;
    return m;
}

enum class Op { Attack, Defence, Hp, Gold, Exp };

struct TierRow {
    int ms;
    float m;  // the tier's multiplier, as written
    // From tier 2 up the opening also holds the 强 sign; the operation's mark follows it.
    const char* opening;
    const char* closing;
};

// Tier values outside 0-4 (here 5 and -1) act as Lord.
const TierRow kTiers[] = {
    {0, 1.2f, "[", "]"},       {1, 1.5f, "【", "】"},  {2, 1.95f, "[强", "]"},
    {3, 2.33f, "【强", "】"},  {4, 3.21f, "[强", "]"}, {5, 2.33f, "【强", "】"},
    {-1, 2.33f, "【强", "】"},
};

struct OpRow {
    Op op;
    const char* mark;
    bool addexp;
};

// Exp appears once because StrengthenExp takes no addexp flag. Seven tiers by nine rows give 63
// cases.
const OpRow kOps[] = {
    {Op::Attack, "攻", false}, {Op::Attack, "攻", true}, {Op::Defence, "防", false},
    {Op::Defence, "防", true}, {Op::Hp, "体", false},    {Op::Hp, "体", true},
    {Op::Gold, "金", false},   {Op::Gold, "金", true},   {Op::Exp, "经", false},
};

TEST(MonsterStrength, EveryOperationOnEveryTier) {
    for (const auto& tier : kTiers) {
        for (const auto& op : kOps) {
            SCOPED_TRACE("tier " + std::to_string(tier.ms) + " mark " + op.mark +
                         (op.addexp ? " with exp" : ""));
            core::Monster m = MakeMonster();
            auto ms = static_cast<core::MonsterStrength>(tier.ms);
            // The stat factor is m x 5 in 32-bit float, taken before it meets the stat.
            const float factor = tier.m * 5.0f;
            // Expected values start at the untouched stats and the switch changes only what the
            // operation should. The checks at the end therefore also prove that the other stats
            // stay as they were.
            float attack = 100, defence = 40, maxHp = 1000, hp = 10, gold = 50, exp = 20;
            switch (op.op) {
                case Op::Attack:
                    m.StrengthenAttack(ms, op.addexp);
                    attack = 100.0f * factor;
                    // The extra experience uses the plain multiplier without the x 5. At tier 0
                    // attack goes from 100 to 600, while exp goes only from 20 to 24.
                    if (op.addexp) exp = 20.0f * tier.m;
                    break;
                case Op::Defence:
                    m.StrengthenDefence(ms, op.addexp);
                    defence = 40.0f * factor;
                    if (op.addexp) exp = 20.0f * tier.m;
                    break;
                case Op::Hp:
                    m.StrengthenHp(ms, op.addexp);
                    maxHp = 1000.0f * factor;
                    hp = maxHp;  // the monster is left at full health
                    if (op.addexp) exp = 20.0f * tier.m;
                    break;
                case Op::Gold:
                    m.StrengthenGold(ms, op.addexp);
                    gold = 50.0f * tier.m;
                    if (op.addexp) exp = 20.0f * tier.m;
                    break;
                case Op::Exp:
                    m.StrengthenExp(ms);
                    // StrengthenExp raises gold too, by the plain multiplier, while exp takes the
                    // full factor: at tier 0 exp becomes 120 and gold about 60.
                    gold = 50.0f * tier.m;
                    exp = 20.0f * factor;
                    break;
            }
            // For tier 3 and the health mark the name becomes 狼【强体】.
            EXPECT_EQ(m.nickName, std::string("狼") + tier.opening + op.mark + tier.closing);
            // Exact comparison of floats works because the expected values repeat the same 32-bit
            // steps in the same order.
            EXPECT_EQ(m.attack2, attack);
            EXPECT_EQ(m.defence2, defence);
            EXPECT_EQ(m.maxHp2, maxHp);
            EXPECT_EQ(m.hp, hp);
            EXPECT_EQ(m.Gold(), gold);
            EXPECT_EQ(m.Exp(), exp);
        }
    }
}

TEST(MonsterStrength, FloatFactorIsTakenBeforeTheStat) {
    // 1.95f x 5 rounds to a float first; multiplying the stat by 1.95f and then by 5
    // would give a different attack for this stat.
    core::Monster m = MakeMonster();
    // 2^24 - 1 fills all 24 significant bits of a float, so the two orders of multiplying round to
    // different results.
    m.attack2 = 16777215.0f;
    m.StrengthenAttack(core::MonsterStrength::SmallHead, false);
    const float factor = 1.95f * 5.0f;
    EXPECT_EQ(m.attack2, 16777215.0f * factor);
    EXPECT_NE(m.attack2, (16777215.0f * 1.95f) * 5.0f);
}

TEST(MonsterStrength, TwoCallsCarryTwoDecorationsInCallOrder) {
    core::Monster m = MakeMonster();
    m.StrengthenAttack(core::MonsterStrength::Normal, false);
    m.StrengthenHp(core::MonsterStrength::Lord, true);
    EXPECT_EQ(m.nickName, "狼[攻]【强体】");
    // The second call must leave attack alone, so only the Normal factor shows here.
    EXPECT_EQ(m.attack2, 100.0f * (1.2f * 5.0f));
    EXPECT_EQ(m.hp, m.maxHp2);
    // Multiplied once: the first call passed false for addexp.
    EXPECT_EQ(m.Exp(), 20.0f * 2.33f);
}

TEST(MonsterStrength, GetNameReturnsTheMultiplier) {
    core::Monster m;
    EXPECT_EQ(m.GetName(core::MonsterStrength::EVIL, "x"), 3.21f);
    // Besides returning the multiplier, GetName appends the decoration to the nickname, here the
    // default 空.
    EXPECT_EQ(m.nickName, "空[强x]");
}

}  // namespace
