// What the attribute computation, the progression rules and the level rewards reach in
// other subsystems: the hub's dialogs and tips, the interface manager's refreshes, save
// trigger, bonus getters and item lookups, the bag's one grant path and the equipment
// builders, the guild, the peerage, the partner mode and the sect choice.
//
// Each hook has a default: the hub and the interface manager where they are running,
// the item catalogue of the table loader, and the neutral answer for the subsystems that
// are not there (no guild, no peerage, no partner screen, no bag: nothing granted). The
// subsystem that owns a service puts its own in when it starts; tests put in what they
// want to watch, and ResetRoleHooks() brings every default back.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/records/equipment.hpp"
#include "data/records/equipment2.hpp"
#include "data/records/item.hpp"
#include "data/records/item2.hpp"

namespace engine {
class Node;
}
struct Gang;
struct Player;
struct PlayerCopy;

struct RoleHooks {
    // --- The hub (HelloBmob) ---------------------------------------------------------
    // A dialog; returns the dialog made, or null when none was (tips muted, no hub), so
    // a caller never reaches into an older dialog by mistake.
    static std::function<engine::Node*(const std::string& content)> ShowTip;
    // A rolling tip, also a line of the big log.
    static std::function<void(const std::string& content)> ShowRollTip;
    // Dialog and rolling tip of one text; returns the dialog made, or null.
    static std::function<engine::Node*(const std::string& content, int type)> ShowTipALL;
    // The coloured name of an item (`HelloBmob.GetQualityColor`).
    static std::function<std::string(const Item& item)> GetQualityColor;
    // The hall-of-fame text of the player's area (`HelloBmob.hof`); "" without one.
    static std::function<std::string()> hof;
    // The app's product name marks a test build ("测试").
    static std::function<bool()> productIsTest;

    // --- The interface manager (UIManager) -------------------------------------------
    // The top-bar refresh; with `calculation` it first recomputes the live role's
    // attributes. Without the interface manager: only that recomputation.
    static std::function<void(bool down, bool calculation)> UpdateTopUI;
    static std::function<void(bool details)> UpdatePlayerInformation;
    static std::function<void(bool cloud)> SaveGame;
    // Myriad-unit number text (`UIManager.ConvertNum2`).
    static std::function<std::string(double number)> ConvertNum2;
    // A fresh copy of the catalogue item by name (type 0) or id (type 1). Default: the
    // item library of the current table loader.
    static std::function<std::optional<Item>(std::string_view key, int type)> GetItem;
    // The player's own bag stack of that name; null when the bag holds none.
    static std::function<const Item*(std::string_view name)> GetBagItem;
    // Side-feature multipliers of the interface manager, read from the live role
    // (without one: sacraments 1, holy attire 1, fire 1, spirit infusion 0).
    static std::function<float()> GetSacraments;
    static std::function<float()> GetHolyAtt;
    static std::function<float()> GetFireInfinite;
    static std::function<float()> GetSzZhuling;
    // A node of the main interface by path ("DragUI"); null when there is none.
    static std::function<engine::Node*(std::string_view path)> FindMainNode;

    // --- The bag (Knapsack) and the equipment builders --------------------------------
    // The one grant and spend path of the item bag; true when it was carried out. A null
    // item is refused by the bag with its own message. Default without a bag: false.
    static std::function<bool(const Item* item, bool add, int32_t count, int32_t type)> AddItem;
    // The count of the bag stack with this id; 0 when the bag holds none.
    static std::function<float(std::string_view id)> BagCountById;
    // The bag's unworn pieces; null without a bag.
    static std::function<std::vector<Equipment>*()> equipmentList;
    // Wears (or takes off) a bag piece; with `refresh` recomputes the attributes.
    static std::function<void(Equipment& piece, bool use, bool refresh)> UseEquipment;
    // A starter piece of slot `madeType` at level `lv`, added to the bag.
    static std::function<void(int32_t madeType, int32_t lv, int32_t made, int32_t suit)> Customized;
    // The magic treasure of the role's new level (slot 10); with `clear` first empties
    // every slot.
    static std::function<void(Player& role, bool clear)> BaseEquipmentInit;
    // The hidden weapon (slot 11), fashion (slot 8) and mount (slot 9) of a level.
    static std::function<void(Player& role, int32_t lv)> BaseHiddenWeapon;
    static std::function<void(Player& role, int32_t lv)> BaseArmor;
    static std::function<void(Player& role, int32_t lv)> BaseMounts;

    // --- The guild (GangJoin), the peerage (Nobility), the sect choice ---------------
    // The guild the role has joined (`GangJoin.Instance` present with `jg` set); null
    // without one.
    static std::function<const Gang*()> joinedGang;
    static std::function<bool()> IsMaster;
    // Multiplies `all` by the factor of the role's guild post.
    static std::function<void(float& all)> GetATT;
    // Adds the peerage fractions to `c`; false when there is no peerage component.
    static std::function<bool(float& c)> GetNobilityATT;
    // Opens the sect choice (`Increment.ChangeArt`).
    static std::function<void(int32_t mode)> ChangeArt;

    // --- The partner mode ------------------------------------------------------------
    // The partner battle screen's record (`StartBattle2.instance.player`); null while
    // the partner interface does not exist.
    static std::function<PlayerCopy*()> partnerBattle;
    // The account's role id (`LoginRole.pdd.roleId`), which a new partner takes.
    static std::function<int32_t()> roleId;
    // A partner dialog; with `clickExit` false only its confirm button closes it.
    // Returns the dialog made, or null.
    static std::function<engine::Node*(const std::string& content, bool clickExit)> ShowTip2;
    static std::function<void(const std::string& content, bool time)> AddChat;
    static std::function<void(const Item2& item, int64_t count)> AddItem2;
    // The partner save (`Knapsack2.SaveGame`): packs the partner's bags, then saves.
    static std::function<void(bool cloud)> SaveGame2;
    static std::function<void()> UpdateTopUI2;
    static std::function<void()> UpdateALLUI2;
    // Makes `piece` a new level-1 magic treasure (`Equipment2.CreatArtifact(true)`).
    static std::function<void(Equipment2& piece)> CreatArtifact;
    // Shows a node of the partner interface by path.
    static std::function<void(std::string_view path)> ShowPartnerNode;
};

// Puts every hook above back to its default.
void ResetRoleHooks();
