// The floating quick button "DragUI" and its quick panel "DragPanel": a press, drag and
// release moves the button; a press and release without moving opens the panel, whose
// ten shortcuts are bound at every tap. The sub-panels some shortcuts open lie under
// "DragPanel2": the gem list and element choice, the monster look-up (also asked by the
// fight view), the guide and the resolution slider. The item tools (eating for energy,
// the event calculator, the element change, god-gear recycling) are in
// drag_ui_items.cpp over the rules of quick_tools.
//
// Positions are the main canvas's own units measured from its lower-left corner, y up
// (the screen's coordinates at the canvas's reference size), so a stored place means
// the same spot whatever the window's size. The button's place is the centre of the
// button and is kept in the role's `log.draguiposition`.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/records/item.hpp"
#include "engine/component.hpp"
#include "engine/node.hpp"
#include "engine/widgets.hpp"
#include "ui/quick_tools.hpp"

namespace core {
struct Monster;
struct Player;
}  // namespace core

namespace ui {

class DragUI : public engine::Component {
public:
    static constexpr const char* kTypeName = "DragUI";
    std::string_view TypeName() const override { return kTypeName; }

    // The button's component of the current game screen, shown yet or not.
    static DragUI* Find();

    // --- Gestures ----------------------------------------------------------------
    void OnPointerDown(const engine::PointerData& data);
    void OnDrag(const engine::PointerData& data);
    void OnPointerUp(const engine::PointerData& data);
    // With `mouse` the button moves to the pointer's last place first; either way its
    // place is stored in the role.
    void ResetLocal(bool mouse);
    // The button's centre, in canvas units from the lower-left corner.
    engine::Vec2 Centre() const;
    void MoveTo(engine::Vec2 centre);
    // Moves the button of the current screen to the place stored in the live role.
    static void RestoreSaved();
    // True from a press until the pointer moves.
    bool pressed() const { return click; }

    // --- Shortcuts (each rebinds its button) ----------------------------------------
    void BindShortcuts();
    void ClearLog();
    void SaveGame();
    void ChangeStone();
    void ExitGame();
    void QuickEat();
    void LogFightText();
    void StrategyText();
    void FightScore();
    void AddGroup();
    void SetResolution();
    void Setresoulution(float f);

    // --- Monster look-up -----------------------------------------------------------
    // `m` the monster to show, or none: then the monster table row `nickname` names, or
    // the first row holding the input field's text.
    void QueryMonster(const core::Monster* m, const std::string& nickname, engine::Node* input);
    // The look-up's text for a monster against the live role.
    static std::string QueryText(const core::Monster& m);

    // --- Item tools (drag_ui_items.cpp) ------------------------------------------------
    // Plans eating food for energy: with `sure` it asks first, else it eats at once.
    // Returns the planned energy.
    float QuickEatSure1(bool sure);
    // Eats a plan: each stack is checked again and what it still gives is taken first;
    // only the energy of the pieces taken is granted.
    void QuickEatSure(core::Player& player, const ui::quick::EatPlan& plan);
    void ChangeStone(const std::string& stone);
    // Converts one gem of the bag stack `item` to element `index` (1-5); with `use` it
    // only builds the converted gem and returns it.
    static std::optional<core::Item> NewMethod(core::Item* item, int index, bool use);
    // Offers to recycle the bag's god gear.
    void FixMan();
    void Recycle();

protected:
    void OnCreated() override;

private:
    bool click = false;
    engine::NodeHandle tran;      // the quick panel, set at every tap
    engine::Vec2 last_{};         // the pointer's last place
    engine::Vec2 restingSize_{};  // the button's size before the press enlarged it
};

}  // namespace ui
