// The pet panel "Other/Pet" and every pet operation: the summon page with its kennel list
// and batches, pet levels with the quick runs, the commander and the pets' bonus, the
// training page and feed-all, and body tempering with its batch. The rules themselves are
// in pets/pet_rules.hpp; this component applies them to the live role and shows them.
//
// The component reads the live role's pet records (`mo.petinfo`, `mo.kenl`, `mo.LT`) at
// every use rather than keeping a pointer to them: the offline reward may put another
// role in place after the panel was assigned.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/component.hpp"
#include "engine/task.hpp"
#include "pets/pet_rules.hpp"

namespace engine {
class Node;
}
namespace core {
struct Player;
struct Item;
}  // namespace core

namespace pets {

class Pet : public engine::Component {
public:
    static constexpr const char* kTypeName = "Pet";
    std::string_view TypeName() const override { return kTypeName; }

    // The four pages, in the order the page switch visits them.
    static constexpr const char* kPages[4] = {"PetPeiYang", "PetCall", "PetBody", "PetZhuZhan"};
    static constexpr const char* kKennel = "PetCall/Scroll View/Viewport/Content";

    // --- Training (the page "PetPeiYang") ------------------------------------------
    // Refreshes the training page; `jump` first fills the commander header, `save` ends
    // with a local and cloud save. The first call also binds the panel's buttons.
    void UpdatePetUI(bool save, bool jump);
    // The commander header and the training page; with `tip` the feed-all question.
    void EaPetFignt(bool tip);
    void FeedAll();
    // Feeds one essence stack (more than 5 needed).
    void NewMethod1(const core::Item* stack);

    // --- Summons (the page "PetCall") ----------------------------------------------
    void PetCall();
    // `count` summons for as many spirit stones, and their result list.
    void GetPet(int32_t count);
    // The "Thousand" button: 10,000 at once, or a confirmed batch of N times 10,000.
    void TenThousand();
    // N steps of 10,000 summons, 0.05 s apart, with saving held until its end.
    engine::Task waitSuoha(int32_t steps);
    void UpdatePetBag(bool refresh);
    // The information dialog of kennel row `row` (pet 73 - row).
    void ViewPet(int row, int pet);
    // The content node's height: row height x its shown children, width 0.
    static void SortActiveObj(engine::Node* content, bool lastFirst, float rowHeight);

    // --- Levels and the commander ---------------------------------------------------
    void PetLevelUP(int state);
    void FightPet(int pet);
    void UpdatePetAtt();
    std::string GetPetLevel(int pet) const;
    void PetBody();
    void PromoteWuxing();

    // --- Body tempering (the page "PetBody") -----------------------------------------
    int32_t GetPetMaxLevelChip();
    void UpgradeLT(int entry);
    // One level of the entry; what the step decided.
    pets::TemperResult NewMethod(int entry);
    void UpdateLianTi();

    // --- The panel ------------------------------------------------------------------
    void OpenPanel(const std::string& name);
    void OpenPetHelp();
    bool wired() const { return wired_; }

    // Marks of the quick level-up offer (`reState`).
    static constexpr int32_t kSilentRun = -1;
    static constexpr int32_t kRunEnded = -2;
    static constexpr int32_t kMetFullLevel = -3;
    int32_t reState() const { return reState_; }

private:
    void Wire();
    void QuickLevelUp(int pet);
    void AllPetsLevelUp();
    // Summons paid and added to `yield`; false (with its dialog) when too few stones.
    bool Summon(int32_t count, pets::Yield& yield);
    void ShowResult(const pets::Yield& yield);
    void TemperBatch(int entry, int32_t attempts);
    // Binds `action` to the confirm button of `dialog`, run only while this panel lives.
    void Confirm(engine::Node* dialog, std::function<void(Pet&)> action);
    engine::Node* At(std::string_view path) const;
    void Text(std::string_view path, const std::string& text) const;

    bool upl_ = true;
    int32_t reCount_ = 0;
    int32_t reState_ = 0;
    bool wired_ = false;
    // True while a tempering batch runs: its levels redraw once, at its end.
    bool holdRedraw_ = false;
    // Summon batches running; saving comes back when the last one ends, however it ends.
    std::shared_ptr<int> batches_ = std::make_shared<int>(0);
};

// The assist page "PetZhuZhan": 35 slots bought with "天晶石".
class PetHelp : public engine::Component {
public:
    static constexpr const char* kTypeName = "PetHelp";
    std::string_view TypeName() const override { return kTypeName; }

    void OpenPetHelp(int slot, engine::Node* button);
    void Header();

protected:
    // The page's first showing: header, bindings, slot pictures.
    void OnCreated() override;

private:
    void Buy(int slot, engine::Node* button);
    static void Draw(engine::Node* button, bool owned);
};

}  // namespace pets
