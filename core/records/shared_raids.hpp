// The two boss records that the players of all areas share: the city boss (one damage row
// per fighter) and the team raids (one boss copy per raid team). Each is the save slot of
// a fixed server account, read whole, changed and uploaded whole again; the fields below
// are the keys of their JSON text in this order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/json/fields.hpp"

namespace core {

// One fighter of the city boss, found by the role id.
struct CityGroup {
    int32_t server = 1;
    std::string nick = "砚.无名";
    int32_t id = 250;
    int32_t lv = 255;
    std::string art = "天山";
    std::string aAttack;  // the day numbers attacked, each followed by "-"
    int64_t hit = 0;      // the score of the boss's hit points and of the ranking
    int64_t cNum = 0;
    int64_t cANum = 0;

    template <class V>
    void Fields(V& v) {
        v("server", server);
        v("nick", nick);
        v("id", id);
        v("lv", lv);
        v("art", art);
        v("aAttack", aAttack);
        v("hit", hit);
        v("cNum", cNum);
        v("cANum", cANum);
    }
};

struct CityWolrdBoss {
    std::vector<CityGroup> numberlist;
    int32_t lv = 0;  // the record creator's boss level; no upload while it is 0 or less
    float cHp = 1;   // remaining share: 1 full, 2 beaten in a fight
    std::vector<std::string> winNum;
    int32_t maxHp = 5000;
    bool error = false;          // maintenance: no fight, no ranking
    std::vector<int32_t> timer;  // week indices of the fights that beat the boss
    int32_t lastResetWeek = 2;   // 0 a reset is due, 1 it ran, 2 a new record

    template <class V>
    void Fields(V& v) {
        v("numberlist", numberlist);
        v("lv", lv);
        v("cHp", cHp);
        v("winNum", winNum);
        v("maxHp", maxHp);
        v("error", error);
        v("timer", timer);
        v("lastResetWeek", lastResetWeek);
    }
};

// A member of a raid team: its server role id, its role record's id, its fight's damage.
struct PlayerHit {
    std::string id = "0";
    std::string di = "0";
    float hit = 0;
    std::string nick;

    template <class V>
    void Fields(V& v) {
        v("id", id);
        v("di", di);
        v("hit", hit);
        v("nick", nick);
    }
};

// The creator of a raid copy; its id is the team's key.
struct Captain {
    std::string id = "10000";
    std::string masterNick;
    float ce = 0;
    int32_t area = 0;

    template <class V>
    void Fields(V& v) {
        v("id", id);
        v("masterNick", masterNick);
        v("ce", ce);
        v("area", area);
    }
};

// One boss copy, the target of one raid team.
struct BOSSItem {
    std::string nickname;  // the difficulty's text, also the monster's name
    float mIndex = 1;      // remaining share of the monster's hit points
    int32_t id = 1;        // difficulty 0 to 9
    std::string title;     // the team's title, the monster's introduction
    int32_t maxPeople = 300;
    int32_t minPeople = 300;  // fewest members for which a cleared copy pays
    std::string kill;         // "<role id>+<combat power>" of the clearing fight
    std::vector<PlayerHit> lsp;
    Captain captain;
    bool error = false;       // maintenance of the copy
    std::string cTime = "1";  // creation time; "1" never stamped

    template <class V>
    void Fields(V& v) {
        v("nickname", nickname);
        v("mIndex", mIndex);
        v("id", id);
        v("title", title);
        v("maxPeople", maxPeople);
        v("minPeople", minPeople);
        v("kill", kill);
        v("lsp", lsp);
        v("captain", captain);
        v("error", error);
        v("cTime", cTime);
    }
};

// The open raid copies of all areas. A stored text without the list reads like a failed
// read: its readers test for the key before they read the record.
struct TeamBoss {
    std::vector<BOSSItem> boss;

    template <class V>
    void Fields(V& v) {
        v("boss", boss);
    }
};

}  // namespace core
