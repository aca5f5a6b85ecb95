// Stand-ins for the services of neighbouring subsystems that the hub (HelloBmob) and the
// interface manager (UIManager) call: the cloud service, the partner mode, the bag and
// the item table, the role's progression rules, the boot and loading scripts and the
// native bridge. Each hook has a neutral default, so the hub runs on its own; the
// subsystem that owns the real service replaces its hooks when it starts, and tests put
// their own in place (ResetUiSeams() brings every default back).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cloud/wire/wire_records.hpp"
#include "data/records/equipment.hpp"
#include "data/records/item.hpp"
#include "data/records/player.hpp"
#include "data/records/player_copy.hpp"
#include "data/save/save_strings.hpp"

namespace engine {
class Node;
}

// The cloud service `LoginRole.instance`.
struct CloudSeams {
    // The game clock `nowtime`: the server's time on the UTC+8 wall clock. Default:
    // 1970-01-01 08:00, the clock before any reply has set it.
    static std::function<std::chrono::local_seconds()> nowtime;
    // The notice account's record `notice` (operator's notice text in playerData1,
    // newest app version in playerData2); null until it has been read after login.
    static std::function<const PGSave*()> notice;
    // The notice switch record `kn`; null until read.
    static std::function<const YCNotice*()> kn;
    // `pdd.areaId`, the player's area. Default 0.
    static std::function<int32_t()> areaId;
    // `Merge`: the area as shown. Default: unchanged.
    static std::function<int32_t(int32_t)> Merge;
    // `UpdateRoleIEnumerator`: starts the upload of the three save strings as the
    // player's cloud save. Default: nothing is uploaded.
    static std::function<void(const SaveStrings&)> UpdateRole;
};

// The partner mode (`StartBattle2.instance.player`, `Knapsack2.SaveGame`).
struct PartnerSeams {
    // The live partner record; null while the partner interface does not exist.
    static std::function<PlayerCopy*()> livePartner;
    // The partner save: packs the partner's bags into the role, then asks the main save
    // trigger with the same flag. Default: the main save trigger alone.
    static std::function<void(bool cloud)> SaveGame;
};

// The bag (`Knapsack`) and the item table (`LoadConfig.library`).
struct BagSeams {
    // `Knapsack.equipmentList`: the unworn equipment pieces; null when no bag exists.
    static std::function<std::vector<Equipment>*()> equipmentList;
    // `Knapsack.itemList`: the bag stacks; null when no bag exists.
    static std::function<std::vector<Item>*()> itemList;
    // The first item definition, in the order the table was loaded, that the test
    // accepts; null when none does or no table is loaded.
    static std::function<const Item*(const std::function<bool(const Item&)>&)> findLibraryItem;
};

// Rules of the role's progression.
struct ProgressionSeams {
    // `Player.AddEnergy(count, type)`; tests replace it to watch the energy tick.
    static std::function<void(Player&, float count, int32_t type)> AddEnergy;
    // `Player.CountHJ`.
    static std::function<float(const Player&)> CountHJ;
};

// The boot and loading scripts, the daily sign-in, the Other panel and the native bridge.
struct StartUpSeams {
    // `Loading.startGame` of the component on the hub's object: loads the game screen.
    // Default: nothing (the hub has no loading component).
    static std::function<void(engine::Node& hubNode)> startGame;
    // `GetNetTime.Sign`: the daily sign-in of the game clock's day. Default: nothing.
    static std::function<void()> dailySign;
    // `Other.SelectNode(name)`: selects a sub-tab of the Other panel. Default: nothing.
    static std::function<void(const std::string& name)> selectOtherTab;
    // `SdkMng.ReqQuitGame`: quit the app. Default: the engine's quit request.
    static std::function<void()> ReqQuitGame;
    // `SdkMng.getDevideId`: the device identifier. Default: the engine's device id.
    static std::function<std::string()> getDevideId;
    // The back key, pressed this frame (Android's back, Escape on the desktop). Default:
    // the engine's key input, which the window and the driver press.
    static std::function<bool()> backKeyDown;
};

// Puts every hook above back to its default.
void ResetUiSeams();
