// The shared records of partner mode that travel as the first save string of their
// fixed accounts: the faction war (FengYun) and the sea boss (NiHongBOSS), with their
// member rows. Their rules belong to partner mode; the wire shape is fixed here so the
// client and the role server read them alike.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/json/fields.hpp"

namespace core {

struct FengYunPlayer {
    int32_t lv = 1;
    int32_t id = 2;  // role id
    int32_t ce = 0;
    std::string nick;
    int32_t kill = 0;
    int32_t server = 0;  // area
    int32_t sign = 0;    // side signed up for (1 or 2)
    std::string icon = "1";

    template <class V>
    void Fields(V& v) {
        v("lv", lv);
        v("id", id);
        v("ce", ce);
        v("nick", nick);
        v("kill", kill);
        v("server", server);
        v("sign", sign);
        v("icon", icon);
    }
};

struct FengYun {
    int32_t lv = 1;
    bool reset = false;  // the current contest has been closed
    bool erro = false;
    FengYunPlayer first;
    FengYunPlayer second;
    FengYunPlayer third;
    int32_t upCount = 0;
    int32_t win = 0;  // winning side (1 or 2)
    std::vector<std::string> log;
    std::vector<FengYunPlayer> player;
    std::vector<int32_t> logWin;

    template <class V>
    void Fields(V& v) {
        v("lv", lv);
        v("reset", reset);
        v("erro", erro);
        v("first", first);
        v("second", second);
        v("third", third);
        v("upCount", upCount);
        v("win", win);
        v("log", log);
        v("player", player);
        v("logWin", logWin);
    }
};

struct NiHongPlayer {
    int32_t lv = 1;
    int32_t id = 2;
    std::string nick;
    int32_t score = 0;
    int32_t server = 0;
    int32_t round = 0;
    int64_t Whit = 0;               // total damage dealt
    std::vector<std::string> time;  // day keys on which the player fought

    template <class V>
    void Fields(V& v) {
        v("lv", lv);
        v("id", id);
        v("nick", nick);
        v("score", score);
        v("server", server);
        v("round", round);
        v("Whit", Whit);
        v("time", time);
    }
};

struct NiHongBOSS {
    int32_t lv = 1;
    int64_t hp = 0;
    std::string nick;
    int64_t maxhp = 0;
    std::vector<NiHongPlayer> player;
    bool erro = false;

    template <class V>
    void Fields(V& v) {
        v("lv", lv);
        v("hp", hp);
        v("nick", nick);
        v("maxhp", maxhp);
        v("player", player);
        v("erro", erro);
    }
};

}  // namespace core
