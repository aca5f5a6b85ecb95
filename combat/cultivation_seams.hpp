// What the cultivation rules (manual levels and skill slots, meridians, essences, the
// realm breakthrough) and the sweeps reach outside their own folder: the hub's dialogs
// and toasts, the interface manager's save trigger, top-bar refresh and click budget,
// the bag's one grant and spend path, and two hand-offs into panels built elsewhere.
//
// Each hook has a default that goes to the running service (the hub, the interface
// manager, the bag) and does nothing when that service is not there. Tests put in what
// they want to watch; ResetCultivationSeams() brings every default back.
//
// The three switches (the hub's silence `noshowtip`, the manager's `save` and its click
// budget `limitlvskill`) are read and written through references: the running
// component's own field, or a field of this file while none is running, so the rules
// behave the same with or without a screen.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "data/records/item.hpp"

namespace engine {
class Node;
}
struct Player;

struct CultivationSeams {
    // --- The hub ---------------------------------------------------------------------
    // A dialog; the dialog made, or null when none was (silence, empty text, no hub).
    static std::function<engine::Node*(const std::string& content, int color)> ShowTip;
    // A toast, also a line of the big log.
    static std::function<void(const std::string& content)> ShowRollTip;
    // A red error dialog with its code.
    static std::function<void(int code, const std::string& content)> QuestionLog;

    // --- The interface manager -------------------------------------------------------
    static std::function<void(bool cloud)> SaveGame;
    // The top bar; with `calculation` the live role's attributes are recomputed first.
    static std::function<void(bool down, bool calculation)> UpdateTopUI;
    // A node of the game screen by path (under the manager, else under "Canvas").
    static std::function<engine::Node*(std::string_view path)> FindNode;

    // --- The bag ---------------------------------------------------------------------
    // The player's own stack of that name; null when the bag holds none.
    static std::function<Item*(std::string_view name)> GetBagItem;
    // A fresh catalogue copy of the item of that name (type 0) or id (type 1); none when
    // the catalogue lacks it.
    static std::function<std::optional<Item>(std::string_view key, int type)> GetItem;
    // The one grant and spend path; true when the bag carried it out.
    static std::function<bool(const Item& item, bool add, int32_t count, int32_t source)> AddItem;

    // --- Panels of neighbouring parts ------------------------------------------------
    // A page of the role panel (`Player.SelectNode`). Default: the game screen's hook.
    static std::function<void(const std::string& name)> SelectRoleNode;
    // The stage fight's equipment drop band after a breakthrough
    // (`StartBattle.SetEquipmentLV`). Default: the fight controller's, when there is one.
    static std::function<void()> SetEquipmentLV;
    // The quick menu's eating for energy (`DragUI.QuickEatSure1(false)`). Default:
    // nothing.
    static std::function<void()> QuickEat;
    // The identity service's skill reset (`Increment.ResetSkill`). Default: the first
    // skill of the first manual learned and put into all five active slots.
    static std::function<void(Player& role)> ResetSkill;

    // --- Switches ----------------------------------------------------------------------
    static bool& noshowtip();
    static bool& save();
    static int32_t& limitlvskill();
};

void ResetCultivationSeams();

// Sets a switch for the lifetime of the scope and puts back what it was, however the
// scope is left.
template <class T>
class SwitchScope {
public:
    SwitchScope(T& target, T value) : target_(target), previous_(target) { target_ = value; }
    ~SwitchScope() { target_ = previous_; }
    SwitchScope(const SwitchScope&) = delete;
    SwitchScope& operator=(const SwitchScope&) = delete;

private:
    T& target_;
    T previous_;
};

// A batch of changes (a sweep, a continuous sweep, a one-key sweep, the drop collection
// of a sweep): while any batch is held, the manager refuses every save request, and
// while any silent batch is held no message is shown. When the last batch ends, however
// it ends (a task stopped half way included), both switches get back the values they
// had before the first one began, and one save is made if any batch asked for it and
// saving was on before.
class BatchHold {
public:
    explicit BatchHold(bool silence, bool saveAtEnd = true);
    ~BatchHold();
    BatchHold(const BatchHold&) = delete;
    BatchHold& operator=(const BatchHold&) = delete;
    // Ends the silence of this batch early (the batch's save hold stays).
    void EndSilence();
    // Batches held right now.
    static int Depth();

private:
    bool silence_;
};

// Shorthands used throughout the rules.
engine::Node* CultivationTip(const std::string& content, int color = 0);
void CultivationRollTip(const std::string& content);
// A dialog and a toast of the same text (`ShowTipALL`); the dialog made, or null.
engine::Node* CultivationTipAll(const std::string& content);
// The whole amount a bag stack holds (0 without a stack).
int64_t BagCount(const Item* stack);
