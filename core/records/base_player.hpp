// The role record's third link (a BaseRole): VIP level and card flags, gain factors,
// the nine heart manuals, the five active skills, the thirteen worn equipment slots with
// their gem holes, and the intermediate totals of the attribute computation.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/json/fields.hpp"
#include "core/records/base_role.hpp"
#include "core/records/enums.hpp"
#include "core/records/equipment.hpp"
#include "core/records/heart.hpp"
#include "core/records/item.hpp"
#include "core/records/skill.hpp"

namespace core {

// The gem holes of worn slots 0-11 are the twelve saved lists E1hole ... E12hole; the
// attribute and gem code walk them by slot through the list of lists rebuilt from them
// before use, which is never saved.
struct BasePlayer : BaseRole {
    float maxExp = 13;
    int32_t vip = 0;
    std::vector<std::string> vl;
    bool cardlv = false;
    bool cardLV = false;
    bool cardB = false;
    float doubleExp = 1;
    float thirdExp = 1;
    float speExp = 1;
    float speGold = 1;
    float speHitrate = 1;
    float speDodge = 1;
    float speCrit = 1;
    Rebirth artifact = Rebirth::Zero;
    Rebirth artifact2 = Rebirth::Zero;
    std::string score;
    int32_t rank = 0;
    float eAttack = 0;
    float eDefence = 0;
    float eDodge = 0;
    float eHitrate = 0;
    float eHp = 0;
    float healthAdd = 0;
    float eCrit = 0;
    float eCritRisistance = 0;
    int32_t honor = 0;
    Heart heart1 = Heart(1);
    Heart heart2 = Heart(2);
    Heart heart3 = Heart(3);
    Heart heart4 = Heart(4);
    Heart heart5 = Heart(5);
    Heart heart6 = Heart(6);
    Heart heart7 = Heart(7);
    Heart heart8 = Heart(8);
    Heart heart9 = Heart(9);
    std::vector<Skill> skill = std::vector<Skill>(5);
    std::vector<Equipment> equipmentlist = std::vector<Equipment>(13);
    std::vector<Item> E1hole;
    std::vector<Item> E2hole;
    std::vector<Item> E3hole;
    std::vector<Item> E4hole;
    std::vector<Item> E5hole;
    std::vector<Item> E6hole;
    std::vector<Item> E7hole;
    std::vector<Item> E8hole;
    std::vector<Item> E9hole;
    std::vector<Item> E10hole;
    std::vector<Item> E11hole;
    std::vector<Item> E12hole;

    // Property: plain stored value over the field.
    int32_t Vip() const { return vip; }
    void Vip(int32_t value) { vip = value; }

    // Set values of the worn pieces, recomputed by GetSuitValue; not saved.
    float suitAttack = 0;
    float suitDefence = 0;
    float suitRate = 0;
    float suitDodge = 0;
    float suitCrit = 0;
    float suitCritTime = 0;
    float suitAllpoint = 0;
    float suitFinal = 0;
    float suitReduce = 0;
    float SuitRate() const { return suitRate; }
    void SuitRate(float value) { suitRate = value; }
    float SuitDodge() const { return suitDodge; }
    void SuitDodge(float value) { suitDodge = value; }
    float SuitCrit() const { return suitCrit; }
    void SuitCrit(float value) { suitCrit = value; }
    float SuitCritTime() const { return suitCritTime; }
    void SuitCritTime(float value) { suitCritTime = value; }
    float SuitFinal() const { return suitFinal; }
    void SuitFinal(float value) { suitFinal = value; }
    float SuitReduce() const { return suitReduce; }
    void SuitReduce(float value) { suitReduce = value; }

    // The gem holes of worn slot 0-11: the saved list E1hole ... E12hole itself, so a
    // write through it changes the saved holes; null for slot 12 and any other number.
    // The view is taken from the fields on every call, so it can never point at the
    // lists of another (copied or reloaded) record, and there is nothing to rebuild.
    std::vector<Item>* holelist(int slot);
    void Setholelist() {}
    // Gives every hole list its four holes (empty entries appended), so a gem can be put
    // at any hole of slots 0-11.
    void MakeFourHoles();

    // --- Bonus rules (no engine; data/progression/bonus_rules.cpp) -------------------
    // With show false recomputes the set values and healthAdd; returns "" either way.
    std::string GetSuitValue(const std::string& eid, bool show);
    // The all-points bonus of the VIP score and Sky3.
    float CalALLpoint() const;
    // The rank-pattern bonus on attack4, defence4 and maxHp4.
    void CalculateAndUpdateBonus();
    static void GetSingleRankPropertyBonus(int32_t equipmentCount, int32_t rank,
                                           double& attackBonus, double& defenceBonus,
                                           double& hpBonus);
    // Membership tier factors of the live role (not of this record).
    void GetVIPATT(float& c) const;
    void GetVIPLingshi(float& c) const;
    void GetVIPMB(float& c) const;
    // One worn gem's value added to the role; rrb is not used.
    void AddGems(const Item& gem, int32_t rrb = 0);
    // Recomputes ce2 and ce from the current totals.
    void GetCE();

    // --- Needs the game (data/progression/attribute.cpp) -----------------------------
    // Learns a manual; with check only answers whether learning is allowed.
    bool LearnHeart(Heart& heart, bool check);

    template <class V>
    void Fields(V& v) {
        BaseRole::Fields(v);
        v("maxExp", maxExp);
        v("vip", vip);
        v("vl", vl);
        v("cardlv", cardlv);
        v("cardLV", cardLV);
        v("cardB", cardB);
        v("doubleExp", doubleExp);
        v("thirdExp", thirdExp);
        v("speExp", speExp);
        v("speGold", speGold);
        v("speHitrate", speHitrate);
        v("speDodge", speDodge);
        v("speCrit", speCrit);
        v("artifact", artifact);
        v("artifact2", artifact2);
        v("score", score);
        v("rank", rank);
        v("eAttack", eAttack);
        v("eDefence", eDefence);
        v("eDodge", eDodge);
        v("eHitrate", eHitrate);
        v("eHp", eHp);
        v("healthAdd", healthAdd);
        v("eCrit", eCrit);
        v("eCritRisistance", eCritRisistance);
        v("honor", honor);
        v("heart1", heart1);
        v("heart2", heart2);
        v("heart3", heart3);
        v("heart4", heart4);
        v("heart5", heart5);
        v("heart6", heart6);
        v("heart7", heart7);
        v("heart8", heart8);
        v("heart9", heart9);
        v("skill", skill, fields::PadTo{5});
        v("equipmentlist", equipmentlist, fields::PadTo{13});
        v("E1hole", E1hole);
        v("E2hole", E2hole);
        v("E3hole", E3hole);
        v("E4hole", E4hole);
        v("E5hole", E5hole);
        v("E6hole", E6hole);
        v("E7hole", E7hole);
        v("E8hole", E8hole);
        v("E9hole", E9hole);
        v("E10hole", E10hole);
        v("E11hole", E11hole);
        v("E12hole", E12hole);
    }
};

}  // namespace core
