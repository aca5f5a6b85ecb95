// What the bag and the equipment code take from their neighbours: the hub's dialogs and
// tips, the interface manager's item lookup, piece ids and save trigger, the role's
// attribute computation, the workshop's automatic recycling, the detail view, the bag
// panel and the emergency quit. Each hook has a neutral default, so the bag runs on its
// own and a test puts in what it wants to watch; the subsystem that owns a service
// plugs its real one in when it starts (ResetBagSeams() brings every default back).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "data/records/equipment.hpp"
#include "data/records/item.hpp"

struct Player;

struct BagSeams {
    // --- The hub (HelloBmob) ---------------------------------------------------------
    // The red error dialog with its three-digit code. Default: nothing shown.
    static std::function<void(int32_t index, const std::string& content)> QuestionLog;
    // A dialog. Default: nothing shown.
    static std::function<void(const std::string& content)> ShowTip;
    // A rolling tip (also a line of the big log). Default: nothing shown.
    static std::function<void(const std::string& content)> ShowRollTip;
    // Dialog and rolling tip of one text. Default: ShowTip, then ShowRollTip.
    static std::function<void(const std::string& content)> ShowTipALL;
    // The hub's `selllog` switch: recycling and sale tips are shown. Default: on.
    static std::function<bool()> selllog;

    // --- The interface manager (UIManager) -------------------------------------------
    // A fresh copy of the item definition with that trimmed name (type 0) or id
    // (type 1). Default: none (no item table).
    static std::function<std::optional<Item>(const std::string& key, int32_t type)> GetItem;
    // A new piece id; raises the role's `makeitemcount`. Default: the device id's first
    // six characters, the raised counter padded to five digits and the local time, from
    // the running engine.
    static std::function<std::string()> GetID;
    // The units of a stack that may be taken at once. Default: the whole amount up to
    // 9,000,000, 80 % of it above, 1,000,000,000 above 2,000,000,000.
    static std::function<int32_t(const Item& item)> LimitCount;
    // The save trigger. Default: nothing saved.
    static std::function<void(bool cloud)> SaveGame;

    // --- The role and the panels ----------------------------------------------------
    // Recomputes the role's attributes after a change of worn gear. Default: nothing.
    static std::function<void(Player& player)> CalculateBaseAttribute;
    // The workshop's automatic gem and equipment recycling, run when the bag is full.
    // Default: nothing is recycled, so a full bag simply refuses.
    static std::function<void()> ClearGemsAuto;
    static std::function<void()> ClearEquipmentAuto;
    // Closes the detail view (the piece shown, or none for an item). Default: nothing.
    static std::function<void(const Equipment* piece)> CloseDetailView;
    // Reopens a page of the bag panel. Default: nothing.
    static std::function<void(bool isEquipment, int32_t bigtype, int32_t p)> OpenKnapsack;
    // Closes the main interface and quits, without saving. Default: the engine's quit
    // request.
    static std::function<void()> QuitGame;
};

void ResetBagSeams();
