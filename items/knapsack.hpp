// The bag: everything the player owns that is not worn. Item stacks (`itemList`) and
// unworn equipment pieces (`equipmentList`). Every grant and every cost of an item in
// the whole game goes through AddItem; pieces enter and leave through AddEquipment and
// are worn through UseEquipment.
//
// Stacks are matched by `id`. A stack's amount is a 32-bit float; a grant is a float
// addition, a cost is worked out in exact decimal arithmetic on the amount rounded to
// seven significant digits. A stack may not grow past 2,000,000,000: a grant that would
// take it there converts the whole stack into "五行金刚符" talismans, one per
// 100,000,000. Counts above 9,600,000 move 100,000 less than asked, for grants into an
// existing stack and costs alike.
//
// There is one bag, the interface manager's `knapsack`: the one made last is the live bag
// of its services context, reached by other libraries through the bag face. The bag
// panel and the detail view drive the same component.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/records/equipment.hpp"
#include "core/records/item.hpp"
#include "core/records/skill.hpp"
#include "core/save/save_strings.hpp"
#include "data/services/game_services.hpp"
#include "engine/component.hpp"
#include "engine/node.hpp"
#include "items/item_state.hpp"

namespace core {
struct Player;
}  // namespace core

namespace items {

class Knapsack : public engine::Component {
public:
    static constexpr const char* kTypeName = "Knapsack";
    std::string_view TypeName() const override { return kTypeName; }

    // Unworn pieces, in the bag panel's last equipment order. Saved as the
    // equipment-bag string.
    std::vector<core::Equipment> equipmentList;
    // Item stacks, in the order they first entered the bag. Saved as the item-bag string.
    std::vector<core::Item> itemList;

    Knapsack();
    ~Knapsack() override;

    // Called once when the game screen starts, with the main interface node: raises the
    // stack capacity `maxItemBagCount` to 500 when it is less.
    void Register(engine::Node& tran);

    // --- The one grant and spend path ------------------------------------------------
    // Adds `count` units of the item `_item` describes (`add`) or takes them away. Only
    // the item's `id`, `nickName` and `introduce` are read; it may be a library copy or
    // the bag's own stack. `type` is the caller's source code; it changes nothing.
    // True when the grant or cost was carried out (or there was nothing to do), false
    // when it was refused; the refusal has been shown to the player.
    bool AddItem(const core::Item* _item, bool add, int32_t count, int32_t type);
    bool AddItem(const core::Item& _item, bool add, int32_t count, int32_t type) {
        return AddItem(&_item, add, count, type);
    }
    // A grant of the library item with this id.
    bool AddITEM(const std::string& id, int32_t num);
    // Whether the bag takes a grant of every one of `grants` (library copies) without
    // dropping any: each item the bag holds no stack of yet needs a free place below the
    // capacity. A refusal shows `refusal` followed by the places still missing and
    // "个空间"; nothing is changed either way.
    bool HasRoomFor(const std::vector<core::Item>& grants, const std::string& refusal);
    // The same test for `needed` new stacks.
    bool HasRoomFor(int64_t needed, const std::string& refusal);
    // The distinct items of `grants` the bag holds no stack of yet.
    int64_t NewStacks(const std::vector<core::Item>& grants) const;

    // Puts a piece into the bag (`add`) or takes it out. Taking out removes that very
    // piece when it is one of the bag's own, else the first piece with its id. True
    // when the bag changed.
    bool AddEquipment(const core::Equipment* _item, bool add);
    bool AddEquipment(const core::Equipment& _item, bool add) { return AddEquipment(&_item, add); }

    // Wears the bag piece with `e`'s id in the slot its `madeType` names; the piece worn
    // there before goes back into the bag. `use` is always true (nothing takes a piece
    // off without wearing another). With `refresh` the detail view closes, the bag
    // panel reopens its equipment page and the game is saved. True when worn.
    bool UseEquipment(const core::Equipment& e, bool use, bool refresh);

    // --- Item use (items/item_use.cpp) ------------------------------------------------
    // Uses `usecount` units of the bag stack `item` (1: the count typed in the detail
    // view). The checks come first (an empty stack, an item above the role's level less
    // the treasure relief, a locked stack, a name without an effect, the gate of the
    // name); then one step per unit: the step's own precondition, one unit taken, the
    // effect. Per-unit effects repeat, a single-use effect ends the use after one unit,
    // a bulk effect takes every unit at once. A refusal keeps the unit it refused. The
    // summary tip, a local save and the bag page's refresh follow the last step.
    void UseItem(bool use, core::Item& item, int32_t usecount);
    // The checks alone: true when the use may go on to the item's effect.
    bool UseItemAllowed(bool use, core::Item& item);
    // Ingot notes: `count` is the face value, `why` the ingot reason code. The amount is
    // taken in 64 bits; only the notes whose sum one grant can carry are used.
    void UseYB(std::string& _tip, int32_t count, int32_t& usecount, core::Item& item, int32_t why);
    // VIP score cards of `count` points each: exactly `usecount` cards are used.
    void UseScore(std::string& _tip, int32_t count, int32_t& usecount, core::Item& item);
    // Raw stones of level `count` (`why`: the "の" stones): one draw gives every unit's gem.
    // False when no gem was granted; the step's unit is then back in the bag.
    bool UseStone(std::string& _tip, int32_t count, int32_t& usecount, core::Item& item, bool why);
    // The library gem a raw stone yields; with `uc` 1 the opening dialog is shown.
    std::optional<core::Item> GetStone(int32_t lv, bool spar, int32_t uc);
    // The dungeon card's direct harvest of `lim` runs (3 or 6, else one free run); false
    // (and nothing paid or granted) without the ingots.
    bool ADDCOPY(int32_t lim);
    // Tests (`check`) or learns the skill book `nick` into `skill`.
    bool StudySkill(core::Skill& skill, const core::Item& nick, bool check);
    // Learns a spell book into the role's spell list.
    void StudySkill2(const core::Item& item);
    // --- Gift packages (items/gift_packages.cpp) ---------------------------------------
    // The VIP package of level `vip` (0: "首充礼包") from the card table. With `check`
    // only whether it fits: the items the bag holds no stack of yet must find free
    // places (a refusal is shown); otherwise one package is opened (answers false).
    bool OpenVIPGift(int32_t vip, bool check);
    // Luxury packs: `state` 1 the count typed in the detail view, else the whole stack.
    // Packs beyond what one grant can carry stay in the bag.
    void OpenShenHao(int32_t state);
    // Grants `count` of the item named `nick` with the luxury pack's tip.
    void ClearCopy(const std::string& nick, int32_t count);
    // One dusk package of level `lv`: the orbs, the luck roll from the role's queue, the
    // extras and a title.
    void OpenDusk(int32_t lv);
    // Whether one dusk package finds places for its orbs and for as many extras as the
    // luckiest roll draws, whatever they turn out to be; a refusal is shown.
    bool DuskFits();
    // Whether a name has a use effect, and every name that has one (with the items the
    // effects grant), for the catalogue's check.
    static bool HasEffect(std::string_view name);
    static std::vector<std::string> EffectNames();

    // --- Queries ----------------------------------------------------------------------
    // The first stack with this display name, or null.
    core::Item* FindItem(std::string_view nick);
    // The gem stacks (category 3) of kinds up to 200, in bag order.
    std::vector<core::Item*> FindGemPrice();
    // The ingot value of the bag's ingot stacks ("元宝" in the name).
    float GetAllYB();
    // The same value, with the counted units taken out of those stacks. A unit the bag
    // refuses to give is not counted. `bagYB` is left as it was.
    float GetAllYB(float& bagYB);
    // The lowest blessing level among the worn gear pieces (slots 0 to 7), 0 when none
    // is worn.
    int32_t MinSuitLV();

    // --- Saving -----------------------------------------------------------------------
    std::string EquipmentBagString() const;
    std::string ItemBagString() const;
    // Fills both lists from the two bag save strings. A string that cannot be read
    // leaves both lists as they were and is reported, naming the string.
    struct LoadResult {
        bool ok = true;
        std::string error;
    };
    LoadResult LoadBagStrings(std::string_view equipmentString, std::string_view bagString);

    // --- Bag panel (items/knapsack_panel.cpp) ----------------------------------------
    // Fills the list of the bag tab: pieces (`isEquipment`) or the stacks of category
    // `bigtype` (23: the favourites). `p` 1 opens page 1, 2 goes one page back and 3 one
    // forward (both keep the kind and category shown), anything else keeps the page.
    void OpenKnapsack(bool isEquipment, int32_t bigtype, int32_t p);
    // Wears every bag piece of slots 0 to 7 that beats the piece worn in its slot.
    void OneKeyEquip();
    // The detail view's lock button: locks or unlocks the stack or piece it shows.
    void LockToggle();
    int32_t Page() const { return page; }
    bool IsEquipmentShown() const { return _isEquipment; }
    int32_t BigtypeShown() const { return _bigtype; }
    // The pooled list entries, by list position.
    const std::vector<engine::NodeHandle>& PoolKnapsack() const { return poolKnapsack; }

    // --- Detail view (items/detail_view.cpp, items/equipment_text.cpp) -----------------
    // Shows a stack (`item` given) or a piece (`e`) in the detail view "ShowObject";
    // `open` false closes it. `onlyGetText` writes the text of a worn piece into the
    // comparison label and changes nothing else: the buttons, the lock and the subject
    // stay those of the piece the player opened. `view`: the workshop preview (no main
    // button, no upgrade row, no gem holes). The subject is looked up again by id for
    // every action, so a button never acts on a copy.
    void ShowEquipment(bool open, const core::Equipment* e, const core::Item* item,
                       ItemState itemstate, bool onlyGetText, bool view);
    // Appends "str" and num in myriad units (with the colour tags when `color`) and
    // `organ`, unless num is 0 or less (or below 1亿 on a piece of the secret realm).
    void EnterList(std::vector<std::string>& list, const std::string& str, double num, bool color,
                   const std::string& organ);
    // The text lines of a piece (the panel's state decides its combat power and the gem
    // holes). `celestial` is set when the lines carry the celestial-tier set block.
    std::vector<std::string> EquipmentText(core::Equipment& e, ItemState itemstate,
                                           bool onlyGetText, bool view, bool* celestial = nullptr);
    // The text lines of a stack.
    std::vector<std::string> ItemText(core::Item& item);
    // Writes the lines into the label at "ShowObject/" + `path`.
    void SetObject(const std::vector<std::string>& list, const std::string& path, bool adjustment,
                   bool oldee);
    // Places the main and close buttons: state 1 hides the main button.
    void TransitionButtonLocation(int32_t state, ItemState istate, bool isEquipment, bool view);
    // The piece the detail view shows (none for a stack), its id.
    const std::string& CurrentShowEquipmentId() const { return currentShowEquipment; }
    const std::string& Prefix() const { return prefix; }
    void SetPrefix(std::string tag) { prefix = std::move(tag); }

private:
    std::string prefix;               // colour prefix of the detail view's value lines
    std::string surfix = "</color>";  // and its suffix
    int32_t page = 1;                 // current bag-panel page
    bool _isEquipment = false;        // the panel shows pieces (true) or stacks
    int32_t _bigtype = 0;             // the panel's category
    std::vector<engine::NodeHandle> poolKnapsack;
    // The lock button's subject: a stack by its name or a piece by its id (a worn
    // piece or a bag piece); empty when none.
    std::string lockItem;
    std::string lockEquipment;
    bool lockEquipmentWorn_ = false;
    std::string currentShowEquipment;
    // The bag made last is the live one of the context it was made in, until it goes.
    services::LiveAttachment<Knapsack> live_;
    // The piece whose lines are being built (the secret-realm rule of EnterList).
    const core::Equipment* describing_ = nullptr;
    void BindPanelButtons();

    bool Grant(core::Item& stack, const std::string& introduce, int32_t count);
    // Takes `count` from the stack when it covers it (the refusal told otherwise).
    bool Spend(core::Item& stack, int32_t count, core::Player& player);
    bool ConvertToTalismans(std::size_t index, int32_t count);
    bool AddNewStack(const std::string& nickName, int32_t count, core::Player& player);

    enum class Step { PerUnit, Single, Bulk, Refused, None };
    int32_t consumed_ = 0;  // units a bulk effect used, the step's own unit included
    bool UseItemGate(const core::Item& item);
    bool StepAllowed(const core::Item& item, int32_t n);
    Step ApplyEffect(core::Item& item, int32_t& n, std::string& tip);
};

// The bag panel's sort orders (1 to 6, anything else as 1), stable: equal keys keep
// their order. Pieces sort by stars, slot or combat power; stacks by quality or kind
// (the combat-power orders sort stacks by quality, ascending).
void SortPieces(std::vector<core::Equipment>& list, int32_t order);
void SortStacks(std::vector<core::Item>& list, int32_t order);

// The lifetime grant counter of an item name, or null for a name without one.
int32_t* GrantCounter(core::Player& player, std::string_view nickName);
// A stack's whole amount: truncated towards zero; an infinite or undefined amount
// counts as the lowest 64-bit value.
int64_t WholeAmount(float amount);
// The amount left after taking `count` from `amount`: the amount rounded to seven
// significant digits, less `count` exactly, back to the nearest float. `enough` tells
// whether the rounded amount covers the count.
float DecimalSubtract(float amount, int64_t count, bool* enough);

}  // namespace items
