// What the bag and the equipment code take from their neighbours: the hub's dialogs and
// tips, the interface manager's item lookup, piece ids and save trigger, the role's
// attribute computation, the workshop's automatic recycling, the detail view, the bag
// panel and the emergency quit. Each hook's default reaches the real service where it is
// running (the hub and the interface manager of the current screen) and does nothing for
// those not built yet; a test puts in what it wants to watch, and ResetKnapsackSeams()
// brings every default back.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "data/records/equipment.hpp"
#include "data/records/item.hpp"

struct Player;

struct KnapsackSeams {
    // --- The hub (HelloBmob) ---------------------------------------------------------
    // The red error dialog with its three-digit code.
    static std::function<void(int32_t index, const std::string& content)> QuestionLog;
    // A dialog.
    static std::function<void(const std::string& content)> ShowTip;
    // A rolling tip (also a line of the big log).
    static std::function<void(const std::string& content)> ShowRollTip;
    // Dialog and rolling tip of one text. Default: ShowTip, then ShowRollTip.
    static std::function<void(const std::string& content)> ShowTipALL;
    // The hub's `selllog` switch: recycling and sale tips are shown (on without a hub).
    static std::function<bool()> selllog;

    // --- The interface manager (UIManager) -------------------------------------------
    // A fresh copy of the item definition with that trimmed name (type 0) or id
    // (type 1), or none.
    static std::function<std::optional<Item>(const std::string& key, int32_t type)> GetItem;
    // A new piece id; raises the role's `makeitemcount`.
    static std::function<std::string()> GetID;
    // The units of a stack that may be taken at once: the whole amount up to 9,000,000,
    // 80 % of it above, 1,000,000,000 above 2,000,000,000.
    static std::function<int32_t(const Item& item)> LimitCount;
    // The save trigger of the interface manager.
    static std::function<void(bool cloud)> SaveGame;

    // --- The role and the panels ----------------------------------------------------
    // Recomputes the role's attributes after a change of worn gear.
    static std::function<void(Player& player)> CalculateBaseAttribute;
    // The workshop's automatic gem and equipment recycling, run when the bag is full.
    // Default: nothing is recycled, so a full bag simply refuses.
    static std::function<void()> ClearGemsAuto;
    static std::function<void()> ClearEquipmentAuto;
    // Closes the detail view (the piece shown, or none for an item). Default: nothing.
    static std::function<void(const Equipment* piece)> CloseDetailView;
    // Reopens a page of the bag panel. Default: nothing.
    static std::function<void(bool isEquipment, int32_t bigtype, int32_t p)> OpenKnapsack;
    // Closes the main interface and quits, without saving.
    static std::function<void()> QuitGame;
};

void ResetKnapsackSeams();
