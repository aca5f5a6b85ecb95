// The documents that all players share: the guild, the weekly world boss, the
// deification ranking, the trumpet broadcast with its maintenance switch, and the
// weekly three-camp brawl. Each document is the save slot of a fixed server account:
// a client reads the whole record, changes its copy and uploads it whole again, and the
// role server stores the same records, so both sides build them from this one list.
// The rules that change the fields belong to the features that own them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/json/fields.hpp"

namespace core {

struct Player;

// The guild's building levels.
struct GangBuild {
    // Element counters; no rule reads or raises them.
    int32_t goldAttack = 0;
    int32_t goldDefence = 0;
    int32_t goldReduce = 0;
    int32_t woodAttack = 0;
    int32_t woodDefence = 0;
    int32_t woodReduce = 0;
    int32_t waterAttack = 0;
    int32_t waterDefence = 0;
    int32_t waterReduce = 0;
    int32_t fireAttack = 0;
    int32_t fireDefence = 0;
    int32_t fireReduce = 0;
    int32_t earthAttack = 0;
    int32_t earthDefence = 0;
    int32_t earthReduce = 0;
    int32_t Level = 1;  // guild level: member cap, shop, funds cap
    int32_t Gold = 1;   // treasury level: funds cap
    int32_t Shop = 1;   // guild shop level
    // Skill buildings, turned into member bonuses by the attribute computation.
    int32_t Attack = 1;
    int32_t Defence = 1;
    int32_t HP = 1;
    int32_t Money = 1;
    int32_t Hitrate = 1;
    int32_t Dodge = 1;
    int32_t Crit = 1;
    int32_t EXP = 1;
    int32_t Reduce = 1;
    int32_t CritValue = 1;
    int32_t FinalValue = 1;
    int32_t NoDie = 1;
    int32_t GreenFire = 1;
    int32_t BattleCry = 1;

    template <class V>
    void Fields(V& v) {
        v("goldAttack", goldAttack);
        v("goldDefence", goldDefence);
        v("goldReduce", goldReduce);
        v("woodAttack", woodAttack);
        v("woodDefence", woodDefence);
        v("woodReduce", woodReduce);
        v("waterAttack", waterAttack);
        v("waterDefence", waterDefence);
        v("waterReduce", waterReduce);
        v("fireAttack", fireAttack);
        v("fireDefence", fireDefence);
        v("fireReduce", fireReduce);
        v("earthAttack", earthAttack);
        v("earthDefence", earthDefence);
        v("earthReduce", earthReduce);
        v("Level", Level);
        v("Gold", Gold);
        v("Shop", Shop);
        v("Attack", Attack);
        v("Defence", Defence);
        v("HP", HP);
        v("Money", Money);
        v("Hitrate", Hitrate);
        v("Dodge", Dodge);
        v("Crit", Crit);
        v("EXP", EXP);
        v("Reduce", Reduce);
        v("CritValue", CritValue);
        v("FinalValue", FinalValue);
        v("NoDie", NoDie);
        v("GreenFire", GreenFire);
        v("BattleCry", BattleCry);
    }
};

// One member row of a guild, and one participant row of the world boss.
//
// A row built with no arguments carries the plain defaults: that is how rows are read
// from a document, so a row that lacks a key never borrows the reading player's name
// or id. A feature that adds the player's own row builds it with FromLiveRole (or from
// a given role), which fills id, nickname, level, sect and area from the role.
struct GangGroup {
    std::string server;  // the member's area number
    std::string nickname;
    std::string id;            // the member's role id
    float level = 1;           // the member's level when last written
    int32_t contribution = 0;  // spendable guild contribution
    int32_t allCon = 0;        // lifetime contribution
    std::string art = "天山";  // the member's sect name
    int32_t idt = 1;           // post: 1 member, 6 promoted, 9 removed for a violation
    int32_t kill = 0;          // hit counters of the shared-boss fights
    int32_t k2 = 0;
    int32_t k3 = 0;
    std::string joinTime;
    int32_t nc = 0;          // day of the month of the last donation
    int32_t allCount = 0;    // fights against the shared bosses, in total
    int32_t cycleCount = 0;  // attack turns in the current boss cycle
    int32_t dayCount = 0;    // attack turns today
    float allHit = 0;
    float cycleHit = 0;                  // damage in the current boss cycle (ranking key)
    float dayHit = 0;                    // damage today
    std::string aAttack = "2019-05-23";  // date and time of the last attack

    GangGroup() = default;
    // The row of the given role: its id, nickname, level, sect name and area.
    explicit GangGroup(const Player& role);
    // The row of the live role, or a row with the plain defaults while no role is loaded.
    static GangGroup FromLiveRole();

    template <class V>
    void Fields(V& v) {
        v("server", server);
        v("nickname", nickname);
        v("id", id);
        v("level", level);
        v("contribution", contribution);
        v("allCon", allCon);
        v("art", art);
        v("idt", idt);
        v("kill", kill);
        v("k2", k2);
        v("k3", k3);
        v("joinTime", joinTime);
        v("nc", nc);
        v("allCount", allCount);
        v("cycleCount", cycleCount);
        v("dayCount", dayCount);
        v("allHit", allHit);
        v("cycleHit", cycleHit);
        v("dayHit", dayHit);
        v("aAttack", aAttack);
    }
};

// The guild document (one per guild).
struct Gang {
    std::string gangNickname;
    std::vector<std::string> Master;  // leaders, nickname "_" role id; element 0 the master
    double gangGoldCurrent = 0;       // funds
    double gangGoldMax = 0;           // funds cap
    std::string gangIcon;             // sprite name under "icon/Gang/"
    std::string gangNotice = "帮主很懒";
    GangBuild gangBuild;
    std::string ncd = "2020-10-24";  // for 5 days from it the guild boss cannot be attacked
    int32_t gangJoinLimit = 130;     // lowest role level that may join
    std::string gangId;
    int32_t gangMaxNumber = 0;  // member cap
    std::vector<GangGroup> gangNumberList;
    std::string gangCreatTime;
    bool demotion = true;                  // false once the guild is dissolved
    int32_t copyLV = 1;                    // guild boss level
    float mIndex = 1;                      // guild boss's remaining share of its hit points
    float oldhp = 0;                       // life drained by the guild boss, in percent
    std::string next = "2019-05-23";       // when the guild boss may be opened again
    std::vector<std::string> numberOfWIN;  // per kill: entries before it, "_", boss level
    std::string old;                       // the document at the last kill, gzip+Base64 JSON
    std::string url;
    std::vector<std::string> loger;     // one line per guild-boss kill
    std::string lw;                     // the killers of the guild boss
    std::vector<std::string> openBoss;  // per opening: opener's role id, "_", level

    template <class V>
    void Fields(V& v) {
        v("gangNickname", gangNickname);
        v("Master", Master);
        v("gangGoldCurrent", gangGoldCurrent);
        v("gangGoldMax", gangGoldMax);
        v("gangIcon", gangIcon);
        v("gangNotice", gangNotice);
        v("gangBuild", gangBuild);
        v("ncd", ncd);
        v("gangJoinLimit", gangJoinLimit);
        v("gangId", gangId);
        v("gangMaxNumber", gangMaxNumber);
        v("gangNumberList", gangNumberList);
        v("gangCreatTime", gangCreatTime);
        v("demotion", demotion);
        v("copyLV", copyLV);
        v("mIndex", mIndex);
        v("oldhp", oldhp);
        v("next", next);
        v("numberOfWIN", numberOfWIN);
        v("old", old);
        v("url", url);
        v("loger", loger);
        v("lw", lw);
        v("openBoss", openBoss);
    }
};

// The weekly world boss (one document for all players).
struct WorldBoss {
    std::vector<std::string> master;
    std::string gangNotice = "帮主很懒，什么都没有留下";
    int32_t gangJoinLimit = 160;
    std::string gangId;
    std::vector<GangGroup> gangNumberList;  // the participants
    std::string gangCreatTime;
    int32_t copyLV = 0;  // the boss's level
    float mIndex = 1;    // remaining share of its hit points
    std::string next = "2019-05-23";
    std::vector<std::string> numberOfWIN;  // per closed cycle or kill
    int32_t resetcd = 21600;               // seconds between two attacks of a participant
    int32_t limitAttack = 60;              // cap on a participant's attack turns
    int32_t maxhp = 70;                    // base of the boss's hit points
    bool sw = true;                        // maintenance switch: no fights while true
    bool sw2 = false;
    bool output = true;  // a fight cycle is open
    bool open = true;
    int32_t reset = 0;               // 0 fighting, 1 closed for rewards, 2 beaten
    std::string lw;                  // the killers
    std::vector<std::string> timer;  // dates on which the boss was beaten

    template <class V>
    void Fields(V& v) {
        v("master", master);
        v("gangNotice", gangNotice);
        v("gangJoinLimit", gangJoinLimit);
        v("gangId", gangId);
        v("gangNumberList", gangNumberList);
        v("gangCreatTime", gangCreatTime);
        v("copyLV", copyLV);
        v("mIndex", mIndex);
        v("next", next);
        v("numberOfWIN", numberOfWIN);
        v("resetcd", resetcd);
        v("limitAttack", limitAttack);
        v("maxhp", maxhp);
        v("sw", sw);
        v("sw2", sw2);
        v("output", output);
        v("open", open);
        v("reset", reset);
        v("lw", lw);
        v("timer", timer);
    }
};

// One row of the deification ranking.
struct DeifyGroup {
    int32_t server = 1;  // the player's area number
    std::string nick = "新手村的村长鸭";
    int32_t id = 250;  // the player's role id on the server
    float lv = 255;
    double ce = 1e19;  // combat power; rows are ranked by it
    bool ios = false;  // uploaded from an iPhone

    template <class V>
    void Fields(V& v) {
        v("server", server);
        v("nick", nick);
        v("id", id);
        v("lv", lv);
        v("ce", ce);
        v("ios", ios);
    }
};

// The deification ranking (one document for all players).
struct DeifyBase {
    std::vector<DeifyGroup> numberlist;

    template <class V>
    void Fields(V& v) {
        v("numberlist", numberlist);
    }
};

// The trumpet broadcast and the maintenance switch (one document for all players).
struct SuoNaType {
    std::string prefix = "冠名大佬";  // shown before the broadcaster's name
    std::string suffix = "已上线";    // shown after it
    bool error = false;               // maintenance: every reader shows a message and stops
    std::string effectiveTime = "2022-9-3-18-19-39";  // until when the broadcast is shown
    std::vector<std::string> numberlist;              // title "-" name "-" role id
    std::string radioID;                              // role id of the current broadcaster

    template <class V>
    void Fields(V& v) {
        v("prefix", prefix);
        v("suffix", suffix);
        v("error", error);
        v("effectiveTime", effectiveTime);
        v("numberlist", numberlist);
        v("radioID", radioID);
    }
};

// One member of a brawl camp.
struct SanGuoPerson {
    std::string id;     // role id
    int32_t level = 0;  // level at sign-up
    int32_t area = 0;   // area number
    double ce = 0;      // combat power at sign-up
    std::string nick;
    int32_t score = 0;  // points in the match
    std::string gang;   // guild name

    template <class V>
    void Fields(V& v) {
        v("id", id);
        v("level", level);
        v("area", area);
        v("ce", ce);
        v("nick", nick);
        v("score", score);
        v("gang", gang);
    }
};

// One camp of the brawl.
struct SanGuo {
    std::vector<SanGuoPerson> numberlist;  // signed up, in sign-up order
    std::string sortType = "rand";         // "rand", "ce_up", "ce_down", "level_up", "level_down"

    template <class V>
    void Fields(V& v) {
        v("numberlist", numberlist);
        v("sortType", sortType);
    }
};

// The weekly three-camp brawl (one document for all players).
struct ZhaTianBang {
    std::vector<SanGuoPerson> first;  // camp that won the last match
    std::vector<SanGuoPerson> second;
    std::vector<SanGuoPerson> third;
    SanGuo zha;                         // "炸天帮"
    SanGuo yun;                         // "云岚宗"
    SanGuo tang;                        // "唐门"
    bool error = false;                 // maintenance switch
    int32_t num = -1;                   // index of the last match held
    std::vector<std::string> FirstStr;  // winning camp's name of each match
    std::vector<std::string> SecondStr;
    std::vector<std::string> ThirdStr;
    bool alreadyReset = false;  // the week's sign-up lists were cleared
    int32_t round = 0;          // duels the last match lasted
    std::string pk;             // the last match's battle report

    template <class V>
    void Fields(V& v) {
        v("first", first);
        v("second", second);
        v("third", third);
        v("zha", zha);
        v("yun", yun);
        v("tang", tang);
        v("error", error);
        v("num", num);
        v("FirstStr", FirstStr);
        v("SecondStr", SecondStr);
        v("ThirdStr", ThirdStr);
        v("alreadyReset", alreadyReset);
        v("round", round);
        v("pk", pk);
    }
};

}  // namespace core
