// The partner's record, saved as the field `pc` of Player, with its settings and logs
// (LogSetting2) and the small records it holds. The partner's bag and the pieces it
// wears in the bag are packed by the partner bag into Player.equipmentLoad / bagLoad.
// The partner's growth rules (attributes, experience, currency, titles) live with the
// partner mode; this header holds the saved fields and their defaults.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/json/fields.hpp"
#include "core/records/equipment2.hpp"

namespace core {

// Settings, totals and daily state of the partner (PlayerCopy.log).
struct LogSetting2 {
    int32_t drop = 500;  // drop threshold of the partner fights
    int64_t reduceEcount = 0;
    int64_t makeECount = 0;  // counter for new partner piece ids
    float allGold = 0;
    float allYB = 0;
    float allMB = 0;
    float alllingshi = 0;  // total partner currency gained
    float allexp = 0;      // total experience gained (after the factor)
    int32_t alltime = 0;   // minutes of partner play
    float reduceGold = 0;
    float reduceYB = 0;
    float reduceMB = 0;
    float reducelingshi = 0;   // total partner currency spent (negative sum)
    float reduceexp = 0;       // total experience lost (negative sum)
    std::string logerro;       // items a spending found no stack of
    int32_t sort = 1;          // sort mode of the partner bag
    std::string birthtime;     // partner start time
    int32_t closedTime = 0;    // offline minutes accounted
    int32_t maxClosed2 = 600;  // offline-earnings cap in minutes
    // Automatic decomposition per equipment quality 1-5; always five switches.
    std::vector<bool> clearlist = std::vector<bool>(5, false);
    std::vector<int32_t> clearCopy;  // dungeon stages cleared today
    std::vector<int32_t> clearBOSS;  // boss stages cleared today
    bool contrast = true;            // show the combat-power comparison in the bag
    int32_t equipReduce = 50;        // threshold of the enhancement's failure roll
    bool showmode = true;            // display mode of the partner screen
    int32_t goldCard = 0;            // days left of the gold card
    int32_t GemCard = 0;             // days left of the gem card
    int32_t MaxCard = 0;             // days left of the lasting card
    int32_t nextBug1 = 1;
    int32_t nextBug2 = 1;
    int32_t nextBug3 = 1;

    template <class V>
    void Fields(V& v) {
        v("drop", drop);
        v("reduceEcount", reduceEcount);
        v("makeECount", makeECount);
        v("allGold", allGold);
        v("allYB", allYB);
        v("allMB", allMB);
        v("alllingshi", alllingshi);
        v("allexp", allexp);
        v("alltime", alltime);
        v("reduceGold", reduceGold);
        v("reduceYB", reduceYB);
        v("reduceMB", reduceMB);
        v("reducelingshi", reducelingshi);
        v("reduceexp", reduceexp);
        v("logerro", logerro);
        v("sort", sort);
        v("birthtime", birthtime);
        v("closedTime", closedTime);
        v("maxClosed2", maxClosed2);
        v("clearlist", clearlist, fields::PadTo{5});
        v("clearCopy", clearCopy);
        v("clearBOSS", clearBOSS);
        v("contrast", contrast);
        v("equipReduce", equipReduce);
        v("showmode", showmode);
        v("goldCard", goldCard);
        v("GemCard", GemCard);
        v("MaxCard", MaxCard);
        v("nextBug1", nextBug1);
        v("nextBug2", nextBug2);
        v("nextBug3", nextBug3);
    }
};

// The nine gem sockets of one worn partner slot: gem ids ("0" = empty socket) and
// their attribute values. The keys stand gem1id ... gem9id, then gem1att ... gem9att.
struct GemStone2 {
    std::string gem1id = "0";
    std::string gem2id = "0";
    std::string gem3id = "0";
    std::string gem4id = "0";
    std::string gem5id = "0";
    std::string gem6id = "0";
    std::string gem7id = "0";
    std::string gem8id = "0";
    std::string gem9id = "0";
    int32_t gem1att = 0;
    int32_t gem2att = 0;
    int32_t gem3att = 0;
    int32_t gem4att = 0;
    int32_t gem5att = 0;
    int32_t gem6att = 0;
    int32_t gem7att = 0;
    int32_t gem8att = 0;
    int32_t gem9att = 0;

    // Socket i (1 to 9), as the views that walk the sockets in order look them up.
    std::string& GemId(int i) {
        std::string* ids[] = {&gem1id, &gem2id, &gem3id, &gem4id, &gem5id,
                              &gem6id, &gem7id, &gem8id, &gem9id};
        return *ids[Socket(i)];
    }
    int32_t& GemAtt(int i) {
        int32_t* atts[] = {&gem1att, &gem2att, &gem3att, &gem4att, &gem5att,
                           &gem6att, &gem7att, &gem8att, &gem9att};
        return *atts[Socket(i)];
    }

    template <class V>
    void Fields(V& v) {
        v("gem1id", gem1id);
        v("gem2id", gem2id);
        v("gem3id", gem3id);
        v("gem4id", gem4id);
        v("gem5id", gem5id);
        v("gem6id", gem6id);
        v("gem7id", gem7id);
        v("gem8id", gem8id);
        v("gem9id", gem9id);
        v("gem1att", gem1att);
        v("gem2att", gem2att);
        v("gem3att", gem3att);
        v("gem4att", gem4att);
        v("gem5att", gem5att);
        v("gem6att", gem6att);
        v("gem7att", gem7att);
        v("gem8att", gem8att);
        v("gem9att", gem9att);
    }

private:
    static int Socket(int i) {
        // A socket number outside 1-9 is a fault in the caller; stop in every build type.
        if (i < 1 || i > 9) {
            std::fprintf(stderr, "GemStone2: no socket %d\n", i);
            std::abort();
        }
        return i - 1;
    }
};

// One partner skill slot; id "0" is an empty slot.
struct SkillInfo {
    std::string id = "0";
    int32_t level = 1;

    template <class V>
    void Fields(V& v) {
        v("id", id);
        v("level", level);
    }
};

// A planting-plot record kept in the partner save; no rule of the game reads it.
struct PlantData {
    bool oldK = true;
    int32_t earthSize = 1;
    std::string plantTime;

    template <class V>
    void Fields(V& v) {
        v("oldK", oldK);
        v("earthSize", earthSize);
        v("plantTime", plantTime);
    }
};

// One entry of the partner's gained-items log: the item name and its running total.
struct LogPropAdd {
    std::string nick;
    int32_t count = 0;

    template <class V>
    void Fields(V& v) {
        v("nick", nick);
        v("count", count);
    }
};

// One entry of the partner's spent-items log: the item name and its (negative) total.
struct LogPropReduce {
    std::string nick;
    int32_t count = 0;

    template <class V>
    void Fields(V& v) {
        v("nick", nick);
        v("count", count);
    }
};

// The partner (field `pc` of Player).
struct PlayerCopy {
    int32_t id = 1000;  // partner id; Init sets the account's role id
    int32_t level = 1;
    int64_t killdog = 0;  // monsters killed by the partner
    int64_t killoff = 0;  // kills counted by the offline earnings
    int32_t joblv = 0;    // row of the job list
    std::string account;
    std::string passwor;
    int32_t area = 0;
    LogSetting2 log;
    std::vector<LogPropAdd> logadd;
    std::vector<LogPropReduce> logreduce;
    float CE3 = 0;  // partner combat power
    float ce = 600000;
    float lingshi = 0;  // partner currency
    float exp = 0;
    float maxExp = 50;
    float gold = 0;
    std::string jobs;            // "战士", "法师", "骑士", "龙语者" or empty
    int32_t jobQuality = 0;      // advancement count within the job
    std::string nick;            // partner name; Init copies the main role's nickName
    std::string nicklist = "_";  // the names the partner has had, each followed by "_"
    float attack = 20;
    float defence = 2;
    float hp = 0;
    float maxHp = 100;
    bool sex = true;
    float attackPoint = 0;
    float defencePoint = 0;
    float hpPoint = 0;
    float allPoint = 0;
    std::vector<std::string> cdklist;
    std::vector<std::string> viplist;
    std::vector<std::string> signlist;  // partner sign-in dates
    std::vector<Equipment2> equipList;  // the twelve worn slots, filled by Init
    std::vector<Equipment2> equipList2;
    // Enhancement level of each of the twelve slots; the attribute computation indexes
    // it by slot, so it always holds twelve entries.
    std::vector<int32_t> strongList = std::vector<int32_t>(12, 0);
    std::vector<GemStone2> gemList;  // the sockets of each slot, filled by Init
    // The five skill slots; the partner fight walks all five.
    std::vector<SkillInfo> skilllist = std::vector<SkillInfo>(5);
    int32_t foindex = 0;
    int32_t levelAttack = 0;
    int32_t levelDefence = 0;
    int32_t levelHP = 0;
    float finalHit = 1;
    float reduceHit = 1;
    float YB = 0;
    float MB = 0;
    std::string icon = "102";
    std::string iconFrame = "800003";
    int32_t lvv = 1;  // running total of the level numbers reached
    int32_t vip = 0;  // partner VIP level
    std::string title = "筑基一阶";
    std::string forbid;
    float logperson = 1;      // multiplier of the currency a win pays
    int32_t dayHitCount = 0;  // partner fights today
    int32_t normalLV = 5000001;
    int32_t copyLV = 1000001;
    int32_t bossLV = 2000001;
    int32_t mijingLV = 3000001;
    int32_t maxBag = 100;
    float moreExp = 1;
    float moreSkill = 1;
    int32_t autoMapBattle = 5000001;
    int32_t lingshouLV = 0;
    bool clearLST = false;
    PlantData plant;
    // Set once the partner has been made (`Init`) for this role: the partner start-up
    // makes a new partner only while it is clear. A record saved before the marker
    // existed reads it clear; start-up sets it when the record was made already.
    bool created = false;

    // --- Growth rules with no engine (data/progression/partner_rules.cpp) ------------
    // Adds to the partner currency (negative spends) and to the gained or spent total.
    float AddLingshi(float count);
    std::string GetVIP() const;
    float GetVIPATT() const;
    float GetVIPATT2() const;
    // Factors of the main role's membership grade (the live role's xo.vip).
    float GetGMATT() const;
    float GetGMATT2() const;
    // The lowest enhancement level of slots 0-7.
    int32_t GetStrongMin() const;
    std::string GetJobStr(bool prefix) const;

    // --- Rules that need the game (data/progression/partner_growth.cpp) --------------
    void Init();
    void UpdateATT();
    // The experience actually added; at most one level per call.
    float AddExp(float count);
    void LevelUp();
    void AddLibraryProp(const std::string& id, float count);

    template <class V>
    void Fields(V& v) {
        v("id", id);
        v("level", level);
        v("killdog", killdog);
        v("killoff", killoff);
        v("joblv", joblv);
        v("account", account);
        v("passwor", passwor);
        v("area", area);
        v("log", log);
        v("logadd", logadd);
        v("logreduce", logreduce);
        v("CE3", CE3);
        v("ce", ce);
        v("lingshi", lingshi);
        v("exp", exp);
        v("maxExp", maxExp);
        v("gold", gold);
        v("jobs", jobs);
        v("jobQuality", jobQuality);
        v("nick", nick);
        v("nicklist", nicklist);
        v("attack", attack);
        v("defence", defence);
        v("hp", hp);
        v("maxHp", maxHp);
        v("sex", sex);
        v("attackPoint", attackPoint);
        v("defencePoint", defencePoint);
        v("hpPoint", hpPoint);
        v("allPoint", allPoint);
        v("cdklist", cdklist);
        v("viplist", viplist);
        v("signlist", signlist);
        v("equipList", equipList);
        v("equipList2", equipList2);
        v("strongList", strongList, fields::PadTo{12});
        v("gemList", gemList);
        v("skilllist", skilllist, fields::PadTo{5});
        v("foindex", foindex);
        v("levelAttack", levelAttack);
        v("levelDefence", levelDefence);
        v("levelHP", levelHP);
        v("finalHit", finalHit);
        v("reduceHit", reduceHit);
        v("YB", YB);
        v("MB", MB);
        v("icon", icon);
        v("iconFrame", iconFrame);
        v("lvv", lvv);
        v("vip", vip);
        v("title", title);
        v("forbid", forbid);
        v("logperson", logperson);
        v("dayHitCount", dayHitCount);
        v("normalLV", normalLV);
        v("copyLV", copyLV);
        v("bossLV", bossLV);
        v("mijingLV", mijingLV);
        v("maxBag", maxBag);
        v("moreExp", moreExp);
        v("moreSkill", moreSkill);
        v("autoMapBattle", autoMapBattle);
        v("lingshouLV", lingshouLV);
        v("clearLST", clearLST);
        v("plant", plant);
        v("created", created);
    }
};

}  // namespace core
