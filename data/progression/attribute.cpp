// The role's attribute computation: every derived number (points, base values, the
// single- and double-precision totals, crit, dodge and hit values, battle flags, energy
// maximum and regeneration, combat power) recomputed from scratch, in one fixed order.
//
// Precision. The role keeps its totals twice: attack2, defence2, maxHp2 (and every point
// and rate) are 32-bit floats and every step on them is taken in 32-bit arithmetic with
// single-precision constants; attack4, defence4, maxHp4 are doubles and every step on
// them is taken in double, a factor made of the role's float fields being computed in
// float first and then widened, a constant factor being the double constant itself.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/config/load_config.hpp"
#include "data/progression/attribute_tables.hpp"
#include "core/progression/number_text.hpp"
#include "data/services/game_services.hpp"
#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "core/records/shared_world.hpp"
#include "engine/services/log.hpp"

namespace core {

namespace {

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

bool ArtifactActive(const std::string& YY, int k) {
    return Contains(YY, "-" + std::to_string(k) + "-");
}

// The tiger-year and rabbit-year factors, as single- and double-precision constants;
// 1 without the buff.
struct Factor {
    float single;
    double wide;
};

Factor TigerFactor(const core::MMOrpg& mo) {
    if (mo.HN3 >= 1) return {1.06f, 1.06};
    if (mo.HN2 >= 1) return {1.03f, 1.03};
    if (mo.HN1 >= 1) return {1.01f, 1.01};
    return {1, 1};
}

Factor RabbitFactor(const core::MMOrpg& mo) {
    if (mo.TN7 >= 1) return {1.45f, 1.45};
    if (mo.TN6 >= 1) return {1.37f, 1.37};
    if (mo.TN5 >= 1) return {1.3f, 1.3};
    if (mo.TN4 >= 1) return {1.25f, 1.25};
    if (mo.TN3 >= 1) return {1.2f, 1.2};
    if (mo.TN2 >= 1) return {1.15f, 1.15};
    if (mo.TN1 >= 1) return {1.1f, 1.1};
    return {1, 1};
}

// Count of '+'-separated parts of a text; an empty text is one (empty) part.
int64_t PartCount(std::string_view text) { return std::count(text.begin(), text.end(), '+') + 1; }

float BagCount(std::string_view name) {
    const core::Item* stack = services::Services().bag().GetBagItem(name);
    return stack ? stack->count : 0;
}

bool InHallOfFame(const std::string& id) {
    const std::string hof = services::Services().hub().hof();
    return Contains(hof, "-" + id + "-");
}

// Column 2 of the partner job row at `joblv`, the job's attribute factor; 0 (with a
// report) when the job list does not have that row.
float JobFactor(int32_t joblv) {
    const data::LoadConfig* config = services::Services().Live<data::LoadConfig>();
    if (!config) {
        engine::Log::Error("attributes: no table loader, partner job factor taken as 0");
        return 0;
    }
    if (joblv < 0 || static_cast<std::size_t>(joblv) >= config->joblist.size()) {
        engine::Log::Error("attributes: A_New_Config/JobPanel has no row " + std::to_string(joblv) +
                           " (partner joblv); job factor taken as 0");
        return 0;
    }
    float value = 0;
    if (!data::progression::RowColumn(config->joblist[static_cast<std::size_t>(joblv)], '^', 2,
                                      value)) {
        engine::Log::Error("attributes: A_New_Config/JobPanel row " + std::to_string(joblv) +
                           " column 2 is not a number; job factor taken as 0");
        return 0;
    }
    return value;
}

// The divine-beast essence amounts of a role level.
struct Essence {
    float A, D, H;
};
Essence EssenceOf(float level) {
    if (level > 255) return {168486880, 44056640, 259279280};
    if (level > 239) return {84243440, 22028320, 129639640};
    if (level > 209) return {42121720, 11014160, 64819820};
    if (level > 179) return {21060860, 5507080, 32409910};
    if (level > 149) return {10530430, 2753540, 16204955};
    if (level > 119) return {860100, 433100, 2610800};
    if (level > 89) return {378200, 128100, 780800};
    if (level > 59) return {230702, 78141, 476288};
    return {1, 1, 1};
}

}  // namespace
void Player::CalculateBaseAttribute() {
    // The sect row. A table that cannot be read leaves every result as it was.
    data::progression::SectRow sect;
    std::string error;
    if (!data::progression::ReadSectRow(static_cast<int32_t>(art), sect, error)) {
        engine::Log::Error("attributes not recomputed: " + error);
        return;
    }

    // Reset.
    attack4 = defence4 = maxHp4 = 0;
    baseAttack = baseDefence = baseDodge = baseHitrate = baseHp = baseCrit = baseCritRisistance = 0;
    hitRate = crit = critRisistance = 0;
    attack2 = defence2 = maxHp2 = 0;
    dodge = 0;
    strongPoint = healthPoint = staminaPoint = bodyPoint = 0;
    allPoint = 0;
    eAttack = eDefence = eDodge = eHitrate = eHp = 0;
    healthAdd = 0;
    eCrit = eCritRisistance = 0;
    critTime = 1.5f;
    hpAbsorb = 0;

    // Worn pieces. Below slot 8 the lowest blessing level is taken; the special
    // pieces from slot 8 on take their bonus from it.
    int32_t adder = 255;
    for (int i = 0; i < static_cast<int>(equipmentlist.size()) && i < 13; ++i) {
        const Equipment& e = equipmentlist[static_cast<std::size_t>(i)];
        if (e.id.empty() || !e.use) continue;
        float organ = e.GetOrgan();
        if (i < 8) {
            adder = std::min(adder, e.Organ());
        } else if (adder >= 1) {
            organ = Equipment::GetAdder(adder);
        }
        const float f = organ + 1;
        strongPoint += e.strongPoint * f;
        healthPoint += e.healthPoint * f;
        staminaPoint += e.staminaPoint * f;
        bodyPoint += e.bodyPoint * f;
        allPoint += e.allPoint * f;

        eAttack += e.attack2 + e.IntensifyAttack() * (heart1.CurrentLevel() * 0.005f + 1);
        eDefence += e.defence2 + e.IntensifyDefence() * (heart2.CurrentLevel() * 0.01f + 1);
        eDodge += e.IntensifyDodge() + e.dodge;
        eHitrate += e.IntensifyHitrate() + e.hitRate;
        eHp += e.maxHp2 + e.intensifyHp * (heart3.CurrentLevel() * 0.005f + 1);
        eCrit += e.intensifyCrit + e.crit;
        eCritRisistance += e.critRisistance;
        critTime += e.critTime;
        hpAbsorb += e.hpAbsorb;

        if (e.level >= 30) {
            if (const std::vector<Item>* holes = holelist(i)) {
                for (std::size_t h = 0; h < holes->size() && h < 4; ++h) {
                    const Item& gem = (*holes)[h];
                    if (gem.use) AddGems(gem);
                }
            }
        }
    }

    // Guild.
    const Gang* gang = services::Services().guild().joinedGang();
    const GangBuild* build = gang ? &gang->gangBuild : nullptr;

    // Sets.
    GetSuitValue("", false);

    // All points.
    if (static_cast<int32_t>(rb) >= 2) allPoint += 384;
    allPoint = allPoint + AnswerScore2 * 10 + suitAllpoint +
               static_cast<float>(PartCount(log.iconlist) * 30 - 30) +
               static_cast<float>(static_cast<int64_t>(log.sidelist.size()) * 10000);
    if (static_cast<int32_t>(rb) >= 6) allPoint += 28888;
    if (const float jade = BagCount("古兰玉"); jade > 1) allPoint += jade * 3;
    // Sky3 x 100 in 64-bit integer arithmetic that wraps, as the counter always has.
    allPoint += static_cast<float>(static_cast<int64_t>(static_cast<uint64_t>(Sky3()) * 100u));
    const bool famous = InHallOfFame(id);
    if (build) {
        float l = 1;
        if (services::Services().guild().IsMaster()) {
            l = 1.1f;
        } else {
            allPoint = services::Services().guild().GetATT(allPoint);
        }
        allPoint *= famous ? l + 0.5f : l;
    }
    allPoint += CalALLpoint();
    const Factor tiger = TigerFactor(mo);
    allPoint *= tiger.single;
    strongPoint += allPoint;
    healthPoint += allPoint;
    staminaPoint += allPoint;
    bodyPoint += allPoint;

    // Spread of the first numbers in the gear names, from level 741.
    if (level > 740) {
        bool found = false;
        int64_t low = 0;
        int64_t high = 0;
        for (int i = 0; i < 8 && i < static_cast<int>(equipmentlist.size()); ++i) {
            int64_t n = 0;
            if (!progression::FirstNumber(equipmentlist[static_cast<std::size_t>(i)].nickName, n))
                continue;
            if (!found) {
                low = high = n;
                found = true;
            } else {
                low = std::min(low, n);
                high = std::max(high, n);
            }
        }
        // The difference of two 64-bit numbers is held in unsigned form; above 3 it
        // counts as 3 anyway.
        const uint64_t d = found ? static_cast<uint64_t>(high) - static_cast<uint64_t>(low) : 0;
        if (d >= 1) {
            const float spread = 1 + static_cast<float>(std::min<uint64_t>(d, 3)) / 10;
            strongPoint *= spread;
            healthPoint *= spread;
            staminaPoint *= spread;
            bodyPoint *= spread;
        }
    }

    // Artifacts.
    float O = 0;
    float M = 0;
    float N = 0;
    for (int k : {0, 3, 6}) {
        if (ArtifactActive(YY, k)) O += 0.2f;
    }
    for (int k : {1, 4, 7}) {
        if (ArtifactActive(YY, k)) M += 0.6f;
    }
    for (int k : {2, 5, 8}) {
        if (ArtifactActive(YY, k)) N += 0.4f;
    }

    // Tower of heaven.
    if (outfield) healthPoint += strongPoint * 0.25f;

    // Base values.
    float op = Originpoint();
    if (static_cast<int32_t>(rb) >= 7) op *= 1.61f;
    baseAttack = strongPoint * (op + StrongOrigin() * 0.1f + 1) *
                 (heart4.CurrentLevel() * 0.01f + 1) * sect.attack;
    baseHp = healthPoint * (op + HeathOrigin() * 0.1f + 1) * (heart6.CurrentLevel() * 0.01f + 1) *
             sect.hp;
    baseDefence = staminaPoint * (op + EnduranceOrigin() * 0.1f + 1) *
                  (heart5.CurrentLevel() * 0.01f + 1) * sect.defence;
    const float b = op + BodyOrigin() * 0.1f + 1;
    baseHitrate = b * sect.hitRate * bodyPoint;
    baseDodge = b * sect.dodge * bodyPoint;
    baseCrit = b * sect.crit * bodyPoint;
    baseCritRisistance = b * sect.critRisistance * bodyPoint;

    // Totals, over what the gems already added.
    PlayerCopy* battlePartner = services::Services().partner().livePartner();
    const PlayerCopy& partner = battlePartner ? *battlePartner : pc;
    dodge += eDodge + baseDodge;
    hitRate += eHitrate + baseHitrate;
    const float attackSet = suitAttack + 1;
    const float defenceSet = suitDefence + 1;
    const float hpSet = healthAdd + 1;
    const float attackArtifact = 1 + O + 0.1f * static_cast<float>(sY);
    const float defenceArtifact = 1 + M;
    const float hpArtifact = 1 + N;
    attack2 = (attack2 + partner.attack * 100 + eAttack + baseAttack) * attackSet * attackArtifact;
    defence2 =
        (defence2 + partner.defence * 100 + eDefence + baseDefence) * defenceSet * defenceArtifact;
    maxHp2 = hpArtifact * (maxHp2 + partner.maxHp * 100 + eHp + baseHp) * hpSet;
    attack4 = (attack4 + eAttack + baseAttack) * attackSet * attackArtifact;
    defence4 = (defence4 + eDefence + baseDefence) * defenceSet * defenceArtifact;
    maxHp4 = (maxHp4 + eHp + baseHp) * hpArtifact * hpSet;
    crit += eCrit + baseCrit;
    critRisistance += eCritRisistance + baseCritRisistance;

    // Guild buildings and the special values.
    const float heart7Level = std::min(heart7.CurrentLevel(), 350.0f);
    if (build) {
        gangnickname = gang->gangNickname;
        const float a = build->Attack * 0.05f + 1;
        const float d = build->Defence * 0.05f + 1;
        const float h = build->HP * 0.05f + 1;
        attack2 *= a;
        attack4 *= a;
        defence2 *= d;
        defence4 *= d;
        maxHp2 *= h;
        maxHp4 *= h;
        speExp = Vip() * 0.03f + build->EXP * 0.15f + 1;
        speGold = Vip() * 0.03f + build->Money * 0.25f + 1;
        speHitrate = (build->Hitrate * 0.01f + suitRate) * 100000;
        speDodge = (build->Dodge * 0.01f + suitDodge) * -100000;
        speCrit = (build->Crit * 0.01f + suitCrit) * 100000;
        critTime += suitCritTime + build->CritValue * 0.1f;
        reduceHit = suitReduce + heart7Level * 0.002f + build->Reduce * 0.015f;
        finalHit = suitFinal + 1 + heart8.CurrentLevel() * 0.005f + build->FinalValue * 0.05f;
        speBattleCry = build->BattleCry;
        speNoDie = build->NoDie;
        speGreenFire = build->GreenFire;
    } else {
        gangnickname = "无";
        speExp = 1;
        speGold = 1;
        speHitrate = suitRate * 100000;
        speDodge = suitDodge * -100000;
        speCrit = suitCrit * 100000;
        critTime += suitCritTime;
        reduceHit = suitReduce + heart7Level * 0.002f;
        finalHit = suitFinal + 1 + heart8.CurrentLevel() * 0.005f;
        speBattleCry = 0;
        speNoDie = 0;
        speGreenFire = 0;
    }

    // Artifact 9, the test build, the reduction cap.
    if (ArtifactActive(YY, 9)) finalHit *= 2;
    if (services::Services().hub().productIsTest()) {
        speExp += 1;
        speGold += 1;
    }
    if (reduceHit > 0.95f) reduceHit = 0.95f;

    // Rebirth and sect.
    const int32_t rebirths = static_cast<int32_t>(rb);
    if (rebirths >= 5) {
        maxHp2 *= 1.2f;
        maxHp4 *= 1.2;
    }
    if (rebirths >= 1) {
        switch (art) {
            case Art::ShaoLin:
                hitRate *= 1.05f;
                crit *= 1.05f;
                break;
            case Art::XingXiu:
                attack2 *= 1.07f;
                defence2 *= 1.07f;
                maxHp2 *= 1.07f;
                attack4 *= 1.07;
                defence4 *= 1.07;
                maxHp4 *= 1.07;
                break;
            case Art::TianShan:
                attack2 *= 1.07f;
                attack4 *= 1.07;
                crit *= 1.05f;
                break;
            case Art::MingJiao:
                defence2 *= 1.105f;
                maxHp2 *= 1.105f;
                defence4 *= 1.105;
                maxHp4 *= 1.105;
                break;
            case Art::MuRong:
                dodge *= 1.04f;
                hitRate *= 1.04f;
                crit *= 1.035f;
                break;
            case Art::GaiBang:
                attack2 *= 1.02f;
                defence2 *= 1.02f;
                hitRate *= 1.02f;
                crit *= 1.02f;
                dodge *= 1.02f;
                maxHp2 *= 1.02f;
                attack4 *= 1.02;
                defence4 *= 1.02;
                maxHp4 *= 1.02;
                break;
            default:
                break;
        }
    }

    // Divine-beast essence (single-precision set only).
    if (const Item* beast = services::Services().bag().GetBagItem("神兽精华")) {
        const float g = std::min(beast->count * 0.01f + 1, 3.0f);
        const Essence essence = EssenceOf(level);
        attack2 += essence.A * g;
        defence2 += essence.D * g;
        maxHp2 += essence.H * g;
    }

    // Sacraments.
    const float sacraments = GetP() * 0.01f * services::Services().screen().GetSacraments() + 1;
    attack2 *= sacraments;
    attack4 *= sacraments;

    // Partner job and pet level.
    const float job = JobFactor(partner.joblv) + mo.petinfo.petLV * 0.002f + 1;
    attack2 *= job;
    attack4 *= job;

    // Energy from the first eight manuals.
    const float S = heart1.CurrentLevel() + heart2.CurrentLevel() + heart3.CurrentLevel() +
                    heart4.CurrentLevel() + heart5.CurrentLevel() + heart6.CurrentLevel() +
                    heart7.CurrentLevel() + heart8.CurrentLevel();
    float energyMax = S * 300.84f + 86400.23f;
    if (energyMax > static_cast<float>(eMax)) energyMax = static_cast<float>(eMax);
    Maxenergy(energyMax);
    Excessenergy(S * 0.005960784f + 1);

    // Absorb.
    maxHp2 *= hpAbsorb + 1;

    // Pet and body tempering; a tempering list that lacks an entry counts it as 0.
    const float temperAttack = mo.LT.size() > 0 ? static_cast<float>(mo.LT[0].lv) : 0;
    const float temperHp = mo.LT.size() > 2 ? static_cast<float>(mo.LT[2].lv) : 0;
    const float petAttack = mo.petinfo.att + 1 + temperAttack * 0.003f;
    const float petHp = mo.petinfo.att + 1 + temperHp * 0.005f;
    attack2 *= petAttack;
    attack4 *= petAttack;
    maxHp2 *= petHp;
    maxHp4 *= petHp;

    // Peerage and holy attire.
    const float n = services::Services().domain().GetNobilityATT(1);
    const float h = services::Services().screen().GetHolyAtt() * n;
    attack2 *= n;
    attack4 *= n;
    defence2 *= h;
    defence4 *= h;
    maxHp2 *= h;
    maxHp4 *= h;

    // Fire.
    const float fire = services::Services().screen().GetFireInfinite();
    attack2 *= fire;
    defence2 *= fire;
    maxHp2 *= fire;
    attack4 *= fire;
    defence4 *= fire;
    maxHp4 *= fire;

    // Membership and spirit infusion.
    float v = 1;
    GetVIPATT(v);
    const float infusion = services::Services().screen().GetSzZhuling() + v;
    attack2 *= infusion;
    defence2 *= infusion;
    maxHp2 *= infusion;
    attack4 *= infusion;
    defence4 *= infusion;
    maxHp4 *= infusion;

    // Yearly buffs, single set first, then the double set.
    const Factor rabbit = RabbitFactor(mo);
    attack2 *= tiger.single;
    defence2 *= tiger.single;
    maxHp2 *= tiger.single;
    attack2 *= rabbit.single;
    defence2 *= rabbit.single;
    maxHp2 *= rabbit.single;
    attack4 *= tiger.wide;
    defence4 *= tiger.wide;
    maxHp4 *= tiger.wide;
    attack4 *= rabbit.wide;
    defence4 *= rabbit.wide;
    maxHp4 *= rabbit.wide;

    // Cap and fame.
    if (attack4 > 1e38) attack2 = 1e38f;
    if (famous) {
        attack2 *= 1.1f;
        attack4 *= 1.1;
    }

    // Partner job quality, only while the partner battle screen exists.
    if (battlePartner) {
        float q = battlePartner->jobQuality * 0.03f;
        if (battlePartner->jobs == "龙语者") q *= 1.61f;
        q += 1;
        attack2 *= q;
        attack4 *= q;
    }

    // Final.
    hp = maxHp2;
    hp4 = maxHp4;
    attack4 *= 1.61;
    defence4 *= 1.61;
    maxHp4 *= 1.61;
    if (log3.a1 > 1) {
        attack4 *= log3.a1;
        defence4 *= log3.a1;
        maxHp4 *= log3.a1;
    }

    // Combat power, then the rank-pattern bonus (not in the combat power), refresh.
    GetCE();
    CalculateAndUpdateBonus();
    services::Services().screen().UpdateTopUI(false, false);
    services::Services().screen().UpdatePlayerInformation(false);
}

bool BasePlayer::LearnHeart(Heart& heart, bool check) {
    if (level < heart.learnLevel) {
        services::Services().hub().ShowTip("需要" + progression::FloatText(heart.learnLevel) +
                                           "级才能学习");
        return false;
    }
    if (!heart.use) {
        if (!check) heart.use = true;
        return true;
    }
    services::Services().hub().ShowTip("你已经学会了此心法无需再学习");
    return false;
}
}  // namespace core
