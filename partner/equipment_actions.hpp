// What the partner does with one equipment piece from the bag's equipment detail view:
// wear it, sell it, recycle every piece of one quality, set which qualities are
// decomposed when they drop, add a star, reforge it into a piece of the partner's level
// band, lock it, and the gates of the enhancement and gem panels of a worn piece.
//
// The piece acted on is the copy the detail view shows (`Knapsack2.curE`): every action
// first finds the real piece by its id. The rules below change the partner's record and
// bag and say what the player is told; the doors at the end run them on the live
// partner, tell it through the partner hub and redraw the views.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/records/equipment2.hpp"
#include "core/records/item2.hpp"
#include "core/records/player_copy.hpp"
#include "data/services/game_services.hpp"
#include "partner/bag.hpp"

namespace engine {
class Random;
}

namespace partner {

// What an action told the player, in order, and what it changed.
struct Told {
    enum class Kind { Tip, Toast, Chat };
    struct Message {
        Kind kind;
        std::string text;
    };
    // The record or the bag changed.
    bool done = false;
    std::vector<Message> said;

    void Tip(std::string text) { said.push_back({Kind::Tip, std::move(text)}); }
    void Toast(std::string text) { said.push_back({Kind::Toast, std::move(text)}); }
    void Chat(std::string text) { said.push_back({Kind::Chat, std::move(text)}); }
    // The texts of the bag's grant or spend.
    void Add(const Change& change);
    // The texts of one kind, in order (for the tests and the doors).
    std::vector<std::string> Of(Kind kind) const;
    // The last dialog, or "".
    std::string LastTip() const;
};

// What the rules act on: the partner's record and bag, the equipment table's rows
// ("A_New_Config/Equipment"), the partner item catalogue (`LoadConfig.GetItem`), the
// random source and the game clock (for new pieces' ids).
struct PieceWorld {
    services::PartnerBag& bag;
    core::PlayerCopy& partner;
    const std::vector<std::string>& equipRows;
    std::function<std::optional<core::Item2>(std::string_view id)> catalogue;
    engine::Random* random = nullptr;
    int64_t clockSeconds = 0;
};

// The colour names of qualities 1 to 5 ("绿色" ... "红色"); "" for any other.
std::string QualityName(int quality);

// The star-up stones a red piece gives when it is sold or recycled: 1 below level 200,
// else level / 98 - 1.
int64_t RedPieceStones(int32_t level);

// `UseEquipment`: wears the bag piece with `curE`'s id in its slot; the piece worn there
// goes back to the bag with a chat line, an empty placeholder is dropped. A piece above
// the partner's level (less its `lvReduce`) is refused; one no longer in the bag is left
// silently.
Told Wear(PieceWorld& world, const core::Equipment2& curE);
// The bag counter "背包：" + pieces + "/" + `maxBag`.
std::string BagCounter(const services::PartnerBag& bag, const core::PlayerCopy& partner);

// `SellEquipment` after its confirmation: the piece for quality x level V币, a red piece
// also for its star-up stones. Refused (nothing changed) when it is gone or locked.
inline constexpr const char* kSellQuestion = "确定出售此装备吗？";
Told Sell(PieceWorld& world, const core::Equipment2& curE);

// `Clear(qua)`: recycles every unlocked bag piece of quality `qua` at once; 999 is a
// reserved button ("暂未开放").
Told Clear(PieceWorld& world, int qua);

// `SetClearEquipment`: one automatic-decompose flag (index = quality - 1). An index
// outside 0 to 4 changes nothing. The caller saves.
Told SetClearEquipment(core::PlayerCopy& partner, int quaIndex, bool ison);

// The star-up's question, or its refusal: the partner below level 200, a piece of six
// stars (or any count outside 0 to 6). The cost is the base of the piece's stars (10 to
// 35) times (level / 100 - 1), and never less than the base: pieces below level 200
// would otherwise cost nothing (or less), which no stone count can pay.
struct StarAsk {
    std::string refusal;
    int64_t cost = 0;
    std::string question;
};
int64_t StarCost(int32_t star, int32_t level);
StarAsk AskUpStar(const core::PlayerCopy& partner, const core::Equipment2& curE);
// `UpStar` after its confirmation at `cost`: the worn piece with that id (slots 11 and 12
// refused), else the bag piece, takes one star; the stones are paid only when the star
// was added. Nothing is spent for a piece that is gone.
Told UpStar(PieceWorld& world, const core::Equipment2& curE, int64_t cost);

// Reforge ("ResetLV"): the bag piece becomes a new piece of the partner's level band,
// red and of the same slot for the eight rolled slots. Pays (partner level - 100) / 100
// stones "70202", which must be held even when that is 0. A new level past the table's
// last row takes the last row. Nothing changes on a refusal.
Told Reforge(PieceWorld& world, const core::Equipment2& curE);
// The level of the reforged piece at partner level `level`, before the table's bound.
int32_t ReforgeLevel(int32_t level);

// Lock: flips the lock of the bag piece with `curE`'s id. The lock button's new label
// ("解锁" when now locked, "上锁" when not), or none when no bag piece has that id (a
// worn piece: it is never sold or recycled, so it has nothing to lock).
std::optional<std::string> Lock(services::PartnerBag& bag, const core::Equipment2& curE);

// The gates of the worn piece's enhancement and gem panels: "" when the panel opens,
// else its refusal (`toast` set when it is told as a toast).
struct Gate {
    std::string refusal;
    bool toast = false;
};
Gate StrongGate(const core::PlayerCopy& partner, const core::Equipment2& curE);
Gate GemGate(const core::PlayerCopy& partner);

// --- The doors: the bag panel's buttons run these over the live partner ------------------
// Tells the live partner what an action said: its dialogs, toasts and chat lines.
void Tell(const Told& told);
// `curE` is the piece the detail view shows. After an action the bag is redrawn through
// the bag page's panel "Partner/Bag" (its text: the tab, "" for the tab shown).
void UseEquipment(const core::Equipment2& curE);
void SellEquipment(const core::Equipment2& curE);
void ClearEquipment(int qua);
void SetClearEquipmentFlag(int quaIndex, bool ison);
void UpStarEquipment(const core::Equipment2& curE);
void ResetLVEquipment(const core::Equipment2& curE);
// The lock button's new label, or none (the label stays).
std::optional<std::string> LockEquipment(const core::Equipment2& curE);
void StrongEquipment(const core::Equipment2& curE);
void GemEquipment(const core::Equipment2& curE);

}  // namespace partner
