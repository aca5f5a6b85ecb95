// The partner's gem sockets (`GemSet`): nine sockets on each of the twelve worn slots,
// opened one by one with the partner's level (7 to 9 take only evil gems). A gem set into
// a socket leaves the partner bag and its value is kept in the slot's socket record
// (`PlayerCopy.gemList`, slot number - 1), which the partner's attribute computation adds.
//
// The rules act on the live partner and its bag through the `Partner` face (its grant
// and spend path with its toasts, its save honouring the bag's `save` flag, its top-bar
// redraw) and read gem names from the partner item table; the panel on the node
// "Partner/ShowEquipment/GemPanel" shows them and binds its buttons.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/records/item2.hpp"
#include "core/records/player_copy.hpp"
#include "data/services/game_services.hpp"
#include "engine/component.hpp"

namespace data {
class LoadConfig;
}

namespace partner {

// The partner level each socket 1 to 9 opens at.
inline constexpr std::array<int32_t, 9> kGemSocketLevels = {15, 30, 45, 60, 75, 90, 150, 200, 255};
// Sockets from this number on take only gems of this small type.
inline constexpr int kEvilGemSocket = 7;
inline constexpr const char* kEvilGem = "邪魔宝石";

// The number of sockets open at a partner level: 0 below 15, 9 from 255.
int OpenGemSockets(int32_t level);

// The socket record of a slot number 1 to 12, the records made up to twelve when an older
// partner record holds fewer; null for any other slot number.
core::GemStone2* SlotSockets(core::PlayerCopy& partner, int slot);

// What one socket row shows.
struct GemSocketRow {
    bool remove = false;
    bool set = false;
    bool change = false;
    std::string label;
};
// Socket k (1 to 9) of a record at a partner level: a filled socket offers "Remove" and
// "Change" and shows its gem's coloured name (its id when the table lacks it); an empty
// one below its level reads "{0}级开放"; an open empty one offers "Set".
GemSocketRow DescribeGemSocket(core::GemStone2& sockets, int k, int32_t level,
                               const data::LoadConfig* table);

// The bag's gems socket k takes (evil gems for 7 to 9, every gem below), dearest
// (`LSprice`) first, equal prices in bag order: the bag's own records.
std::vector<core::Item2*> GemCandidates(services::PartnerBag& bag, int k);

// `SetGem`: one of the bag's `gem` into socket k of `sockets`; with `isChange` the gem
// already there goes back to the bag first. Neither the level nor the kind is checked
// here (the lists do). A gem the bag no longer holds changes nothing (false). Saves
// (honouring the bag's flag) and redraws the top bar.
bool SetGem(services::Partner& face, const data::LoadConfig* table, core::GemStone2& sockets,
            const core::Item2& gem, bool isChange, int k);
// `RemoveGem`: socket k emptied, its gem back to the bag when the table knows its id;
// an empty socket returns nothing. Redraws the top bar and saves.
void RemoveGem(services::Partner& face, const data::LoadConfig* table, core::GemStone2& sockets,
               int k);

// `OneKeySet`: every open empty socket, in order, takes the dearest gem it accepts from
// the live bag (one stack may fill several). `OneKeyRemove`: every open socket emptied.
// Either runs as one batch: the single steps do not save, the bag's `save` flag is given
// back as it was (a running speed item keeps its hold) and the batch saves once. The
// number of sockets changed.
int OneKeySet(services::Partner& face, const data::LoadConfig* table, core::GemStone2& sockets);
int OneKeyRemove(services::Partner& face, const data::LoadConfig* table, core::GemStone2& sockets);

// The gem panel (`GemSet`) on "Partner/ShowEquipment/GemPanel", over the slot of the worn
// piece the detail view shows. Its buttons are bound the first time it is shown at
// partner level 15 or more; every showing redraws the nine rows.
class GemSocketPanel : public engine::Component {
public:
    static constexpr const char* kTypeName = "GemSet";
    std::string_view TypeName() const override { return kTypeName; }
    static constexpr int kChoices = 7;

    // Shows the panel and redraws the nine socket rows of the current slot.
    void Init();
    void ShowSelectGemPanel(int gemindex, bool isChange);
    void SetGem(const core::Item2& gem, bool isChange, int gemindex);
    void RemoveGem(int gemindex);
    void OneKeySet();
    void OneKeyRemove();
    void CloseSelectGem();

protected:
    void OnEnabled() override;

private:
    void Bind();
    void Redraw();
    // The socket record of the slot of the piece shown, or null.
    core::GemStone2* Sockets();
    bool bound_ = false;
};

}  // namespace partner
