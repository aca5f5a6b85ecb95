// The partner's gem conversion (`GemChange`): one attack, defence or hit-point gem turned
// into the gem of the same level of another of the three kinds, each conversion spending
// one "宝石转换符" (item "70201"). Gems of one level differ in id by 100 per kind (attack
// X, defence X + 100, hit points X + 200). The panel is "Partner/OtherPanel/GemChange",
// shown by the use of the charm from the bag; it spends nothing until a conversion is
// confirmed.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/records/item2.hpp"
#include "data/services/game_services.hpp"
#include "engine/component.hpp"

namespace data {
class LoadConfig;
}

namespace partner {

inline constexpr const char* kGemCharm = "70201";

// The three kinds a gem converts between, in the order of their buttons.
enum class GemKind { Attack, Defence, HP };

// The kind of a convertible gem's small type; none for any other (evil gems included).
std::optional<GemKind> ConvertibleKind(const core::Item2& gem);

// The bag's convertible gems in bag order, at most `limit`: the bag's own records.
std::vector<core::Item2*> ConvertibleGems(services::PartnerBag& bag, std::size_t limit);

// The id of the gem `gem` converts into as kind `to`; none when the gem is not
// convertible, is already of that kind, or its id is not a number.
std::optional<std::string> ConversionTarget(const core::Item2& gem, GemKind to);

// The label of the button converting a gem of kind `from` into `to`
// ("攻击宝石转换为防御宝石").
std::string ConversionLabel(GemKind from, GemKind to);

// What a press of a target button asks: the target row and the confirmation, or (a
// target the item table lacks) only the refusal, so nothing is asked or spent.
struct ConversionOffer {
    std::optional<core::Item2> target;
    std::string tip;
};
ConversionOffer OfferConversion(const data::LoadConfig* table, const core::Item2& gem, GemKind to);

// The outcome of a conversion, and the dialog or toast it tells.
struct Conversion {
    bool done = false;
    std::string tip;
    std::string toast;
};

// `NewMethod`: one `curitem` gem and one charm out of the bag, one gem of row `a` in,
// and the partner saved. No such gem or no charm is refused with its dialog and the bag
// stays as it was.
Conversion ConvertGem(services::Partner& face, const core::Item2& curitem, const core::Item2& a);

// The conversion panel (`GemChange`): each showing rebuilds the list of thirty; choosing
// a gem shows the two kinds it converts into; a kind asks before converting.
class GemConversionPanel : public engine::Component {
public:
    static constexpr const char* kTypeName = "GemChange";
    std::string_view TypeName() const override { return kTypeName; }
    static constexpr std::size_t kChoices = 30;

    // Shows the target buttons that fit the chosen gem and writes their labels.
    void Init();
    void NewMethod(const core::Item2& curitem, const core::Item2& a);
    // A press of the target button of kind `to`.
    void AskConversion(GemKind to);
    // The gem chosen, while one is.
    const core::Item2* chosen() const { return curitem_ ? &*curitem_ : nullptr; }

protected:
    void OnEnabled() override;

private:
    void Bind();
    void ShowList();
    void Choose(const core::Item2& gem);
    bool bound_ = false;
    // The chosen gem, kept as a copy of the bag's stack: each conversion looks its id up
    // in the bag again, so a stack used up (and gone from the list) is never reached.
    std::optional<core::Item2> curitem_;
};

}  // namespace partner
