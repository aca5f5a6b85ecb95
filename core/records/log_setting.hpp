// Settings, daily counters, bag sizes, dates and rank places of the role (field `log`).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/json/fields.hpp"
#include "core/records/fengyun_local_player.hpp"

namespace core {

// A position in the interface (x, y, z), saved as an object with those three keys.
struct Vector3 {
    float x = 0;
    float y = 0;
    float z = 0;

    // Passes the coordinates as plain lvalues, so the same function can serve a visitor that reads
    // them and one that fills them in.
    template <class V>
    void Fields(V& v) {
        v("x", x);
        v("y", y);
        v("z", z);
    }
};

// Many members start at something other than zero or empty, so resetting one to 0 or "" by hand
// can give a state that a new record does not have. Assigning from a default-constructed
// LogSetting restores the real starting values.
struct LogSetting {
    std::vector<std::string> activelist;
    int32_t NHCount = 0;
    FengYunLocalPlayer ff;
    int32_t lzxy = 0;
    bool clearBag = true;
    int32_t clearYB = 0;
    bool canClick = true;
    int32_t nineSpeed = 3;
    int32_t battleGang = 2;
    int32_t battleHH = 4;
    int32_t maxzbHJ = 0;
    int32_t maxexpHJ = 0;
    int32_t maxgoldHJ = 0;
    int32_t maxybHJ = 0;
    int32_t maxvipHJ = 0;
    // The five cur values start at 1 and the five max values at 0. In a new record a test such as
    // curzbHJ <= maxzbHJ is therefore 1 <= 0, which is false.
    int32_t curzbHJ = 1;
    int32_t curexpHJ = 1;
    int32_t curgoldHJ = 1;
    int32_t curybHJ = 1;
    int32_t curvipHJ = 1;
    int32_t hjSize5 = 10000;
    int32_t lzIndex = 0;
    // This and the next four members are 64-bit, unlike the counters around them; passing one
    // through an int32_t can lose the upper part of a large value.
    int64_t lv = 10010;
    int64_t end = 10010;
    int64_t ans = 10010;
    int64_t sky = 10010;
    int64_t ce = 10010;
    std::string id;
    bool music = false;
    std::string account;
    int32_t gcd3 = 1;
    int32_t gx = 0;
    // The parentheses matter: they build twelve elements, all 0, with valid indexes 0 to 11. A
    // braced {12} would build a single element holding the value 12.
    std::vector<int32_t> buylog = std::vector<int32_t>(12);
    int32_t maxlogcount = 128;
    std::vector<std::string> signlist;
    // Text, not a number, so it must be compared with "1" and parsed before any arithmetic;
    // bossCopy3 and gssCode are kept the same way.
    std::string bossCopy2 = "1";
    int32_t dailySweepCount = 0;
    std::string lastSweepDate;
    std::string bossCopy3 = "1";
    std::vector<std::string> bg;
    int32_t bcCount = 3;
    int32_t bcHelp = 5;
    std::string signvip;
    // The four start and end dates are strings and are empty in a new record, so code that parses
    // them has to deal with empty text first.
    std::string vipstartdate30;
    std::string vipenddate30;
    std::string vipstartdate60;
    std::string vipenddate60;
    float maxBagCount = 100.0f;
    float maxItemBagCount = 50.0f;
    int32_t buyBagcount = 5;
    int32_t buyItemcount = 5;
    int32_t makeitemcount = 1000;
    std::string exittime;
    float maxbuyfood = 0;
    float gemstoneScore = 0;
    std::string gssCode = "1";
    int32_t orderbyarticle = 1;
    int32_t clearEquipment = 1;
    int32_t clearGems = 1;
    bool mapfilter = false;
    int32_t minlevel = 0;
    bool autoyb = false;
    bool yc2 = false;
    bool donate = false;
    std::string version;
    // With -1 as the default, a stored 0 can be told apart from a record in which this was never
    // set.
    int32_t server = -1;
    std::string birthtime;
    std::string alltime;
    int32_t action = 0;
    std::string buyspeed;
    int32_t signCount = 0;
    std::string iconlist;
    std::vector<int32_t> sidelist;
    // The braced list works because Vector3 is an aggregate, filled in the order x, y, z.
    // Reordering its members would change this position without a compile error.
    Vector3 draguiposition = {500, 500, 0};
    bool famup = false;
    int32_t dusk = 0;
    int32_t du = 0;
    std::vector<int32_t> gangboss;
    std::vector<int32_t> hh;
    std::vector<int32_t> hhr;
    std::string logger;
    std::string ol;
    int32_t a1 = 0;
    int32_t a2 = 0;
    int32_t a3 = 0;
    int32_t a4 = 0;
    int32_t a5 = 0;
    int32_t a6 = 0;
    std::string b1;
    std::string b2;
    std::string b3;
    std::string b4;
    std::string b5;
    std::string b6;
    float d1 = 0;
    float d2 = 0;
    float d3 = 0;
    float d4 = 0;
    float d5 = 0;
    float d6 = 0;
    // Score the VIP gifts are marked against when they are not granted; nothing writes it.
    int32_t vs = 0;

    // Properties: plain stored values over the fields.
    float Maxbuyfood() const { return maxbuyfood; }
    // Stores the value as given, with no clamping or rounding, so any limit has to be applied by
    // the caller. GemstoneScore does the same.
    void Maxbuyfood(float value) { maxbuyfood = value; }
    float GemstoneScore() const { return gemstoneScore; }
    void GemstoneScore(float value) { gemstoneScore = value; }

    // The key strings are written out separately from the member names. Renaming a member leaves
    // its key alone, while changing a string means that data stored under the old key no longer
    // matches. A new member also needs its own line here, or visitors never see it.
    template <class V>
    void Fields(V& v) {
        v("activelist", activelist);
        v("NHCount", NHCount);
        v("ff", ff);
        v("lzxy", lzxy);
        v("clearBag", clearBag);
        v("clearYB", clearYB);
        v("canClick", canClick);
        v("nineSpeed", nineSpeed);
        v("battleGang", battleGang);
        v("battleHH", battleHH);
        v("maxzbHJ", maxzbHJ);
        v("maxexpHJ", maxexpHJ);
        v("maxgoldHJ", maxgoldHJ);
        v("maxybHJ", maxybHJ);
        v("maxvipHJ", maxvipHJ);
        v("curzbHJ", curzbHJ);
        v("curexpHJ", curexpHJ);
        v("curgoldHJ", curgoldHJ);
        v("curybHJ", curybHJ);
        v("curvipHJ", curvipHJ);
        v("hjSize5", hjSize5);
        v("lzIndex", lzIndex);
        v("lv", lv);
        v("end", end);
        v("ans", ans);
        v("sky", sky);
        v("ce", ce);
        v("id", id);
        v("music", music);
        v("account", account);
        v("gcd3", gcd3);
        v("gx", gx);
        // The length given here equals the one in the member's initializer; change both together.
        v("buylog", buylog, fields::PadTo{12});
        v("maxlogcount", maxlogcount);
        v("signlist", signlist);
        v("bossCopy2", bossCopy2);
        v("dailySweepCount", dailySweepCount);
        v("lastSweepDate", lastSweepDate);
        v("bossCopy3", bossCopy3);
        v("bg", bg);
        v("bcCount", bcCount);
        v("bcHelp", bcHelp);
        v("signvip", signvip);
        v("vipstartdate30", vipstartdate30);
        v("vipenddate30", vipenddate30);
        v("vipstartdate60", vipstartdate60);
        v("vipenddate60", vipenddate60);
        v("maxBagCount", maxBagCount);
        v("maxItemBagCount", maxItemBagCount);
        v("buyBagcount", buyBagcount);
        v("buyItemcount", buyItemcount);
        v("makeitemcount", makeitemcount);
        v("exittime", exittime);
        v("maxbuyfood", maxbuyfood);
        v("gemstoneScore", gemstoneScore);
        v("gssCode", gssCode);
        v("orderbyarticle", orderbyarticle);
        v("clearEquipment", clearEquipment);
        v("clearGems", clearGems);
        v("mapfilter", mapfilter);
        v("minlevel", minlevel);
        v("autoyb", autoyb);
        v("yc2", yc2);
        v("donate", donate);
        v("version", version);
        v("server", server);
        v("birthtime", birthtime);
        v("alltime", alltime);
        v("action", action);
        v("buyspeed", buyspeed);
        v("signCount", signCount);
        v("iconlist", iconlist);
        v("sidelist", sidelist);
        v("draguiposition", draguiposition);
        v("famup", famup);
        v("dusk", dusk);
        v("du", du);
        v("gangboss", gangboss);
        v("hh", hh);
        v("hhr", hhr);
        v("logger", logger);
        v("ol", ol);
        v("a1", a1);
        v("a2", a2);
        v("a3", a3);
        v("a4", a4);
        v("a5", a5);
        v("a6", a6);
        v("b1", b1);
        v("b2", b2);
        v("b3", b3);
        v("b4", b4);
        v("b5", b5);
        v("b6", b6);
        v("d1", d1);
        v("d2", d2);
        v("d3", d3);
        v("d4", d4);
        v("d5", d5);
        v("d6", d6);
        v("vs", vs);
    }
};

}  // namespace core
