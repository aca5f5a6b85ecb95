// Root of the role, equipment and monster records: its fields are the first keys of each.
#pragma once

#include <cstdint>
#include <string>

namespace core {

// Gives roles, equipment and monsters one shared block of identity, counters, combat stats and
// enhancement values. Derived records inherit it and call its Fields before listing their own
// keys, which puts these keys first and in this order. Fields hands out references, so the same
// listing works for a visitor that reads and for one that writes. The accessors neither clamp nor
// recompute: storing a value leaves the other fields as they were.
struct BaseItem {
    std::string id;
    int64_t sky = 1;
    int32_t sky4 = 0;
    int32_t skycount = 10;
    bool outfield = false;
    bool use = false;
    std::string type;
    float bigtype = 0;
    float madeType = 0;
    // Starts as visible text, not as an empty string, so a check for an unnamed record has to
    // compare with this default. BaseRole::GetName appends to whatever is held here.
    std::string nickName = "空";
    std::string oldName;
    float ce = 0;
    // Double precision where ce is single. A whole number such as 16777217 is exact here but
    // becomes 16777216 in ce.
    double ce2 = 0;
    float level = 1;
    float lvv = 1;
    int32_t htc = 0;
    int32_t chtc = 0;
    int32_t shtc = 30;
    int32_t hit = 0;
    int32_t allhit = 0;
    int32_t yzyyhit = 0;
    int32_t xxhit = 0;
    int32_t dgjjhit = 0;
    int32_t tfhit = 0;
    int32_t diehit = 0;
    std::string introduce;
    float count = 1;
    float quality = 0;
    bool boss = false;
    int32_t fiveP = 0;
    float lxc = 0;
    float smh = 0;
    float baseAttack = 0;
    float baseDefence = 0;
    float baseDodge = 0;
    float baseHitrate = 0;
    float baseHp = 0;
    float baseCrit = 0;
    float baseCritRisistance = 0;
    float hitRate = 0;
    float crit = 0;
    float critRisistance = 0;
    // attack2, defence2 and maxHp2 are the stats that the strength operations of BaseRole multiply
    // in place. Those operations leave the base values and the double-precision attack4 group
    // untouched.
    float attack2 = 0;
    float defence2 = 0;
    float maxHp2 = 0;
    double attack4 = 0;
    double defence4 = 0;
    double hp4 = 0;
    double maxHp4 = 0;
    float dodge = 0;
    float strongPoint = 0;
    float healthPoint = 0;
    float staminaPoint = 0;
    float bodyPoint = 0;
    float allPoint = 0;
    float critTime = 0;
    float hpAbsorb = 0;
    float hpReply = 0;
    float luck = 0;
    float strengthenCount = 0;
    float finalHit = 0;
    float reduceHit = 0;
    int32_t speBattleCry = 0;
    int32_t speNoDie = 0;
    int32_t speGreenFire = 0;
    bool lockItem = false;
    // A float, though Equipment::NewName shows it as a whole number with the fraction cut off: 7.9
    // gives "+7", and 0 or less gives no suffix.
    float intensifyLV = 0;
    float intensifyAttack = 0;
    float intensifyDefence = 0;
    float intensifyDodge = 0;
    float intensifyHitrate = 0;
    float intensifyHp = 0;
    float intensifyCrit = 0;
    // The four Percent fields start at 1 while the plain stats start at 0, so zeroing a record
    // does not bring back the state of a new one.
    float attackPercent = 1;
    float defencePercent = 1;
    float hpPercent = 1;
    float hitratePercent = 1;
    float inscription = 0;

    // Properties: plain stored values over the fields.
    int64_t Sky3() const { return sky; }
    // Works on sky, whose key is also "sky"; there is no stored value called Sky3, and sky4 is a
    // separate number.
    void Sky3(int64_t value) { sky = value; }
    float IntensifyAttack() const { return intensifyAttack; }
    void IntensifyAttack(float value) { intensifyAttack = value; }
    float IntensifyDefence() const { return intensifyDefence; }
    void IntensifyDefence(float value) { intensifyDefence = value; }
    float IntensifyDodge() const { return intensifyDodge; }
    void IntensifyDodge(float value) { intensifyDodge = value; }
    float IntensifyHitrate() const { return intensifyHitrate; }
    void IntensifyHitrate(float value) { intensifyHitrate = value; }

    // A member template cannot be virtual. Called through a BaseItem reference it visits these
    // keys alone, even if the object is an Equipment or a BaseRole, so callers need the concrete
    // type.
    template <class V>
    void Fields(V& v) {
        v("id", id);
        // The one 64-bit integer in this list; a visitor that handled it as int32_t would lose
        // values above 2147483647.
        v("sky", sky);
        v("sky4", sky4);
        v("skycount", skycount);
        v("outfield", outfield);
        v("use", use);
        v("type", type);
        v("bigtype", bigtype);
        v("madeType", madeType);
        v("nickName", nickName);
        v("oldName", oldName);
        v("ce", ce);
        v("ce2", ce2);
        v("level", level);
        v("lvv", lvv);
        v("htc", htc);
        v("chtc", chtc);
        v("shtc", shtc);
        v("hit", hit);
        v("allhit", allhit);
        v("yzyyhit", yzyyhit);
        v("xxhit", xxhit);
        v("dgjjhit", dgjjhit);
        v("tfhit", tfhit);
        v("diehit", diehit);
        v("introduce", introduce);
        v("count", count);
        v("quality", quality);
        v("boss", boss);
        v("fiveP", fiveP);
        v("lxc", lxc);
        v("smh", smh);
        v("baseAttack", baseAttack);
        v("baseDefence", baseDefence);
        v("baseDodge", baseDodge);
        v("baseHitrate", baseHitrate);
        v("baseHp", baseHp);
        v("baseCrit", baseCrit);
        // The key shares the member's spelling. Altering the string would stop it matching records
        // already written with this key.
        v("baseCritRisistance", baseCritRisistance);
        v("hitRate", hitRate);
        v("crit", crit);
        v("critRisistance", critRisistance);
        v("attack2", attack2);
        v("defence2", defence2);
        v("maxHp2", maxHp2);
        v("attack4", attack4);
        v("defence4", defence4);
        v("hp4", hp4);
        v("maxHp4", maxHp4);
        v("dodge", dodge);
        v("strongPoint", strongPoint);
        v("healthPoint", healthPoint);
        v("staminaPoint", staminaPoint);
        v("bodyPoint", bodyPoint);
        v("allPoint", allPoint);
        v("critTime", critTime);
        v("hpAbsorb", hpAbsorb);
        v("hpReply", hpReply);
        v("luck", luck);
        v("strengthenCount", strengthenCount);
        v("finalHit", finalHit);
        v("reduceHit", reduceHit);
        v("speBattleCry", speBattleCry);
        v("speNoDie", speNoDie);
        v("speGreenFire", speGreenFire);
        v("lockItem", lockItem);
        v("intensifyLV", intensifyLV);
        v("intensifyAttack", intensifyAttack);
        v("intensifyDefence", intensifyDefence);
        v("intensifyDodge", intensifyDodge);
        v("intensifyHitrate", intensifyHitrate);
        v("intensifyHp", intensifyHp);
        v("intensifyCrit", intensifyCrit);
        v("attackPercent", attackPercent);
        v("defencePercent", defencePercent);
        v("hpPercent", hpPercent);
        v("hitratePercent", hitratePercent);
        v("inscription", inscription);
    }
};

}  // namespace core
