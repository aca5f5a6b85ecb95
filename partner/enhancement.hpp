// The partner's enhancement of a worn slot: each attempt spends one enhancement stone
// "50101" and perhaps one blessing item, and raises the slot's level (`strongList`, by
// slot number - 1) by one at the rate of "A_New_Config/EquipmentStrengthen" (column 1,
// in 1/10000), or sets it straight to the level a scroll names. From level 12 a failure
// may cost a level, unless a protecting blessing was used. The level belongs to the slot,
// not to the piece.
//
// The rules take the record, the bag, the table's rows and the random source; the view
// `EnhanceEquipment` (the node "ShowEquipment/EnhanceEquipment" of the partner root)
// runs them from its buttons.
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
#include "engine/component.hpp"
#include "partner/equipment_actions.hpp"

namespace engine {
class Random;
}

namespace partner {

inline constexpr const char* kEnhanceStone = "50101";
inline constexpr const char* kBlessingType = "祝福材料";
// At most this many blessing stacks are offered.
inline constexpr std::size_t kBlessingButtons = 12;

// The slot level of a piece (`strongList` entry slot number - 1); 0 for a slot outside
// the twelve or a short list.
int32_t SlotLevel(const core::PlayerCopy& partner, const core::Equipment2& piece);

// The base rate of level `a` (column 1 of its row); 0 when the row is missing or short.
int32_t BaseRate(const std::vector<std::string>& rateRows, int32_t a);
// `GetPerson`: the rate of an attempt with the blessing `blessid` ("" none) at level `a`.
int32_t GetPerson(std::string_view blessid, int32_t a, const std::vector<std::string>& rateRows);

// Whether the blessing stack may be chosen at level `a`.
bool MayChoose(const core::Item2& bless, int32_t a);
// The blessing stacks offered at level `a`: the bag's stacks of the blessing type that
// may be chosen there, in bag order, at most twelve.
std::vector<const core::Item2*> OfferedBlessings(const services::PartnerBag& bag, int32_t a);
// The refusal of choosing `bless` (named `coloured`) at level `a`, or "".
std::string ChooseRefusal(const core::Item2& bless, int32_t a, const std::string& coloured);

// The view's two texts ("Panel/Text_02", "Panel/Text_01"). `bless` is the blessing shown
// (none: "无"); `name` gives an item's coloured name by its id.
std::string EnhanceText(const core::PlayerCopy& partner, services::PartnerBag& bag,
                        const core::Equipment2& curE, const core::Item2* bless,
                        const std::vector<std::string>& rateRows);
std::string WarningText(const core::PlayerCopy& partner, int32_t a);

// What one attempt works on.
struct EnhanceWorld {
    services::PartnerBag& bag;
    core::PlayerCopy& partner;
    const std::vector<std::string>& rateRows;
    // An item's name in its quality colour from the catalogue (the id when it has none).
    std::function<std::string(std::string_view id)> tableName;
    engine::Random& random;
};

// One attempt and what follows it.
struct Attempt {
    Told told;
    // The stones (and the blessing) were paid and the slot's level decided.
    bool attempted = false;
    // The view hides (level 30 reached, a success with "50108" to "50110", a direct
    // setting).
    bool hide = false;
};
// `Enhance`: one attempt on the slot of `curE` with the chosen blessing ("" none).
// Nothing is paid on a refusal (no stone, the chosen blessing used up).
Attempt Enhance(EnhanceWorld& world, const core::Equipment2& curE, const std::string& blessingID);

// The enhancement view (`EnhanceEquipment`) of the equipment detail view.
class EnhanceEquipment : public engine::Component {
public:
    static constexpr const char* kTypeName = "EnhanceEquipment";
    std::string_view TypeName() const override { return kTypeName; }

    // Opens the view for the piece the detail view shows (`Init(none, true)`).
    void Open(const core::Equipment2& curE);
    // Writes the two texts for the piece and `bless`; with `init` the table is read
    // again, the chosen blessing cleared and the view shown.
    void Init(const core::Item2* bless, bool init);
    void Enhance();
    void ShowBlessingProp();
    void CloseSelectBless();
    void UpdateBlessUI();
    const std::string& blessing() const { return blessingID_; }
    const core::Equipment2& piece() const { return curE_; }

protected:
    void OnEnabled() override;

private:
    void Choose(const core::Item2& bless, int32_t a);
    engine::Node* At(std::string_view path) const;
    bool bound_ = false;
    std::string blessingID_;
    std::vector<std::string> ratelist_;
    core::Equipment2 curE_;
};

}  // namespace partner
