// What the game screen's start-up, navigation shell and information sheet take from
// subsystems that are built beside the interface manager: the role's membership and
// monthly rules and its manual pages, the identity service (names, portraits), the cloud
// service's login data and music, and the feature panels that start-up registers and
// the tabs open.
//
// Each hook has a default that keeps the game screen playable on its own: a panel that
// does not exist yet is simply not registered, a rule that is not there leaves the role
// as it is. The subsystem that owns a service puts its own function in place when it
// starts; tests put theirs (ResetGameScreenSeams() brings every default back).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "data/records/item.hpp"
#include "data/records/player.hpp"

namespace engine {
class Node;
}

// Rules of the role record.
struct RoleRuleSeams {
    // `Player.UpdateVIP(flag)`: VIP level from the VIP score; the next threshold as text.
    // Default: the level unchanged, "".
    static std::function<std::string(Player&, int32_t flag)> UpdateVIP;
    // `Player.GetVIP`: the coloured membership label of the top bar. Default: "".
    static std::function<std::string(const Player&)> GetVIP;
    // `Player.ResetAct`: the monthly reset of the activity counters. Default: nothing.
    static std::function<void(Player&)> ResetAct;
    // `Heart.Init` on `heart1` with `newgame`: the manual pages. Default: nothing.
    static std::function<void(Player&, bool newgame)> HeartInit;
};

// The identity service `Increment` and the login data of the cloud service `LoginRole`.
struct IdentitySeams {
    // `Increment.GetName`: a random nickname. Default: one entry, drawn with the engine's
    // random source, of the packaged name list "Config/Names" (compressed, entries
    // separated by "^"), trimmed; "" when the list cannot be read.
    static std::function<std::string()> GetName;
    // `Increment.ChangeIcon(item, changeIcon)` for the live role. With no item the
    // default portrait of the role's sex (100 male, 200 female). Returns false when the
    // portrait was refused. Default: stores the number in `iconpath` when changeIcon is
    // set and shows it on "Top/Icon".
    static std::function<bool(Player&, const Item* item, bool changeIcon)> ChangeIcon;
    // The defaults below call the cloud service `LoginRole.instance` when it runs.
    // `LoginRole.getDATA(p)`: the login's last address, area, role id and account
    // written into the role. Without the service: nothing (no login).
    static std::function<void(Player&)> getDATA;
    // `LoginRole.lo`: the day count since the previous login. Without the service: 30.
    static std::function<int32_t()> lo;
    // `LoginRole.MuteMusic(change)`. Without the service: flips / applies
    // `LogSetting.music` with the engine's music service and shows "MuteBG/Stop" while
    // muted; a change saves.
    static std::function<void(bool change)> MuteMusic;
    // `LoginRole.PlayMusicByName(name)`. Without the service: nothing.
    static std::function<void(const std::string& name)> PlayMusicByName;
    // `LoginRole.GetTime(time, save)`. Without the service: nothing.
    static std::function<void(int32_t time, bool save)> GetTime;
};

// The feature panels of the game screen that start-up registers and the tabs open.
// `canvas` is the main canvas (`UIManager.tran`).
struct PanelSeams {
    static std::function<void(engine::Node& canvas)> KnapsackRegister;  // `Knapsack.Register`
    static std::function<void(engine::Node& canvas)> ShopRegister;      // `Shop.Register`
    static std::function<void()> PlayerRegister;                        // `Player.Register`
    static std::function<void(engine::Node& fight)> StartBattleRegister;  // `StartBattle.Register`
    static std::function<void(engine::Node& other)> OtherRegister;      // `Other.Register`
    static std::function<void(engine::Node& meridians)> MeridiansInit;  // `Meridians.Init`
    static std::function<void()> ActivitysInit;                         // `Activitys.Init`
    static std::function<void(bool flag)> ActivitysGS;                  // `Activitys.GS`
    // `GetNetTime.DecryptTimer`: the offline reward. May replace the live role.
    static std::function<void()> DecryptTimer;
    // `Pet.petinfo` = the role's `mo.petinfo`.
    static std::function<void(Player&)> PetAssign;
    static std::function<void()> SettingInit;                           // `Setting.Init`
    static std::function<void()> CClose;                                // `UIManager.CClose` (area switch)
    static std::function<void()> OpenRank;                              // `Ranking.OpenRank`
    // `Knapsack.OpenKnapsack(isEquipment, bigtype, p)`.
    static std::function<void(bool isEquipment, int32_t bigtype, int32_t p)> OpenKnapsack;
    // `Shop.OpenShop(bigtype, p, small2, stype)`.
    static std::function<void(int32_t, int32_t, int32_t, int32_t)> OpenShop;
    // `Player.SelectNode(name)`: a page of the role panel.
    static std::function<void(const std::string& name)> PlayerSelectNode;
    // `Player.ShowVIP(cv)`: the membership gift view.
    static std::function<void(int32_t cv)> ShowVIP;
    // `Strategy.ShowContent(index)` of the guide panel with the text shown.
    static std::function<void(const std::string& text, int32_t index)> StrategyShowContent;
    // `GangJoin.IsJoin` of the guild page (from level 130).
    static std::function<void()> GangIsJoin;
    // `StartBattle.hangup`: fights run on their own. Default: false.
    static std::function<bool()> hangup;
    // The partner interface: `StartBattle2.instance.player.nick` = name and
    // `UIManager2.UpdateTopUI`. Default: nothing.
    static std::function<void(const std::string& nickName)> PartnerOpen;
    // `OldVersion`'s partner part: the partner's level (0 without a partner), the grant
    // of the compensation and the partner dialog. Defaults: level 0, nothing.
    static std::function<float()> PartnerLevel;
    static std::function<void()> PartnerCompensation;
    static std::function<void(const std::string& text)> PartnerTip;
    // `GangJoin.Instance.gang.gangNumberList`: the contribution of the member row of the
    // role id, none when the role is not listed or there is no guild service.
    static std::function<std::optional<int32_t>(const std::string& roleId)> GangContribution;
};

void ResetGameScreenSeams();
