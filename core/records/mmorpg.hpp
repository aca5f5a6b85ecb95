// The role's catch-all record of later-added counters (field `mo`), with the pet
// records it holds: the commander pet, the kennel and the body-tempering entries.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/json/fields.hpp"
#include "core/records/skill.hpp"

namespace core {

// The commander pet (field `petinfo` of MMOrpg).
struct PetInfo {
    int32_t petLV = 1;
    float petExp = 0;
    std::string nick2 = "利爪猫";
    // A plain number, separate from the 72 pet slots, which live in the Kennel1 that MMOrpg holds
    // as kenl.
    int32_t kennel = 1;
    int32_t kc = 0;
    int32_t a1 = 0;
    int32_t a2 = 0;
    int32_t a3 = 0;
    int32_t a4 = 0;
    float att = 0;

    // Visits all ten members of the pet under their own names; MMOrpg::Fields passes the whole
    // record under "petinfo", so these keys belong to that nested record and do not clash with
    // keys of the outer one.
    template <class V>
    void Fields(V& v) {
        v("petLV", petLV);
        v("petExp", petExp);
        v("nick2", nick2);
        v("kennel", kennel);
        v("kc", kc);
        v("a1", a1);
        v("a2", a2);
        v("a3", a3);
        v("a4", a4);
        v("att", att);
    }
};

// The pet kennel (field `kenl` of MMOrpg): 72 pet slots. Pet k is saved under the keys
// "pk" (summons so far, -1 before the first) and "plk" (its level); the slots are held
// as arrays, p[k - 1] and pl[k - 1], so the pet rules can walk them by number.
struct Kennel1 {
    // Sets the size of both slot arrays and both key tables. Raising it without adding names still
    // compiles, but leaves null pointers at the end of kP and kPL, which Fields would pass on as
    // keys. Lowering it fails to compile, because the tables then have too many initializers.
    static constexpr int kPets = 72;

    int32_t curP = 1;
    int32_t sgl = 0;
    int32_t gl = 0;
    // Starts at -1 so that a pet never summoned differs from one whose count is 0. Levels have no
    // such marker and start at 0.
    std::array<int32_t, kPets> p = FilledSlots(-1);
    std::array<int32_t, kPets> pl = FilledSlots(0);

    // Pet k, numbered from 1 as the saved keys are.
    int32_t& P(int k) { return p.at(static_cast<std::size_t>(k - 1)); }
    // Returns a reference, so callers can change the level in place. Valid numbers are 1 to 72:
    // PL(1) is pl[0] and PL(72) is pl[71]. PL(0) turns into a huge index after the cast and PL(73)
    // into index 72, and at() throws std::out_of_range for both. P follows the same rule.
    int32_t& PL(int k) { return pl.at(static_cast<std::size_t>(k - 1)); }

    template <class V>
    void Fields(V& v) {
        // The names are spelled out as literals with static lifetime, so no key is built at run
        // time and a visitor may hold on to the pointer. Their order must match the slots, since a
        // swapped pair would exchange two pets in the saved data.
        static constexpr const char* kP[kPets] = {
            "p1",  "p2",  "p3",  "p4",  "p5",  "p6",  "p7",  "p8",  "p9",  "p10", "p11", "p12",
            "p13", "p14", "p15", "p16", "p17", "p18", "p19", "p20", "p21", "p22", "p23", "p24",
            "p25", "p26", "p27", "p28", "p29", "p30", "p31", "p32", "p33", "p34", "p35", "p36",
            "p37", "p38", "p39", "p40", "p41", "p42", "p43", "p44", "p45", "p46", "p47", "p48",
            "p49", "p50", "p51", "p52", "p53", "p54", "p55", "p56", "p57", "p58", "p59", "p60",
            "p61", "p62", "p63", "p64", "p65", "p66", "p67", "p68", "p69", "p70", "p71", "p72"};
        static constexpr const char* kPL[kPets] = {
            "pl1",  "pl2",  "pl3",  "pl4",  "pl5",  "pl6",  "pl7",  "pl8",  "pl9",  "pl10", "pl11",
            "pl12", "pl13", "pl14", "pl15", "pl16", "pl17", "pl18", "pl19", "pl20", "pl21", "pl22",
            "pl23", "pl24", "pl25", "pl26", "pl27", "pl28", "pl29", "pl30", "pl31", "pl32", "pl33",
            "pl34", "pl35", "pl36", "pl37", "pl38", "pl39", "pl40", "pl41", "pl42", "pl43", "pl44",
            "pl45", "pl46", "pl47", "pl48", "pl49", "pl50", "pl51", "pl52", "pl53", "pl54", "pl55",
            "pl56", "pl57", "pl58", "pl59", "pl60", "pl61", "pl62", "pl63", "pl64", "pl65", "pl66",
            "pl67", "pl68", "pl69", "pl70", "pl71", "pl72"};
        v("curP", curP);
        v("sgl", sgl);
        v("gl", gl);
        // Here k counts from 0, unlike in P and PL: k = 0 pairs "p1" with p[0] and k = 71 pairs
        // "p72" with p[71]. All summon counts are visited before the first level.
        for (int k = 0; k < kPets; ++k) v(kP[k], p[k]);
        for (int k = 0; k < kPets; ++k) v(kPL[k], pl[k]);
    }

private:
    // Gives every slot the same value. A braced initializer such as {-1} on the array would set
    // only the first slot and leave the other 71 at 0.
    static constexpr std::array<int32_t, kPets> FilledSlots(int32_t value) {
        std::array<int32_t, kPets> slots{};
        slots.fill(value);
        return slots;
    }
};

// One body-tempering entry (the list `LT` of MMOrpg).
struct LianTi {
    int32_t lv = 0;
    std::string nick;

    // Declaring the other constructor removes the implicit default one, which a vector needs to
    // create elements when it is resized. An entry made this way has level 0 and an empty name.
    LianTi() = default;
    // Takes the name by value and moves it into place; the braced pairs in DefaultLianTi go
    // through this constructor.
    LianTi(int32_t level, std::string name) : lv(level), nick(std::move(name)) {}

    template <class V>
    void Fields(V& v) {
        v("lv", lv);
        v("nick", nick);
    }
};

// Holds its pet records, lists and skills by value, so copying an MMOrpg copies them all and
// changes to the copy do not reach the source. Several counters start above zero, so clearing them
// to 0 does not bring back the state of a new role.
struct MMOrpg {
    int32_t ajms = 0;
    int32_t setLQ = 0;
    int32_t allLS = 0;
    std::string nickList;
    int32_t buffd = 0;
    int32_t soarState = 0;
    int32_t xxs = 0;
    int32_t jbsd = 0;
    int32_t longWenHJ = 0;
    int32_t zhuQueBZ = 0;
    int32_t shenQiSP = 0;
    int32_t shenJiBsjh = 0;
    int32_t fuBenKa = 0;
    int32_t miJingKa = 0;
    int32_t bOSSKa = 0;
    int32_t xinFaZhiSheng = 0;
    int32_t yiWanYB = 0;
    int32_t qingJiao = 0;
    int32_t yuXiang = 0;
    int32_t chaoFan = 0;
    int32_t gaLi = 0;
    int32_t shenHaoLB = 0;
    int32_t fBLV = 0;
    int32_t baBSJH = 0;
    int32_t xuBSJH = 0;
    int32_t chaoTuoBSJH = 0;
    int32_t tianLingDan = 0;
    float maxExp = 1;
    PetInfo petinfo;
    // Each new record builds its own list, so raising a level in one role leaves the others alone.
    std::vector<LianTi> LT = DefaultLianTi();
    Kennel1 kenl;
    int32_t nVa = 0;
    int32_t nbv = 0;
    int32_t nC = 0;
    int32_t nD = 0;
    int32_t nE = 0;
    int32_t nF = 0;
    std::vector<int32_t> normalLV;
    std::vector<int32_t> copy1;
    std::vector<int32_t> copy2;
    std::vector<int32_t> copy3;
    std::vector<int32_t> copy4;
    std::vector<int32_t> copy5;
    std::vector<int32_t> copy6;
    std::vector<int32_t> Fam;
    std::vector<int32_t> boss;
    bool clear = true;
    int32_t jinmai = 0;
    int32_t vipscore = 0;
    int32_t oldID = 0;
    int32_t oldVV = 0;
    // A different member from the vector vvn further down. Their keys differ only in case, so a
    // lookup that ignores case would mix up a number and a list.
    int32_t vvN = 0;
    int32_t lv1 = 21;
    int32_t lv2 = 21;
    int32_t lv3 = 21;
    int32_t lv4 = 21;
    int32_t lv5 = 21;
    // The numbering runs on from lv1 to lv5, but the prefix and the starting value both change: 21
    // for the first five, 1029 for lvv6 to lvv10.
    int32_t lvv6 = 1029;
    int32_t lvv7 = 1029;
    int32_t lvv8 = 1029;
    int32_t lvv9 = 1029;
    int32_t lvv10 = 1029;
    int32_t gj98 = 5;
    bool cly = false;
    int32_t HJcount = 70;
    std::vector<std::string> hotNick;
    int32_t uHH = 0;
    std::vector<int32_t> uhhL;
    std::vector<Skill> skillList;
    std::vector<Skill> alreadySkill;
    int32_t vTip = 3;
    int32_t lb1 = 20;
    int32_t lb2 = 20;
    int32_t lb3 = 20;
    int32_t lb4 = 20;
    std::vector<int32_t> vvn;
    int32_t vvl = 0;
    int32_t soarCount = 30;
    int32_t HJRound = 30;
    int32_t HJBC = 0;
    int32_t strgem = 0;
    int32_t hsCount = 0;
    int32_t GWL1 = 0;
    int32_t AGWL1 = 0;
    int32_t GDay = 0;
    int32_t HN1 = 0;
    int32_t HN2 = 0;
    int32_t HN3 = 0;
    int32_t TN1 = 0;
    int32_t TN2 = 0;
    int32_t TN3 = 0;
    int32_t TN4 = 0;
    int32_t TN5 = 0;
    int32_t TN6 = 0;
    int32_t TN7 = 0;
    std::string GActive;
    int32_t reward = 100;
    int32_t Armb = 0;   // selects the food-stack limit of the sweeps; nothing writes it
    int32_t LJDAY = 0;  // sign-in reset cards used
    // 1 only while the resource recycling spends the sign-in reset cards, 2 afterwards.
    int32_t LJDAY3 = 0;
    // YBn: monthly ingot pack n bought this month (1) or not (0).
    int32_t YB1 = 0;
    int32_t YB2 = 0;
    int32_t YB3 = 0;
    int32_t YB4 = 0;
    int32_t YB5 = 0;
    int32_t YB6 = 0;

    // The eight body-tempering entries of a new role, in their fixed order, at level 0.
    static std::vector<LianTi> DefaultLianTi() {
        // Position is the only thing that sets these entries apart besides the name, so code that
        // uses an index, such as LT[2] for "炼体", depends on this order. Insert nothing in the
        // middle.
        return {{0, "星芒"}, {0, "惩戒"}, {0, "炼体"}, {0, "破甲"},
                {0, "神威"}, {0, "守护"}, {0, "破绽"}, {0, "虚弱"}};
    }

    // petinfo, LT, kenl, skillList and alreadySkill are not plain values, so the visitor has to
    // descend into records and lists of records as well as handle numbers, flags and text.
    template <class V>
    void Fields(V& v) {
        v("ajms", ajms);
        v("setLQ", setLQ);
        v("allLS", allLS);
        v("nickList", nickList);
        v("buffd", buffd);
        v("soarState", soarState);
        v("xxs", xxs);
        v("jbsd", jbsd);
        v("longWenHJ", longWenHJ);
        v("zhuQueBZ", zhuQueBZ);
        v("shenQiSP", shenQiSP);
        v("shenJiBsjh", shenJiBsjh);
        v("fuBenKa", fuBenKa);
        v("miJingKa", miJingKa);
        v("bOSSKa", bOSSKa);
        v("xinFaZhiSheng", xinFaZhiSheng);
        v("yiWanYB", yiWanYB);
        v("qingJiao", qingJiao);
        v("yuXiang", yuXiang);
        v("chaoFan", chaoFan);
        v("gaLi", gaLi);
        v("shenHaoLB", shenHaoLB);
        v("fBLV", fBLV);
        v("baBSJH", baBSJH);
        v("xuBSJH", xuBSJH);
        v("chaoTuoBSJH", chaoTuoBSJH);
        v("tianLingDan", tianLingDan);
        v("maxExp", maxExp);
        v("petinfo", petinfo);
        // Eight is the number of entries DefaultLianTi returns; adding an entry there means
        // raising this number too.
        v("LT", LT, fields::PadTo{8});
        v("kenl", kenl);
        v("nVa", nVa);
        v("nbv", nbv);
        v("nC", nC);
        v("nD", nD);
        v("nE", nE);
        v("nF", nF);
        v("normalLV", normalLV);
        v("copy1", copy1);
        v("copy2", copy2);
        v("copy3", copy3);
        v("copy4", copy4);
        v("copy5", copy5);
        v("copy6", copy6);
        v("Fam", Fam);
        v("boss", boss);
        v("clear", clear);
        v("jinmai", jinmai);
        v("vipscore", vipscore);
        v("oldID", oldID);
        v("oldVV", oldVV);
        v("vvN", vvN);
        v("lv1", lv1);
        v("lv2", lv2);
        v("lv3", lv3);
        v("lv4", lv4);
        v("lv5", lv5);
        v("lvv6", lvv6);
        v("lvv7", lvv7);
        v("lvv8", lvv8);
        v("lvv9", lvv9);
        v("lvv10", lvv10);
        v("gj98", gj98);
        v("cly", cly);
        v("HJcount", HJcount);
        v("hotNick", hotNick);
        v("uHH", uHH);
        v("uhhL", uhhL);
        v("skillList", skillList);
        v("alreadySkill", alreadySkill);
        v("vTip", vTip);
        v("lb1", lb1);
        v("lb2", lb2);
        v("lb3", lb3);
        v("lb4", lb4);
        // The lower-case key belongs to the list; the number vvN was visited earlier under "vvN".
        v("vvn", vvn);
        v("vvl", vvl);
        v("soarCount", soarCount);
        v("HJRound", HJRound);
        v("HJBC", HJBC);
        v("strgem", strgem);
        v("hsCount", hsCount);
        v("GWL1", GWL1);
        v("AGWL1", AGWL1);
        v("GDay", GDay);
        v("HN1", HN1);
        v("HN2", HN2);
        v("HN3", HN3);
        v("TN1", TN1);
        v("TN2", TN2);
        v("TN3", TN3);
        v("TN4", TN4);
        v("TN5", TN5);
        v("TN6", TN6);
        v("TN7", TN7);
        v("GActive", GActive);
        v("reward", reward);
        v("Armb", Armb);
        v("LJDAY", LJDAY);
        v("LJDAY3", LJDAY3);
        // The six pack flags are separate keys, not a list, so a seventh pack would need a new
        // member and a new line here.
        v("YB1", YB1);
        v("YB2", YB2);
        v("YB3", YB3);
        v("YB4", YB4);
        v("YB5", YB5);
        v("YB6", YB6);
    }
};

}  // namespace core
