// Golden sheets of a bare 星宿 role at the first level cap as cultivation makes it
// stronger: one manual level (九阳真经, base attack), one meridian node (the meridian
// bonus on every base value) and one realm (the first breakthrough, which wakes the
// sect's 7% on all three totals). Each step goes through the cultivation rules
// themselves; the expected sheet is worked out here by hand from the attribute rules,
// in their 32-bit and 64-bit steps, and compared exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "combat/heart_rules.hpp"
#include "combat/meridians.hpp"
#include "combat/player_cultivation.hpp"
#include "tests/progression/role_fixture.hpp"

namespace progressiontest {
namespace {

struct BareSheet {
    float baseAttack, baseDefence, baseHp, baseHitrate, baseDodge, baseCrit, baseCritRisistance;
    float attack2, defence2, maxHp2, hp;
    double attack4, defence4, maxHp4, hp4;
    float hitRate, dodge, crit, critRisistance;
    float Maxenergy, Excessenergy;
    double ce2;
    float ce;
};

// A role with no gear, gems, guild, pet training, artifacts or side features, whose
// every point is the 100 of the tower floor. Sect row 1 (星宿): 24, 14, 66, 11, 3,
// 0.06, 0.05; the partner's defaults 20, 2, 100 go into the single set x 100.
BareSheet ByHand(const core::Player& r) {
    const float col10 = 24, col11 = 14, col12 = 66, col13 = 11, col14 = 3, col15 = 0.06f,
                col16 = 0.05f;
    const float points = 100;
    const float h1 = r.heart1.currentLevel, h2 = r.heart2.currentLevel, h3 = r.heart3.currentLevel;
    const float h4 = r.heart4.currentLevel, h5 = r.heart5.currentLevel, h6 = r.heart6.currentLevel;
    const float h7 = r.heart7.currentLevel, h8 = r.heart8.currentLevel;
    BareSheet s{};
    const float op = r.originpoint;
    s.baseAttack = points * (op + r.strongOrigin * 0.1f + 1) * (h4 * 0.01f + 1) * col10;
    s.baseHp = points * (op + r.heathOrigin * 0.1f + 1) * (h6 * 0.01f + 1) * col12;
    s.baseDefence = points * (op + r.enduranceOrigin * 0.1f + 1) * (h5 * 0.01f + 1) * col11;
    const float b = op + r.bodyOrigin * 0.1f + 1;
    s.baseHitrate = b * col13 * points;
    s.baseDodge = b * col14 * points;
    s.baseCrit = b * col15 * points;
    s.baseCritRisistance = b * col16 * points;

    s.dodge = 0 + (0 + s.baseDodge);
    s.hitRate = 0 + (0 + s.baseHitrate);
    s.attack2 = (0 + r.pc.attack * 100 + 0 + s.baseAttack) * (0 + 1) * (1 + 0 + 0.1f * 0);
    s.defence2 = (0 + r.pc.defence * 100 + 0 + s.baseDefence) * (0 + 1) * (1 + 0);
    s.maxHp2 = (1 + 0) * (0 + r.pc.maxHp * 100 + 0 + s.baseHp) * (0 + 1);
    double a4 = (0.0 + 0 + s.baseAttack) * (0 + 1) * 1;
    double d4 = (0.0 + 0 + s.baseDefence) * (0 + 1) * 1;
    double m4 = (0.0 + 0 + s.baseHp) * 1 * (0 + 1);
    s.crit = 0 + (0 + s.baseCrit);
    s.critRisistance = 0 + (0 + s.baseCritRisistance);

    // The realm: from the first breakthrough on, 星宿 adds 7% to all three totals.
    if (static_cast<int>(r.rb) >= 1) {
        s.attack2 *= 1.07f, s.defence2 *= 1.07f, s.maxHp2 *= 1.07f;
        a4 *= 1.07, d4 *= 1.07, m4 *= 1.07;
    }
    // Sacraments (bonus percent 1, multiplier 1) and the level-1 pet.
    const float sac = 1 * 0.01f * 1.0f + 1;
    s.attack2 *= sac;
    a4 *= sac;
    const float job = 0 + 1 * 0.002f + 1;
    s.attack2 *= job;
    a4 *= job;

    const float S = h1 + h2 + h3 + h4 + h5 + h6 + h7 + h8;
    s.Maxenergy = std::min(S * 300.84f + 86400.23f, static_cast<float>(r.eMax));
    s.Excessenergy = S * 0.005960784f + 1;

    s.hp = s.maxHp2;
    s.hp4 = m4;
    a4 *= 1.61, d4 *= 1.61, m4 *= 1.61;
    s.ce2 = m4 * 0.05 + static_cast<double>(points * 2.22f) + static_cast<double>(points * 5.0f) +
            static_cast<double>(points * 2.22f) + static_cast<double>(points * 2.22f) + a4 * 0.27 +
            d4 * 0.27 + static_cast<double>(s.hitRate * 0.25f) +
            static_cast<double>(s.crit * 33.33f) + static_cast<double>(s.dodge * 0.74f);
    s.ce = static_cast<float>(s.ce2);
    s.attack4 = a4;
    s.defence4 = d4;
    s.maxHp4 = m4;
    return s;
}

#define EXPECT_BARE(field) EXPECT_EQ(r.field, want.field) << #field
void ExpectBare(const core::Player& r, const BareSheet& want) {
    EXPECT_BARE(baseAttack);
    EXPECT_BARE(baseDefence);
    EXPECT_BARE(baseHp);
    EXPECT_BARE(baseHitrate);
    EXPECT_BARE(baseDodge);
    EXPECT_BARE(baseCrit);
    EXPECT_BARE(baseCritRisistance);
    EXPECT_BARE(attack2);
    EXPECT_BARE(defence2);
    EXPECT_BARE(maxHp2);
    EXPECT_BARE(hp);
    EXPECT_BARE(attack4);
    EXPECT_BARE(defence4);
    EXPECT_BARE(maxHp4);
    EXPECT_BARE(hp4);
    EXPECT_BARE(hitRate);
    EXPECT_BARE(dodge);
    EXPECT_BARE(crit);
    EXPECT_BARE(critRisistance);
    EXPECT_EQ(r.Maxenergy(), want.Maxenergy);
    EXPECT_EQ(r.Excessenergy(), want.Excessenergy);
    EXPECT_BARE(ce2);
    EXPECT_BARE(ce);
}
#undef EXPECT_BARE

class CultivationGolden : public RoleFixture {
protected:
    void SetUp() override {
        RoleFixture::SetUp();
        // The cultivation rules reach the fixture's bag, dialogs and saves like the role's
        // own rules; only their top-bar refresh does nothing, so every recomputation is
        // the test's own.
        class StillTopBar : public RecordingScreen {
        public:
            using RecordingScreen::RecordingScreen;
            void UpdateTopUI(bool, bool) override {}
        };
        Over(std::make_shared<StillTopBar>(*this));

        // The manuals of a new character, with their ids: the ids choose the cost columns.
        ASSERT_TRUE(Tables().LoadSkill(1));
        core::Player& r = *role;
        r.level = 59;
        r.art = core::Art::XingXiu;
        for (core::Heart* h : {&r.heart1, &r.heart2, &r.heart3, &r.heart4, &r.heart5, &r.heart6,
                               &r.heart7, &r.heart8, &r.heart9}) {
            h->currentLevel = 0;
        }
        auto next = Tables().levelup.find("60");
        ASSERT_NE(next, Tables().levelup.end());
        r.maxExp = next->second.level;
        r.MAXEXP = 1 << 20;
    }
};

TEST_F(CultivationGolden, ManualMeridianAndRealm) {
    core::Player& r = *role;
    r.CalculateBaseAttribute();
    // The bare role, worked by hand: base attack 100 x 24 = 2400, defence 1400, hit
    // points 6600; attack2 = (2000 + 2400) x 1.01 x 1.002.
    EXPECT_EQ(r.baseAttack, 2400.0f);
    EXPECT_EQ(r.defence2, 200.0f + 1400.0f);
    ExpectBare(r, ByHand(r));

    // A manual: 九阳真经 from level 0 to 1 pays row "2" of the book789 columns (674
    // experience, 337 gold); its level adds 1% to base attack and 300.84 to the energy cap.
    {
        SCOPED_TRACE("manual");
        r.heart4.use = true;
        r.gold = 337;
        r.exp = 674;
        ASSERT_EQ(combat::LevelStep(r, r.heart4, Tables().levelup, combat::kRuleLevel),
                  combat::StepResult::Raised);
        EXPECT_EQ(r.gold, 0);
        EXPECT_EQ(r.exp, 0);
        r.CalculateBaseAttribute();
        EXPECT_EQ(r.baseAttack, 100.0f * 1.0f * 1.01f * 24.0f);
        EXPECT_EQ(r.Maxenergy(), 300.84f + 86400.23f);
        ExpectBare(r, ByHand(r));
    }

    // A meridian node: the first node of tier 0 spends two 阴阳玄龙丹 and adds 0.003 to
    // every base-value multiplier.
    {
        SCOPED_TRACE("meridian");
        GiveBag("阴阳玄龙丹", 2);
        int32_t max = 0;
        ASSERT_EQ(combat::Press(r, max), combat::MeridianOutcome::Opened);
        EXPECT_EQ(r.Originpoint(), 0.003f);
        r.CalculateBaseAttribute();
        EXPECT_EQ(r.baseHp, 100.0f * (0.003f + 0 + 1) * (0 * 0.01f + 1) * 66.0f);
        ExpectBare(r, ByHand(r));
    }

    // A realm: the first breakthrough by pill; 星宿's 7% now applies.
    {
        SCOPED_TRACE("realm");
        const BareSheet before = ByHand(r);
        GiveBag("筑基丹", 1);
        ASSERT_TRUE(combat::PlayerCultivation::Transfer(r));
        EXPECT_EQ(r.rb, core::Rebirth::One);
        EXPECT_EQ(r.level, 60);
        r.CalculateBaseAttribute();
        const BareSheet want = ByHand(r);
        EXPECT_EQ(want.baseAttack, before.baseAttack) << "a realm leaves the base values";
        EXPECT_EQ(want.defence2, before.defence2 * 1.07f);
        ExpectBare(r, want);
    }
}

}  // namespace
}  // namespace progressiontest
