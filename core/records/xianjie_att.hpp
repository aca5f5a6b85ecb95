// Immortal-realm and side-feature state of the role (field `xo`): peerage, holy attire
// and sacraments, the three-sect brawl, the named-membership grade and two settings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/json/fields.hpp"

namespace core {

// Holds plain state with starting values and hands it, member by member, to a visitor. Fields is a
// template that passes each name with a mutable reference, so one list can serve a visitor that
// reads the members and one that fills them. A member left out of that list is invisible to
// visitors. The second record has nothing to visit.
struct XianJieAtt {
    int32_t gmc = 0;
    int32_t szsp = 0;
    std::string gmtime;
    int32_t sqqh = 0;
    int32_t szqh = 0;
    std::vector<int32_t> oldAcTime;
    int32_t xjC = 0;
    int32_t AllGold = 0;
    float AllYB = 0;
    float AllMB = 0;
    int32_t CuGold = 0;
    float CuYB = 0;
    float CuMB = 0;
    int32_t goldIndex = 0;
    int32_t ybIndex = 0;
    int32_t mbIndex = 0;
    bool logl = false;
    int32_t vip = 0;
    // Unlike the other flags here, this one starts true, so a fresh record has it on.
    bool suona = true;
    bool sanguo = false;
    std::string sanguoGang;
    std::vector<std::string> sgReward;
    bool mobai = false;
    int32_t sanguoYa = 0;
    std::string sgYA;
    // Parentheses matter: (210) makes 210 zeros, while {210} would make one element of value 210.
    std::vector<int32_t> holyatt2 = std::vector<int32_t>(210);
    std::vector<int32_t> sacraments2 = std::vector<int32_t>(210);
    std::vector<int32_t> petHelp = std::vector<int32_t>(50);
    std::vector<int32_t> fireInfinite = std::vector<int32_t>(50);
    // vector<bool> packs its elements, so indexing gives a proxy object and a bool& cannot bind to
    // one.
    std::vector<bool> szZhuLing = std::vector<bool>(27, false);

    template <class V>
    void Fields(V& v) {
        v("gmc", gmc);
        v("szsp", szsp);
        v("gmtime", gmtime);
        v("sqqh", sqqh);
        v("szqh", szqh);
        v("oldAcTime", oldAcTime);
        v("xjC", xjC);
        v("AllGold", AllGold);
        v("AllYB", AllYB);
        v("AllMB", AllMB);
        v("CuGold", CuGold);
        v("CuYB", CuYB);
        v("CuMB", CuMB);
        v("goldIndex", goldIndex);
        v("ybIndex", ybIndex);
        v("mbIndex", mbIndex);
        v("logl", logl);
        v("vip", vip);
        v("suona", suona);
        v("sanguo", sanguo);
        v("sanguoGang", sanguoGang);
        v("sgReward", sgReward);
        v("mobai", mobai);
        v("sanguoYa", sanguoYa);
        v("sgYA", sgYA);
        // The PadTo size repeats the member's initial length, here 210; change both together.
        // oldAcTime and sgReward have no such size and start empty, so check their length before
        // indexing.
        v("holyatt2", holyatt2, fields::PadTo{210});
        v("sacraments2", sacraments2, fields::PadTo{210});
        v("petHelp", petHelp, fields::PadTo{50});
        v("fireInfinite", fireInfinite, fields::PadTo{50});
        v("szZhuLing", szZhuLing, fields::PadTo{27});
    }
};

// A record without fields (field `shenz` of the role), saved as an empty object.
struct ShenZhou {
    // The empty body still lets a template that calls Fields on a record compile for this type.
    template <class V>
    void Fields(V&) {}
};

}  // namespace core
