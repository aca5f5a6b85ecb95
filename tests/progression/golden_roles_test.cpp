// Golden attribute sheets of three roles: a new character, a mid-game role and a
// late-game role with gems, manuals, a sect and VIP. The expected sheet of each is
// worked out here by hand from the attribute rules, step by step, with the packaged
// table values and the neighbours' answers written in as numbers; the code under test
// is not called for it. Every float is compared exactly, every double too: the hand
// computation takes the same 32-bit and 64-bit steps the rules prescribe.
//
// These roles are the regression net for every later source of strength: a new source
// that leaves these roles alone must leave their sheets exactly as they are.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/runtime.hpp"
#include "engine/services/random.hpp"
#include "items/equipment_upgrade.hpp"
#include "items/knapsack.hpp"
#include "pets/pet_rules.hpp"
#include "tests/progression/role_fixture.hpp"

namespace progressiontest {
namespace {

// Everything the hand computation needs from outside the role: the sect row, the
// partner job factor, the interface manager's multipliers, the bag, the hall of fame.
struct Outside {
    float col10, col11, col12, col13, col14, col15, col16;  // Config/PlayerArt
    float jobFactor;                                        // A_New_Config/JobPanel column 2
    float sacraments = 1, holy = 1, fire = 1, infusion = 0;
    float jade = 0;       // bag count of 古兰玉
    float beast = -1;     // bag count of 神兽精华, -1 without a stack
    bool famous = false;  // the role's id stands in the hall of fame
};

struct Sheet {
    float strongPoint, healthPoint, staminaPoint, bodyPoint, allPoint;
    float baseAttack, baseDefence, baseHp, baseHitrate, baseDodge, baseCrit, baseCritRisistance;
    float eAttack, eDefence, eDodge, eHitrate, eHp, eCrit, eCritRisistance;
    float attack2, defence2, maxHp2, hp;
    double attack4, defence4, maxHp4, hp4;
    float hitRate, crit, critRisistance, dodge, critTime, hpAbsorb, finalHit, reduceHit;
    float speExp, speGold, speHitrate, speDodge, speCrit;
    float healthAdd, suitAttack, suitDefence;
    float Maxenergy, Excessenergy;
    double ce2;
    float ce;
};

// The sheet worked out by hand for a role with no guild, no partner screen, no peerage,
// outside the tower of heaven, in a release build. Straight from the rules, in their
// order; only the lines these three roles need.
Sheet ByHand(const core::Player& r, const Outside& o, float suitAttack, float suitDefence,
             float healthAdd, double rankA, double rankD, double rankH) {
    Sheet s{};
    const float h1 = r.heart1.currentLevel, h2 = r.heart2.currentLevel, h3 = r.heart3.currentLevel;
    const float h4 = r.heart4.currentLevel, h5 = r.heart5.currentLevel, h6 = r.heart6.currentLevel;
    const float h7 = r.heart7.currentLevel, h8 = r.heart8.currentLevel, h9 = r.heart9.currentLevel;
    const int rb = static_cast<int>(r.rb);

    // Gems: the ninth manual's factor.
    float k = 1;
    if (r.heart9.use) k = h9 * (r.level < 350 ? 0.01f : (r.level - 349.0f) * 0.0004f + 0.01f) + 1;

    // Worn pieces, with the lowest blessing of slots 0-7 for the special pieces.
    float critTime = 1.5f, hpAbsorb = 0;
    float gemAttack = 0, gemDefence = 0, gemHp = 0, gemHit = 0, gemCrit = 0, gemDodge = 0;
    int adder = 255;
    for (int i = 0; i < 13; ++i) {
        const core::Equipment& e = r.equipmentlist[i];
        if (e.id.empty() || !e.use) continue;
        // Blessing 2: the terms 30 and 31 hundredths (half of 61 and of 63 stones).
        float organ = e.Organ() == 0 ? 0 : e.Organ() == 2 ? 30 * 0.01f + 31 * 0.01f : -1000;
        if (i < 8) {
            adder = std::min(adder, e.Organ());
        } else if (adder >= 1) {
            organ = adder == 2 ? (1.0f + (1.0f + 0.01f)) / 100.0f : -1000;  // (1 + 1.01) / 100
        }
        const float f = organ + 1;
        s.strongPoint += e.strongPoint * f;
        s.healthPoint += e.healthPoint * f;
        s.staminaPoint += e.staminaPoint * f;
        s.bodyPoint += e.bodyPoint * f;
        s.allPoint += e.allPoint * f;
        s.eAttack += e.attack2 + e.intensifyAttack * (h1 * 0.005f + 1);
        s.eDefence += e.defence2 + e.intensifyDefence * (h2 * 0.01f + 1);
        s.eDodge += e.intensifyDodge + e.dodge;
        s.eHitrate += e.intensifyHitrate + e.hitRate;
        s.eHp += e.maxHp2 + e.intensifyHp * (h3 * 0.005f + 1);
        s.eCrit += e.intensifyCrit + e.crit;
        s.eCritRisistance += e.critRisistance;
        critTime += e.critTime;
        hpAbsorb += e.hpAbsorb;
        if (e.level >= 30 && i < 12) {
            const std::vector<core::Item>* holes[] = {
                &r.E1hole, &r.E2hole, &r.E3hole, &r.E4hole,  &r.E5hole,  &r.E6hole,
                &r.E7hole, &r.E8hole, &r.E9hole, &r.E10hole, &r.E11hole, &r.E12hole};
            for (std::size_t hole = 0; hole < holes[i]->size() && hole < 4; ++hole) {
                const core::Item& g = (*holes[i])[hole];
                if (!g.use) continue;
                const float add = k * g.hole1;
                const std::string& n = g.nickName;
                if (n.find("力量宝石") != std::string::npos) s.strongPoint += add;
                if (n.find("攻击宝石") != std::string::npos) gemAttack += add;
                if (n.find("防御宝石") != std::string::npos) gemDefence += add;
                if (n.find("生命宝石") != std::string::npos) gemHp += add;
                if (n.find("命中宝石") != std::string::npos) gemHit += add;
                if (n.find("暴击宝石") != std::string::npos) gemCrit += add;
                if (n.find("闪避宝石") != std::string::npos) gemDodge += add;
                if (g.quality == 17) {
                    s.strongPoint += 1e15f;
                    s.healthPoint += 1e15f;
                    s.staminaPoint += 1e15f;
                }
            }
        }
    }

    // All points.
    float all = s.allPoint;
    if (rb >= 2) all += 384;
    const float icons =
        static_cast<float>(std::count(r.log.iconlist.begin(), r.log.iconlist.end(), '+') + 1);
    all = all + r.AnswerScore2 * 10 + 0 + (icons * 30 - 30) +
          static_cast<float>(r.log.sidelist.size()) * 10000;
    if (rb >= 6) all += 28888;
    if (o.jade > 1) all += o.jade * 3;
    all += static_cast<float>(r.sky * 100);
    // The VIP-score bonus (coefficient by the whole millions of the score).
    const float score = static_cast<float>(r.vipscore);
    float coefficient = 0.00005f;
    if (score > 2000000.0f) {
        const int t =
            static_cast<int>(score / 1000000.0f) - (static_cast<int>(score) % 1000000 == 0 ? 1 : 0);
        coefficient = t <= 39   ? static_cast<float>((495 - 5 * (t - 2)) / 1e7)
                      : t >= 59 ? static_cast<float>((258 - (t - 59)) / 1e7)
                                : -1;
    }
    all += coefficient * score * static_cast<float>(r.sky);
    const float tiger = r.mo.HN3 >= 1 ? 1.06f : r.mo.HN2 >= 1 ? 1.03f : r.mo.HN1 >= 1 ? 1.01f : 1;
    const double tigerWide = r.mo.HN3 >= 1 ? 1.06 : r.mo.HN2 >= 1 ? 1.03 : r.mo.HN1 >= 1 ? 1.01 : 1;
    all *= tiger;
    s.allPoint = all;
    s.strongPoint += all;
    s.healthPoint += all;
    s.staminaPoint += all;
    s.bodyPoint += all;

    // Spread of the first numbers in the gear names ("仙3阶" and "仙5阶": 5 - 3 = 2).
    if (r.level > 740) {
        const float spread = 1 + 2.0f / 10;
        s.strongPoint *= spread;
        s.healthPoint *= spread;
        s.staminaPoint *= spread;
        s.bodyPoint *= spread;
    }

    // Artifacts.
    auto active = [&](int a) {
        return r.YY.find("-" + std::to_string(a) + "-") != std::string::npos;
    };
    float O = 0, M = 0, N = 0;
    for (int a : {0, 3, 6}) O += active(a) ? 0.2f : 0;
    for (int a : {1, 4, 7}) M += active(a) ? 0.6f : 0;
    for (int a : {2, 5, 8}) N += active(a) ? 0.4f : 0;

    // Base values.
    float op = r.originpoint;
    if (rb >= 7) op *= 1.61f;
    s.baseAttack = s.strongPoint * (op + r.strongOrigin * 0.1f + 1) * (h4 * 0.01f + 1) * o.col10;
    s.baseHp = s.healthPoint * (op + r.heathOrigin * 0.1f + 1) * (h6 * 0.01f + 1) * o.col12;
    s.baseDefence =
        s.staminaPoint * (op + r.enduranceOrigin * 0.1f + 1) * (h5 * 0.01f + 1) * o.col11;
    const float b = op + r.bodyOrigin * 0.1f + 1;
    s.baseHitrate = b * o.col13 * s.bodyPoint;
    s.baseDodge = b * o.col14 * s.bodyPoint;
    s.baseCrit = b * o.col15 * s.bodyPoint;
    s.baseCritRisistance = b * o.col16 * s.bodyPoint;

    // Totals, on top of what the gems gave.
    s.dodge = gemDodge + (s.eDodge + s.baseDodge);
    s.hitRate = gemHit + (s.eHitrate + s.baseHitrate);
    const float artifactAttack = 1 + O + 0.1f * static_cast<float>(r.sY);
    s.attack2 = (gemAttack + r.pc.attack * 100 + s.eAttack + s.baseAttack) * (suitAttack + 1) *
                artifactAttack;
    s.defence2 = (gemDefence + r.pc.defence * 100 + s.eDefence + s.baseDefence) *
                 (suitDefence + 1) * (1 + M);
    s.maxHp2 = (1 + N) * (gemHp + r.pc.maxHp * 100 + s.eHp + s.baseHp) * (healthAdd + 1);
    double a4 = (0.0 + s.eAttack + s.baseAttack) * (suitAttack + 1) * artifactAttack;
    double d4 = (0.0 + s.eDefence + s.baseDefence) * (suitDefence + 1) * (1 + M);
    double m4 = (0.0 + s.eHp + s.baseHp) * (1 + N) * (healthAdd + 1);
    s.crit = gemCrit + (s.eCrit + s.baseCrit);
    s.critRisistance = 0 + (s.eCritRisistance + s.baseCritRisistance);

    // No guild.
    s.speExp = s.speGold = 1;
    s.speHitrate = 0 * 100000.0f;
    s.speDodge = 0 * -100000.0f;
    s.speCrit = 0 * 100000.0f;
    s.critTime = critTime + 0;
    s.reduceHit = 0 + std::min(h7, 350.0f) * 0.002f;
    s.finalHit = 0 + 1 + h8 * 0.005f;
    if (active(9)) s.finalHit *= 2;
    s.reduceHit = std::min(s.reduceHit, 0.95f);

    // Rebirth and sect.
    if (rb >= 5) {
        s.maxHp2 *= 1.2f;
        m4 *= 1.2;
    }
    if (rb >= 1 && r.art == core::Art::XingXiu) {
        s.attack2 *= 1.07f, s.defence2 *= 1.07f, s.maxHp2 *= 1.07f;
        a4 *= 1.07, d4 *= 1.07, m4 *= 1.07;
    }
    if (rb >= 1 && r.art == core::Art::TianShan) {
        s.attack2 *= 1.07f;
        a4 *= 1.07;
        s.crit *= 1.05f;
    }

    // Divine-beast essence by level band.
    if (o.beast >= 0) {
        const float g = std::min(o.beast * 0.01f + 1, 3.0f);
        if (r.level > 255) {
            s.attack2 += 168486880.0f * g, s.defence2 += 44056640.0f * g,
                s.maxHp2 += 259279280.0f * g;
        } else if (r.level > 119) {
            s.attack2 += 860100.0f * g, s.defence2 += 433100.0f * g, s.maxHp2 += 2610800.0f * g;
        }
    }

    // Sacraments, with the bonus percent of mo.ajms (12 gives 25.5, 150 gives 815).
    const float p = r.mo.ajms == 0     ? 1
                    : r.mo.ajms == 12  ? (12 - 9) * 2.5f + 18
                    : r.mo.ajms == 150 ? (150 - 139) * 9.0f + 716
                                       : -1;
    const float sac = p * 0.01f * o.sacraments + 1;
    s.attack2 *= sac;
    a4 *= sac;

    // Partner job and pet level.
    const float job = o.jobFactor + r.mo.petinfo.petLV * 0.002f + 1;
    s.attack2 *= job;
    a4 *= job;

    // Energy.
    const float S = h1 + h2 + h3 + h4 + h5 + h6 + h7 + h8;
    s.Maxenergy = std::min(S * 300.84f + 86400.23f, static_cast<float>(r.eMax));
    s.Excessenergy = S * 0.005960784f + 1;

    s.maxHp2 *= hpAbsorb + 1;
    s.hpAbsorb = hpAbsorb;

    // Pet and body tempering.
    const float petA = r.mo.petinfo.att + 1 + r.mo.LT[0].lv * 0.003f;
    const float petH = r.mo.petinfo.att + 1 + r.mo.LT[2].lv * 0.005f;
    s.attack2 *= petA, a4 *= petA, s.maxHp2 *= petH, m4 *= petH;

    // No peerage: n = 1; holy attire, fire, membership and spirit infusion.
    const float holy = o.holy * 1;
    s.defence2 *= holy, d4 *= holy, s.maxHp2 *= holy, m4 *= holy;
    s.attack2 *= o.fire, s.defence2 *= o.fire, s.maxHp2 *= o.fire;
    a4 *= o.fire, d4 *= o.fire, m4 *= o.fire;
    const float tier[] = {0, 0.02f, 0.04f, 0.06f, 0.1f, 0.2f};
    const float v = 1 + tier[r.xo.vip];
    const float inf = o.infusion + v;
    s.attack2 *= inf, s.defence2 *= inf, s.maxHp2 *= inf;
    a4 *= inf, d4 *= inf, m4 *= inf;

    // Yearly buffs.
    const float rabbit = r.mo.TN3 >= 1 ? 1.2f : 1;
    const double rabbitWide = r.mo.TN3 >= 1 ? 1.2 : 1;
    s.attack2 *= tiger, s.defence2 *= tiger, s.maxHp2 *= tiger;
    s.attack2 *= rabbit, s.defence2 *= rabbit, s.maxHp2 *= rabbit;
    a4 *= tigerWide, d4 *= tigerWide, m4 *= tigerWide;
    a4 *= rabbitWide, d4 *= rabbitWide, m4 *= rabbitWide;

    if (o.famous) {
        s.attack2 *= 1.1f;
        a4 *= 1.1;
    }

    s.hp = s.maxHp2;
    s.hp4 = m4;
    a4 *= 1.61, d4 *= 1.61, m4 *= 1.61;
    if (r.log3.a1 > 1) a4 *= r.log3.a1, d4 *= r.log3.a1, m4 *= r.log3.a1;

    // Combat power before the rank-pattern bonus.
    s.ce2 = m4 * 0.05 + static_cast<double>(s.healthPoint * 2.22f) +
            static_cast<double>(s.bodyPoint * 5.0f) + static_cast<double>(s.strongPoint * 2.22f) +
            static_cast<double>(s.staminaPoint * 2.22f) + a4 * 0.27 + d4 * 0.27 +
            static_cast<double>(s.hitRate * 0.25f) + static_cast<double>(s.crit * 33.33f) +
            static_cast<double>(s.dodge * 0.74f);
    s.ce = static_cast<float>(s.ce2);

    s.attack4 = a4 * (static_cast<float>(rankA) + 1.0f);
    s.defence4 = d4 * (static_cast<float>(rankD) + 1.0f);
    s.maxHp4 = m4 * (static_cast<float>(rankH) + 1.0f);
    s.healthAdd = healthAdd;
    s.suitAttack = suitAttack;
    s.suitDefence = suitDefence;
    return s;
}

#define EXPECT_SHEET_FIELD(field) EXPECT_EQ(r.field, want.field) << #field
void ExpectSheet(const core::Player& r, const Sheet& want) {
    EXPECT_SHEET_FIELD(strongPoint);
    EXPECT_SHEET_FIELD(healthPoint);
    EXPECT_SHEET_FIELD(staminaPoint);
    EXPECT_SHEET_FIELD(bodyPoint);
    EXPECT_SHEET_FIELD(allPoint);
    EXPECT_SHEET_FIELD(baseAttack);
    EXPECT_SHEET_FIELD(baseDefence);
    EXPECT_SHEET_FIELD(baseHp);
    EXPECT_SHEET_FIELD(baseHitrate);
    EXPECT_SHEET_FIELD(baseDodge);
    EXPECT_SHEET_FIELD(baseCrit);
    EXPECT_SHEET_FIELD(baseCritRisistance);
    EXPECT_SHEET_FIELD(eAttack);
    EXPECT_SHEET_FIELD(eDefence);
    EXPECT_SHEET_FIELD(eDodge);
    EXPECT_SHEET_FIELD(eHitrate);
    EXPECT_SHEET_FIELD(eHp);
    EXPECT_SHEET_FIELD(eCrit);
    EXPECT_SHEET_FIELD(eCritRisistance);
    EXPECT_SHEET_FIELD(attack2);
    EXPECT_SHEET_FIELD(defence2);
    EXPECT_SHEET_FIELD(maxHp2);
    EXPECT_SHEET_FIELD(hp);
    EXPECT_SHEET_FIELD(attack4);
    EXPECT_SHEET_FIELD(defence4);
    EXPECT_SHEET_FIELD(maxHp4);
    EXPECT_SHEET_FIELD(hp4);
    EXPECT_SHEET_FIELD(hitRate);
    EXPECT_SHEET_FIELD(crit);
    EXPECT_SHEET_FIELD(critRisistance);
    EXPECT_SHEET_FIELD(dodge);
    EXPECT_SHEET_FIELD(critTime);
    EXPECT_SHEET_FIELD(hpAbsorb);
    EXPECT_SHEET_FIELD(finalHit);
    EXPECT_SHEET_FIELD(reduceHit);
    EXPECT_SHEET_FIELD(speExp);
    EXPECT_SHEET_FIELD(speGold);
    EXPECT_SHEET_FIELD(speHitrate);
    EXPECT_SHEET_FIELD(speDodge);
    EXPECT_SHEET_FIELD(speCrit);
    EXPECT_SHEET_FIELD(healthAdd);
    EXPECT_SHEET_FIELD(suitAttack);
    EXPECT_SHEET_FIELD(suitDefence);
    EXPECT_EQ(r.Maxenergy(), want.Maxenergy);
    EXPECT_EQ(r.Excessenergy(), want.Excessenergy);
    EXPECT_SHEET_FIELD(ce2);
    EXPECT_SHEET_FIELD(ce);
    EXPECT_EQ(r.gangnickname, "无");
    EXPECT_EQ(r.speBattleCry, 0);
    EXPECT_EQ(r.speNoDie, 0);
    EXPECT_EQ(r.speGreenFire, 0);
}
#undef EXPECT_SHEET_FIELD

core::Equipment Piece(const std::string& id, const std::string& name, int slot, float level) {
    core::Equipment e;
    e.id = id;
    e.nickName = name;
    e.madeType = static_cast<float>(slot);
    e.level = level;
    e.use = true;
    return e;
}

core::Item Gem(const std::string& name, float hole1, float quality = 5) {
    core::Item g;
    g.id = "gem";
    g.nickName = name;
    g.hole1 = hole1;
    g.quality = quality;
    g.use = true;
    return g;
}

void SetHearts(core::Player& r, std::initializer_list<float> levels) {
    core::Heart* hearts[] = {&r.heart1, &r.heart2, &r.heart3, &r.heart4, &r.heart5,
                             &r.heart6, &r.heart7, &r.heart8, &r.heart9};
    int i = 0;
    for (float level : levels) hearts[i++]->currentLevel = level;
}

class GoldenRoles : public RoleFixture {
public:
    void MidRole() {
        core::Player& r = *role;
        r.id = "mid";
        r.level = 120;
        r.rb = core::Rebirth::Three;
        r.art = core::Art::TianShan;
        SetHearts(r, {50, 50, 50, 50, 50, 50, 50, 50, 0});
        core::Equipment ring = Piece("b0", "仙2阶·戒指", 0, 100);
        ring.suit = 1;
        ring.strongPoint = 120;
        ring.attack2 = 3000;
        ring.intensifyAttack = 500;
        ring.crit = 2;
        ring.hitRate = 40;
        core::Equipment amulet = Piece("b1", "仙2阶·护符", 1, 100);
        amulet.suit = 1;
        amulet.healthPoint = 150;
        amulet.maxHp2 = 20000;
        amulet.intensifyHp = 4000;
        amulet.critRisistance = 3;
        amulet.dodge = 30;
        core::Equipment sword = Piece("b2", "仙2阶·宝剑", 2, 100);
        sword.suit = 1;
        sword.strongPoint = 200;
        sword.staminaPoint = 80;
        sword.attack2 = 9000;
        sword.intensifyAttack = 1500;
        sword.critTime = 0.2f;
        sword.intensifyCrit = 1;
        core::Equipment necklace = Piece("b3", "灵玉项链", 3, 100);
        necklace.bodyPoint = 60;
        necklace.allPoint = 40;
        necklace.defence2 = 2500;
        necklace.intensifyDefence = 600;
        necklace.intensifyDodge = 5;
        necklace.intensifyHitrate = 8;
        necklace.hpAbsorb = 0.05f;
        core::Equipment unworn = Piece("b4", "未穿戴的裤子", 4, 100);
        unworn.use = false;  // a slot whose piece is not worn counts for nothing
        unworn.strongPoint = 999;
        core::Equipment mount = Piece("b9", "白马", 9, 10);
        mount.strongPoint = 30;
        mount.allPoint = 10;
        r.equipmentlist[0] = ring;
        r.equipmentlist[1] = amulet;
        r.equipmentlist[2] = sword;
        r.equipmentlist[3] = necklace;
        r.equipmentlist[4] = unworn;
        r.equipmentlist[9] = mount;
        r.AnswerScore2 = 50;
        r.log.iconlist = "101+102+103";
        r.sky = 3;
        r.vipscore = 2500000;
        r.originpoint = 0.2f;
        r.strongOrigin = 3;
        r.heathOrigin = 2;
        r.enduranceOrigin = 1;
        r.bodyOrigin = 4;
        r.YY = "-0-4-";
        r.sY = 2;
        r.pc.attack = 500;
        r.pc.defence = 100;
        r.pc.maxHp = 3000;
        r.pc.joblv = 3;
        r.mo.petinfo.petLV = 10;
        r.mo.petinfo.att = 0.1f;
        r.mo.LT[0].lv = 10;
        r.mo.LT[2].lv = 20;
        r.mo.ajms = 12;
        r.mo.HN1 = 1;
        r.xo.sqqh = 5;  // sacraments 1 + 5 x 0.02
        r.Vip(5);
        GiveBag("神兽精华", 50);
    }
    void ExpectMidSheet() {
        core::Player& r = *role;
        r.CalculateBaseAttribute();

        // Sect row 3 (天山): 27, 10, 52, 12, 3.5, 0.09, 0.045; job row 3: 0.075.
        Outside o{27, 10, 52, 12, 3.5f, 0.09f, 0.045f, 0.075f};
        o.sacraments = 1.0f + 5 * 0.02f;
        o.beast = 50;
        // One tier-2 set of three: attack 0.13. One rank of three pieces at rank 2:
        // attack 0.1 + 0.03, defence and hit points 0.03.
        ExpectSheet(r, ByHand(r, o, 0.13f, 0, 0, 0.1 + 0.03, 0.03, 0.03));
    }
};

// A new character: level 1, no sect, no gear, manuals at level 0.
//
// Worked by hand. Sect row 6 (no sect: the 丐帮 row): 21, 12, 60, 12, 3.5, 0.065, 0.05.
// All points: Sky3 = 1 gives 100 and nothing else adds (an empty portrait list is one
// part: 1 x 30 - 30 = 0; VIP score 0); so every point is 100.
//   baseAttack  = 100 x 1 x 1 x 21 = 2100     baseHp = 100 x 60 = 6000
//   baseDefence = 100 x 12 = 1200             baseHitrate = 1 x 12 x 100 = 1200
//   baseDodge   = 3.5 x 100 = 350             baseCrit = 0.065 x 100, baseCritRisistance = 0.05 x
//   100
// Totals with the partner's defaults (20, 2, 100, each x 100 into the single set):
//   attack2 = 2000 + 2100 = 4100, defence2 = 200 + 1200 = 1400, maxHp2 = 10000 + 6000 = 16000
//   attack4 = 2100, defence4 = 1200, maxHp4 = 6000
// Sacraments: the bonus percent of ajms 0 is 1 and the sacraments multiplier starts at 1:
// attack x 1.01. Partner job row 0 gives 0, the pet is level 1: attack x 1.002. Every
// other factor is 1. hp = 16000, hp4 = 6000, then the double set x 1.61.
// Energy: the manuals' level sum 0 gives 86400.23 and a regeneration of 1.
TEST_F(GoldenRoles, NewCharacter) {
    core::Player& r = *role;
    SetHearts(r, {0, 0, 0, 0, 0, 0, 0, 0, 0});
    r.CalculateBaseAttribute();

    // The round numbers of the derivation, exactly.
    EXPECT_EQ(r.strongPoint, 100.0f);
    EXPECT_EQ(r.baseAttack, 2100.0f);
    EXPECT_EQ(r.baseHp, 6000.0f);
    EXPECT_EQ(r.defence2, 1400.0f);
    EXPECT_EQ(r.maxHp2, 16000.0f);
    EXPECT_EQ(r.hp, 16000.0f);
    EXPECT_EQ(r.hp4, 6000.0);
    EXPECT_EQ(r.defence4, 1200.0 * 1.61);
    EXPECT_EQ(r.maxHp4, 6000.0 * 1.61);
    const float sacraments = 1 * 0.01f * 1.0f + 1;  // 1.01
    const float job = 0 + 1 * 0.002f + 1;           // 1.002
    EXPECT_EQ(r.attack2, 4100.0f * sacraments * job);
    EXPECT_EQ(r.attack4, 2100.0 * sacraments * job * 1.61);
    EXPECT_EQ(r.dodge, 350.0f);
    EXPECT_EQ(r.hitRate, 1200.0f);
    EXPECT_EQ(r.Maxenergy(), 86400.23f);
    EXPECT_EQ(r.critTime, 1.5f);
    EXPECT_EQ(r.finalHit, 1.0f);
    EXPECT_EQ(r.reduceHit, 0.0f);

    Outside o{21, 12, 60, 12, 3.5f, 0.065f, 0.05f, 0};
    ExpectSheet(r, ByHand(r, o, 0, 0, 0, 0, 0, 0));
}

// A mid-game role: level 120, three rebirths, 天山, four pieces of gear of which three
// form a tier-2 set (仙2阶), a mount, manuals at 50, essences and meridian points, two
// artifacts, a partner at job row 3, a tempered pet, sacraments, the tiger-year buff and
// 50 divine-beast essences in the bag.
TEST_F(GoldenRoles, MidGameRole) {
    MidRole();
    ExpectMidSheet();
}

// The mid-game role after the upgrades of the detail view, each made through the bag and
// the upgrade rules themselves: the sword enhanced from +0 to +1 (row 3 of the packaged
// level table multiplies its base attack by 1.12), a level-5 attack gem inlaid into the
// sword's first hole, and the necklace (as god gear) blessed twice, which the sheet reads
// as the blessing bonus 0.30 + 0.31 on its points.
TEST_F(GoldenRoles, MidGameRoleAfterEnhancementGemsAndBlessing) {
    MidRole();
    core::Player& r = *role;
    engine::ScriptedRandom random;
    engine::Services platform;
    platform.random = &random;
    engine::Runtime runtime(platform);
    items::Knapsack knapsack;
    auto stock = [&](const std::string& name, float count) {
        core::Item s = Catalogue(name);
        s.count = count;
        knapsack.itemList.push_back(s);
    };
    stock("强化石", 1);
    stock("五级攻击宝石", 1);
    stock("玄星石", 1000);
    stock("极冰石胆", 1000);
    r.Gold(1e6f);

    core::Equipment& sword = r.equipmentlist[2];
    sword.baseAttack = 1500;
    items::IntensifySession session(sword);
    ASSERT_TRUE(session.Open());
    random.Int(0);
    session.Attempt();
    ASSERT_EQ(sword.intensifyLV, 1);
    EXPECT_EQ(sword.intensifyAttack, 1500.0f * 1.12f);
    EXPECT_EQ(r.Gold(), 1e6f - 2000);

    const core::Item gem = items::GemCandidates().at(0);
    ASSERT_TRUE(items::Inlay(sword, gem));
    ASSERT_TRUE(r.E3hole.at(0).use);
    EXPECT_EQ(r.E3hole[0].hole1, Catalogue("五级攻击宝石").hole1);

    core::Equipment& necklace = r.equipmentlist[3];
    necklace.nickName = "灵玉の项链";
    bool blessable = true;
    ASSERT_TRUE(items::Bless(necklace, items::BlessingEntry::UpgradeE, false, blessable));
    ASSERT_TRUE(items::Bless(necklace, items::BlessingEntry::UpgradeE, false, blessable));
    EXPECT_EQ(necklace.Organ(), 2);
    EXPECT_EQ(knapsack.FindItem("玄星石")->count, 1000 - 61 - items::ReduceStone(1));

    ExpectMidSheet();
}

// A late-game role: level 745, seventeen rebirths, 星宿, eight blessed set pieces
// (six of tier 3, two of tier 5), a magic treasure, gems in two slots with the ninth
// manual, high manuals, VIP 10 with membership tier 3, the hall of fame, both yearly
// buffs, five artifacts, a talisman multiplier and every side-feature multiplier.
TEST_F(GoldenRoles, LateGameRole) {
    core::Player& r = *role;
    r.id = "c1";
    r.level = 745;
    r.rb = core::Rebirth::Seventeen;
    r.art = core::Art::XingXiu;
    r.eMax = 19900000;
    SetHearts(r, {300, 300, 300, 400, 400, 400, 400, 300, 200});
    r.heart9.use = true;
    const char* names[8] = {"仙3阶·戒指", "仙3阶·护符", "仙3阶·宝剑", "仙3阶·项链",
                            "仙3阶·裤子", "仙3阶·衣服", "仙5阶·帽子", "仙5阶·靴子"};
    for (int i = 0; i < 8; ++i) {
        core::Equipment e = Piece("c" + std::to_string(i), names[i], i, 700);
        e.suit = 3;
        e.Organ(2);
        e.strongPoint = 40000.0f + 1000 * i;
        e.healthPoint = 30000.0f + 500 * i;
        e.staminaPoint = 20000;
        e.bodyPoint = 10000.0f + 250 * i;
        e.allPoint = 5000;
        e.attack2 = 2.5e6f + 1e5f * i;
        e.defence2 = 8e5f;
        e.maxHp2 = 9e6f;
        e.intensifyAttack = 4e5f;
        e.intensifyDefence = 1e5f;
        e.intensifyHp = 2e6f;
        e.intensifyCrit = 3;
        e.intensifyDodge = 50;
        e.intensifyHitrate = 70;
        e.crit = 5;
        e.critRisistance = 4;
        e.dodge = 120;
        e.hitRate = 150;
        e.critTime = 0.05f;
        e.hpAbsorb = 0.01f;
        r.equipmentlist[i] = e;
    }
    core::Equipment treasure = Piece("c10", "法宝", 10, 745);
    treasure.strongPoint = 5000;
    treasure.attack2 = 1e6f;
    r.equipmentlist[10] = treasure;
    r.E1hole = {Gem("五级攻击宝石", 5000), Gem("五级力量宝石", 100), core::Item(),
                Gem("五级生命宝石", 20000)};
    r.E1hole[3].use = false;  // an empty hole keeps a gem record that is not in use
    r.E2hole = {Gem("五级命中宝石", 300), Gem("五级会心暴击宝石", 120), Gem("五级闪避宝石", 200),
                Gem("五级防御宝石", 3000)};
    r.AnswerScore2 = 3000;
    r.log.iconlist = "1+2+3+4+5";
    r.log.sidelist = {800001, 800002};
    r.sky = 1000;
    r.vipscore = 60000000;
    r.originpoint = 1.5f;
    r.strongOrigin = 20;
    r.heathOrigin = 15;
    r.enduranceOrigin = 10;
    r.bodyOrigin = 5;
    r.YY = "-1-2-3-5-9-";
    r.sY = 5;
    r.pc.attack = 1e6f;
    r.pc.defence = 2e5f;
    r.pc.maxHp = 5e6f;
    r.pc.joblv = 12;
    r.mo.petinfo.petLV = 200;
    r.mo.petinfo.att = 0.5f;
    r.mo.LT[0].lv = 100;
    r.mo.LT[2].lv = 50;
    r.mo.ajms = 150;
    r.mo.HN2 = 1;
    r.mo.TN3 = 1;
    r.xo.sqqh = 10;
    r.xo.szqh = 5;
    r.xo.fireInfinite[3] = 2;
    r.xo.fireInfinite[7] = 2;
    r.xo.szZhuLing[0] = r.xo.szZhuLing[1] = r.xo.szZhuLing[2] = true;
    r.xo.vip = 3;
    r.Vip(10);
    r.log3.a1 = 2;
    GiveBag("古兰玉", 100);
    GiveBag("神兽精华", 150);
    hofText = "-a9-c1-b7-";

    // The blessing bonus the rules take from the piece: level 2 is 0.30 + 0.31; the
    // special piece gets (1 + 1.01) / 100 from the lowest worn blessing, 2.
    ASSERT_EQ(r.equipmentlist[0].GetOrgan(), 30 * 0.01f + 31 * 0.01f);
    ASSERT_EQ(core::Equipment::GetAdder(2), (1.0f + (1.0f + 0.01f)) / 100.0f);

    r.CalculateBaseAttribute();

    // Sect row 2 (星宿): 24, 14, 66, 11, 3, 0.06, 0.05; job row 12: 0.3.
    Outside o{24, 14, 66, 11, 3, 0.06f, 0.05f, 0.3f};
    o.sacraments = 1.0f + 10 * 0.02f;
    o.holy = 1.0f + 5 * 0.02f;
    o.fire = 1.0f + 0.05f + 0.05f;
    o.infusion = 0.03f + 0.03f + 0.03f;
    o.jade = 100;
    o.beast = 150;
    o.famous = true;
    // Sets: tier 3 with six pieces: attack 0.16 + 0.26, defence and hit points
    // 0.16 + 0.26; tier 5 with two pieces: attack + 0.16.
    const float suitAttack = 0.16f + 0.26f + 0.16f;
    const float suitDefence = 0.16f + 0.26f;
    // Ranks: six of rank 3 give 0.2 + 2 x 0.03 each; two of rank 5 give attack
    // 0.1 + 4 x 0.03 and defence, hit points 4 x 0.03.
    const double rankA = (0.2 + 2 * 0.03) + (0.1 + 4 * 0.03);
    const double rankD = (0.2 + 2 * 0.03) + (0 + 4 * 0.03);
    ExpectSheet(r, ByHand(r, o, suitAttack, suitDefence, suitDefence, rankA, rankD, rankD));
}

// The mid-game role with a kennel instead of a bonus set by hand: pets 1 to 12 at level
// 50, the four 9-star pets at 100, a 9-star commander and two assists. The pets' rule
// gives the bonus the hand computation expects, and the sheet carries it.
TEST_F(GoldenRoles, MidGameRoleWithAKennel) {
    MidRole();
    core::Player& r = *role;
    for (int k = 1; k <= 12; ++k) r.mo.kenl.PL(k) = 50;
    for (int k = 69; k <= 72; ++k) r.mo.kenl.PL(k) = 100;
    r.mo.kenl.curP = 70;
    r.xo.petHelp[4] = r.xo.petHelp[9] = 2;
    // By hand: the levels times their rates in pet order, then the commander's 9 stars
    // as 0.09 and the assist factor 1 + 0.08 + 0.08, all in 32-bit floats.
    float sum = 0;
    for (int k = 1; k <= 12; ++k) sum += 50.0f * 0.001f;
    for (int k = 69; k <= 72; ++k) sum += 100.0f * 0.018f;
    float assists = 1;
    assists += 0.08f;
    assists += 0.08f;
    const float bonus = assists * (sum * (9.0f * 0.01f));
    ASSERT_EQ(pets::PetBonus(r.mo.kenl, assists), bonus);
    EXPECT_NEAR(bonus, 1.16f * 7.8f * 0.09f, 1e-5f);
    r.mo.petinfo.att = pets::PetBonus(r.mo.kenl, assists);
    ExpectMidSheet();
}

}  // namespace
}  // namespace progressiontest
