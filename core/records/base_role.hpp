// The role record's second link (a BaseItem): currencies, energy, experience, titles,
// counters, reward lists and the sub-records. Also the root of the stage monsters,
// with the strength operations that make a monster an elite or a lord.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/fields.hpp"
#include "core/records/base_item.hpp"
#include "core/records/enums.hpp"
#include "core/records/log3.hpp"
#include "core/records/log_copy.hpp"
#include "core/records/log_setting.hpp"
#include "core/records/mmorpg.hpp"
#include "core/records/xianjie_att.hpp"

namespace core {

// Adds currencies, energy, experience, titles, reward lists and nested records to BaseItem, for
// both the role and the stage monsters. Its Fields visits the BaseItem keys and then its own,
// handing each member over by reference. The accessors are bare reads and writes, so rules such as
// a ceiling on energy or a balance that stays above zero belong to the callers. The strength
// operations are the methods that change several fields together: they extend the inherited
// nickName, scale an inherited stat or the gold, and may scale the experience as well.
struct BaseRole : BaseItem {
    Log3 log3;
    LogSetting log;
    int32_t eMax = 10000000;
    int32_t petIndex5 = 0;
    int32_t pet5 = 0;
    float notAttack = 0;
    float gold = 0;
    int32_t lastOv = 0;
    std::string mgmg;
    float friendValue = 0;
    float justice = 0;
    // Starts just above zero, so a test for exp equal to 0 fails on a new record.
    float exp = 0.0002f;
    float hp = 0;
    int32_t iconpath = 100;
    int32_t iconside = 0;
    std::vector<int32_t> titles;
    int32_t title = 999;
    // NONE is -100, not 0, and 0 is a real sect. Check for NONE before using the value as an
    // index.
    Art art = Art::NONE;
    std::string artstr;
    std::string address;
    std::string currentMonsterID;
    bool sex = true;
    float grade = 0;
    std::string office = "无";
    std::string gang;
    std::string gangnickname = "无";
    // Held as text with no leading zeros in month or hour, so comparing two such strings does not
    // order them by time: month 10 would sort before month 3.
    std::string gangcd = "2019/3/1 8:44:11";
    float officeLevel = 0;
    std::string artAttribute;
    float YB = 0;
    int32_t huoli = 0;
    int32_t cSign = 1000;
    std::string YY = "-";
    int32_t sY = 0;
    int32_t gy = 0;
    float k2b = 0;
    int32_t VB = 0;
    float MB = 0;
    float allMB = 0;
    double vipscore = 0;
    int32_t vY = 0;
    int32_t creat = -1;
    std::vector<int32_t> ll;
    int32_t lingshi = 0;
    XianJieAtt xo;
    ShenZhou shenz;
    MMOrpg mo;
    std::vector<LogCopy> logCopy;
    std::vector<LogCopy> bossCopy;
    std::vector<LogCopy> secretCopy;
    std::vector<LogCopy> logcollection;
    // Starts equal to maxenergy. The two are independent afterwards: neither setter compares them,
    // so lowering the maximum leaves energy above it.
    float energy = 86400;
    float maxenergy = 86400;
    float alreadyenergy = 0;
    float excessenergy = 1;
    std::vector<std::string> reward2;
    std::vector<std::string> reward;
    std::vector<std::string> lr;
    // A list of strings, unrelated in type to the Active record.
    std::vector<std::string> active;
    std::vector<std::string> bossWin;
    std::vector<std::string> overloadWin;
    float killDogCount = 0;
    float killbosscount = 0;
    float answerScore = 0;
    float AnswerScore2 = 0;
    float endlessScore = 0;
    float EndlessScore2 = 0;
    std::string magicevent;
    int32_t readNum = 0;
    Rebirth rb = Rebirth::Zero;
    int32_t abc = 1;
    float abd = 1;
    int32_t abe = 1;
    // Differs from vipscore by the case of one letter, and both are stored. This one starts at
    // 20000000 and has no accessor.
    double Vipscore = 20000000;

    // Properties: plain stored values over the fields.
    int32_t LingShi() const { return lingshi; }
    void LingShi(int32_t value) { lingshi = value; }
    float yB() const { return YB; }
    void yB(float value) { YB = value; }
    float kkb() const { return k2b; }
    void kkb(float value) { k2b = value; }
    double Vipscore2() const { return vipscore; }
    // Writes vipscore, not Vipscore.
    void Vipscore2(double value) { vipscore = value; }
    // Reads answerScore. AnswerScore2 is a stored field of its own, despite the similar name, and
    // the same holds for EndlessScore() and EndlessScore2.
    float AnswerScore3() const { return answerScore; }
    void AnswerScore3(float value) { answerScore = value; }
    float EndlessScore() const { return endlessScore; }
    void EndlessScore(float value) { endlessScore = value; }
    float Gold() const { return gold; }
    void Gold(float value) { gold = value; }
    float Exp() const { return exp; }
    void Exp(float value) { exp = value; }
    float Killbosscount() const { return killbosscount; }
    void Killbosscount(float value) { killbosscount = value; }
    // The count behind this pair is killDogCount; boss kills are held apart in killbosscount.
    float Killcount() const { return killDogCount; }
    void Killcount(float value) { killDogCount = value; }
    float Energy() const { return energy; }
    void Energy(float value) { energy = value; }
    int32_t Gy() const { return gy; }
    void Gy(int32_t value) { gy = value; }
    float Maxenergy() const { return maxenergy; }
    void Maxenergy(float value) { maxenergy = value; }
    float Excessenergy() const { return excessenergy; }
    void Excessenergy(float value) { excessenergy = value; }
    float Alreadyenergy() const { return alreadyenergy; }
    void Alreadyenergy(float value) { alreadyenergy = value; }

    // Strength operations on a freshly built stage monster (elite and lord roll).
    // GetName appends the tier's decoration around mark to nickName and returns the
    // tier's multiplier.
    float GetName(MonsterStrength ms, std::string_view mark);
    // The operations can be combined on one monster, and their effects multiply. Two calls at
    // Normal with addexp set raise the experience by 1.2 x 1.2 = 1.44 and leave two tags on the
    // name.
    void StrengthenAttack(MonsterStrength ms, bool addexp);
    void StrengthenDefence(MonsterStrength ms, bool addexp);
    // Also overwrites hp with the new maxHp2, so damage taken before the call is lost; call it
    // while the monster is still being built.
    void StrengthenHp(MonsterStrength ms, bool addexp);
    void StrengthenGold(MonsterStrength ms, bool addexp);
    // Has no addexp flag because the experience is scaled on every call, and gold is raised along
    // with it.
    void StrengthenExp(MonsterStrength ms);

    std::string GetStrengthenCount() const { return {}; }

    template <class V>
    void Fields(V& v) {
        // The base has to be named: this Fields hides the inherited one, and an unqualified call
        // would recurse without end. It also has to come first to keep the BaseItem keys at the
        // front.
        BaseItem::Fields(v);
        // Nested records, lists and enums go to the visitor whole, so it needs a way to handle
        // each of those types as well as plain numbers and text.
        v("log3", log3);
        v("log", log);
        v("eMax", eMax);
        v("petIndex5", petIndex5);
        v("pet5", pet5);
        v("notAttack", notAttack);
        v("gold", gold);
        v("lastOv", lastOv);
        v("mgmg", mgmg);
        v("friendValue", friendValue);
        v("justice", justice);
        v("exp", exp);
        v("hp", hp);
        v("iconpath", iconpath);
        v("iconside", iconside);
        v("titles", titles);
        v("title", title);
        // Enum fields are saved as their integer values, so renumbering the members of Art or
        // Rebirth would change the meaning of existing records.
        v("art", art);
        v("artstr", artstr);
        v("address", address);
        v("currentMonsterID", currentMonsterID);
        v("sex", sex);
        v("grade", grade);
        v("office", office);
        v("gang", gang);
        v("gangnickname", gangnickname);
        v("gangcd", gangcd);
        v("officeLevel", officeLevel);
        v("artAttribute", artAttribute);
        v("YB", YB);
        v("huoli", huoli);
        v("cSign", cSign);
        v("YY", YY);
        v("sY", sY);
        v("gy", gy);
        v("k2b", k2b);
        v("VB", VB);
        v("MB", MB);
        v("allMB", allMB);
        // Keys must be matched with case kept, or this one and "Vipscore" at the end of the list
        // would collide.
        v("vipscore", vipscore);
        v("vY", vY);
        v("creat", creat);
        v("ll", ll);
        v("lingshi", lingshi);
        v("xo", xo);
        v("shenz", shenz);
        v("mo", mo);
        v("logCopy", logCopy);
        v("bossCopy", bossCopy);
        v("secretCopy", secretCopy);
        v("logcollection", logcollection);
        v("energy", energy);
        v("maxenergy", maxenergy);
        v("alreadyenergy", alreadyenergy);
        v("excessenergy", excessenergy);
        v("reward2", reward2);
        v("reward", reward);
        v("lr", lr);
        v("active", active);
        v("bossWin", bossWin);
        v("overloadWin", overloadWin);
        v("killDogCount", killDogCount);
        v("killbosscount", killbosscount);
        v("answerScore", answerScore);
        v("AnswerScore2", AnswerScore2);
        v("endlessScore", endlessScore);
        v("EndlessScore2", EndlessScore2);
        v("magicevent", magicevent);
        v("readNum", readNum);
        v("rb", rb);
        v("abc", abc);
        v("abd", abd);
        v("abe", abe);
        v("Vipscore", Vipscore);
    }
};

}  // namespace core
