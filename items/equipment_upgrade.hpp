// Making a piece stronger: enhancement (+1 to +15 with gold and "强化石", aids that set
// the level or guard against the heavy loss), inscription (up to 100, 5 % of the
// enhanced base stats each), gems in the four holes of a worn slot, selling, and the
// god-gear blessing (`organ`, 0 to 400, paid in "玄星石" and "极冰石胆").
//
// The rules act on the piece they are given (worn or in the bag), the live role and the
// bag; the detail view's sub-panels call them. Every refusal is recognised before
// anything is paid or taken.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/records/equipment.hpp"
#include "core/records/item.hpp"

namespace core {
struct LevelUp;
}  // namespace core

namespace items {

// --- Enhancement ------------------------------------------------------------------------
// The level-up row of key `intensifyLV` + 2; null when the table has none.
const core::LevelUp* IntensifyRow(float intensifyLV);
// Recomputes the enhanced stats from the base stats, the enhancement level and the
// inscription, then the piece's combat power and the role's attributes.
void IntensifyFinish(core::Equipment& e);

// One open enhancement sub-panel: the chosen aid and the +10 warning.
class IntensifySession {
public:
    explicit IntensifySession(core::Equipment& piece) : e_(piece) {}
    // The opening checks (slot 0-7, piece level 35); false with the rolling tip.
    bool Open();
    // The aids in the bag (small type 12 or 13, amount above 0), in bag order.
    static std::vector<core::Item*> AidCandidates();
    // Makes the bag stack of that name the chosen aid ("" for none).
    void ChooseAid(const std::string& name) { aid_ = name; }
    const std::string& Aid() const { return aid_; }
    // One press of the attempt button.
    void Attempt();

private:
    core::Equipment& e_;
    std::string aid_;
    bool warn_ = true;
};

// --- Inscription ------------------------------------------------------------------------
// The gold of going from `inscription` n to n + 1 on a piece of level L: L x (L x 1000 x n) / 3.
float InscriptionCost(const core::Equipment& e);
// The opening checks; false with the rolling tip.
bool InscriptionOpen(const core::Equipment& e);
// One attempt at the cost shown when the sub-panel opened; true when the level rose.
bool InscriptionAttempt(core::Equipment& e, float cost);

// --- Gems -----------------------------------------------------------------------------
// The opening checks of the gem sub-panel (piece level 30, role level 30).
bool InlayOpen(const core::Equipment& e);
// The gem candidates of the bag (small type 1 to 11), highest quality first.
std::vector<core::Item> GemCandidates();
// Puts one of the bag's gem into the first empty hole of the piece's slot. The hole holds
// a copy of the gem's record, never the bag's stack. True when inlaid.
bool Inlay(const core::Equipment& e, const core::Item& gem);
// Takes the gem of hole `k` (1 to 4) back into the bag.
bool TakeOut(const core::Equipment& e, int32_t k);
// Takes every gem of the piece's slot back into the bag.
void TakeOutAll(const core::Equipment& e);

// --- Selling --------------------------------------------------------------------------
// Sells the bag piece; `log` forces the sale tip, `save` saves afterwards. True when sold.
bool Recovery(core::Equipment& e, bool log, bool save);

// --- Blessing -------------------------------------------------------------------------
// The base "玄星石" cost of level o: the whole part of 61^(1 + 0.008 o).
int32_t ReduceStone(int32_t o);
// The "玄星石" and "极冰石胆" costs of the next level from o.
std::pair<int64_t, int64_t> BlessingCost(int32_t o);

enum class BlessingEntry { UpgradeE, Awaken, Enchanting };
// One entry's try to raise the level by one. With `sure` the costs wait for the dialog's
// confirmation (`confirm` receives the action when no dialog can be shown); without it the
// level is applied at once. `tt` is set false when the piece cannot be blessed at all.
bool Bless(core::Equipment& e, BlessingEntry entry, bool sure, bool& tt,
           std::function<void(std::function<void()>)> confirm = {});
// Applies one level: both materials are taken, or neither and the level stays.
bool NewMethod1(core::Equipment& e, int64_t cost, int64_t cost2);

}  // namespace items
