// The immortal realm's upgrade panels, pages of the city panel "Fight/CityPanel": the
// war souls ("FireInfinite"), the holy attire ("HolyAttire") and the holy artifacts
// ("Sacraments") are one slot panel with the differences of their `SlotKind`; the
// spirit infusion ("SzZhuling") infuses the worn god equipment. Each is driven by its own
// component once shown, and writes only the owned flags and levels of the role's
// `XianJieAtt`; the attribute computation reads them through the screen's getters.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.hpp"
#include "modes/upgrade_rules.hpp"

namespace core {
struct Player;
}

namespace modes {

// One slot panel: its slot buttons "Scroll View/Viewport/Content/Item" + k, its bonus
// text "Text", and for the kinds with levels the one-key enhancement "Strong".
class SlotPanel : public engine::Component {
public:
    explicit SlotPanel(const SlotKind& kind) : kind_(kind) {}
    std::string_view TypeName() const override { return kind_.typeName; }

    // A slot button's press (`OpenFireInfinite`, `OpenHolyAttire`, `OpenSacraments`):
    // the offer dialog, whose confirmation buys slot k.
    void OpenSlot(int32_t k);
    // The confirmation: spends the price when strictly more is held.
    void Purchase(int32_t k);
    // One enhancement level (`NewMethod`); true when it was bought.
    bool NewMethod();
    // The "Strong" button: levels until the material runs out, at most 1000.
    void OneKeyStrong();
    void RefreshBonus();

    const SlotKind& kind() const { return kind_; }
    // The role's slot array and enhancement level of this kind (null / 0 without a role).
    static std::vector<int32_t>* SlotsOf(core::Player& role, const SlotKind& kind);
    static int32_t* LevelOf(core::Player& role, const SlotKind& kind);

protected:
    void OnCreated() override;
    void Start() override;
    void OnEnabled() override;

private:
    void ShowSlot(int32_t k, bool owned);
    float BonusPercent() const;
    const SlotKind& kind_;
};

class FireInfinite : public SlotPanel {
public:
    static constexpr const char* kTypeName = "FireInfinite";
    FireInfinite() : SlotPanel(kFireInfinite) {}
};

class HolyAttire : public SlotPanel {
public:
    static constexpr const char* kTypeName = "HolyAttire";
    HolyAttire() : SlotPanel(kHolyAttire) {}
};

class Sacraments : public SlotPanel {
public:
    static constexpr const char* kTypeName = "Sacraments";
    Sacraments() : SlotPanel(kSacraments) {}
};

// The spirit infusion: 26 infusions, each once, with "Scroll View/Viewport/Content/Item0
// (k)/Button" and its item's label "Text". Registers under `SzZhuling`.
class SpiritInfusion : public engine::Component {
public:
    static constexpr const char* kTypeName = "SzZhuling";
    std::string_view TypeName() const override { return kTypeName; }

    void RefreshLabels();
    // The button's press: the offer dialog, whose confirmation attempts infusion k.
    void Offer(int32_t k);
    void Attempt(int32_t k);

protected:
    void OnCreated() override { RefreshLabels(); }
    void Start() override;
};

// Puts the four panels' components on their pages below the city panel "Fight/CityPanel"
// (the game screen's start-up does it; each runs once its page is first shown).
void AddUpgradePanels(engine::Node& city);

}  // namespace modes
