// The saved role: the one record that holds all of the player's progress (a
// BasePlayer), with the partner record, the floor-map range, essences and meridian
// progress, activity counters and the partner's packed bags.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/json/fields.hpp"
#include "core/records/active.hpp"
#include "core/records/base_player.hpp"
#include "core/records/player_copy.hpp"

namespace core {

struct Player : BasePlayer {
    int32_t rongyu = 0;
    PlayerCopy pc;
    bool reset = false;
    bool AlreadyA = false;
    float fightspeed = 10;
    bool cdk = true;
    std::string getresources;
    std::string ip;
    std::string account;
    std::string password;
    int32_t server = 7;
    bool exchangeE = true;
    bool getgodgift = false;
    int32_t maxfloor = 5070103;
    int32_t startfloor = 5070103;
    int32_t strongOrigin = 0;
    int32_t heathOrigin = 0;
    int32_t bodyOrigin = 0;
    int32_t enduranceOrigin = 0;
    float originpoint = 0;
    int32_t progress = 0;
    Active activity;
    int32_t articlemaxlv = 0;
    bool quickFight = false;
    std::vector<int32_t> chesslog;
    std::string equipmentLoad;
    std::string bagLoad;
    int32_t updateFIX = 1;
    int32_t addgr = 1;
    int32_t eCount = 0;

    // Not saved: working values of the progression and the VIP page.
    int32_t MAXEXP = 0;  // experience-cap multiplier, computed at game start
    int32_t cvip = 0;    // VIP level shown on the VIP page
    std::string tip;     // scratch texts of the level-up
    std::string t;
    int32_t maxNum = 50;  // weekly black-market maximum of the sign-in refill
    // The blank stand-in put in place after a time anomaly of the offline reward: no save
    // path (local, timer, partner, cloud) may ever write it over the stored role.
    bool invalid = false;
    std::vector<std::string> list;
    std::vector<int64_t> listcount;

    // Properties: plain stored values over the fields.
    int32_t StrongOrigin() const { return strongOrigin; }
    void StrongOrigin(int32_t value) { strongOrigin = value; }
    int32_t HeathOrigin() const { return heathOrigin; }
    void HeathOrigin(int32_t value) { heathOrigin = value; }
    int32_t BodyOrigin() const { return bodyOrigin; }
    void BodyOrigin(int32_t value) { bodyOrigin = value; }
    int32_t EnduranceOrigin() const { return enduranceOrigin; }
    void EnduranceOrigin(int32_t value) { enduranceOrigin = value; }
    float Originpoint() const { return originpoint; }
    void Originpoint(float value) { originpoint = value; }
    int32_t Progress() const { return progress; }
    void Progress(int32_t value) { progress = value; }
    float Fightspeed() const { return fightspeed; }
    void Fightspeed(float value) { fightspeed = value; }
    int32_t Server() const { return server; }
    void Server(int32_t value) { server = value; }

    // --- Progression rules with no engine (data/progression/progression_rules.cpp) ----
    // The gold gain (times speGold when positive); the reason code is only a label.
    void AddGold(float count, int32_t type);
    void AddKillCount(int32_t count, bool boss);
    void AddKillCount(int64_t count, bool boss);
    // No level-up happens from this level on, whatever the rebirth cap.
    static int32_t maxLV() { return 749; }
    // The level cap of a rebirth count.
    static int32_t LevelCap(int32_t rb);
    void CountMaxExp();
    void SetECOUNT();
    void Cmax();
    // The VIP level from the VIP score; the next threshold as the text of a 32-bit
    // float ("Infinity" at the top level). The flag changes nothing.
    std::string UpdateVIP(int32_t flag);
    // The coloured membership label of the top bar.
    std::string GetVIP() const;
    // The monthly reset of the monthly hub's counters.
    void ResetAct();
    // The stage resets: dungeons (kind 2) back to 0 of 3 attempts, secret realms (kind 3)
    // to 0 of 1, bosses (kind 4) without a respawn time.
    void ResetCopy();
    void ResetSecret();
    void ResetBoss();
    void SetArtivalMax();
    void InitArt();
    float GetP() const;
    float CountHJ() const;
    void TotalScore();

    // --- Rules that tell the player or reach the bag: defined in the `data` library --
    // (data/progression); a program that links `core` alone never calls them.
    // Experience gain or loss with at most one level-up per call.
    void AddExp(float count, int32_t type);
    void AddExp2(float count, int32_t type) { AddExp(count, type); }
    void AddYB(float count, int32_t type);
    void AddMB(float count);
    void AddLingShi(int32_t count);
    void AddEnergy(float count, int32_t type);
    bool FullEnergy();
    std::string getME() const;
    // Recomputes every derived attribute and the combat power of this role.
    void CalculateBaseAttribute();
    // Rewards, texts and save of the level just reached.
    void Levelup();
    void AddLibraryProp(const std::string& nick, float count);
    void EnterArt();
    void NewPlayerTip();

    template <class V>
    void Fields(V& v) {
        BasePlayer::Fields(v);
        v("rongyu", rongyu);
        v("pc", pc);
        v("reset", reset);
        v("AlreadyA", AlreadyA);
        v("fightspeed", fightspeed);
        v("cdk", cdk);
        v("getresources", getresources);
        v("ip", ip);
        v("account", account);
        v("password", password);
        v("server", server);
        v("exchangeE", exchangeE);
        v("getgodgift", getgodgift);
        v("maxfloor", maxfloor);
        v("startfloor", startfloor);
        v("strongOrigin", strongOrigin);
        v("heathOrigin", heathOrigin);
        v("bodyOrigin", bodyOrigin);
        v("enduranceOrigin", enduranceOrigin);
        v("originpoint", originpoint);
        v("progress", progress);
        v("activity", activity);
        v("articlemaxlv", articlemaxlv);
        v("quickFight", quickFight);
        v("chesslog", chesslog);
        v("equipmentLoad", equipmentLoad);
        v("bagLoad", bagLoad);
        v("updateFIX", updateFIX);
        v("addgr", addgr);
        v("eCount", eCount);
    }
};

}  // namespace core
