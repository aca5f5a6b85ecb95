// The partner bag's screen (`Knapsack2` on the node "Bag" of the partner root): seven tabs
// over the stacks and the unworn pieces, pages of 42 slots, four sort modes kept in the
// partner record, the item view "ShowItem", the button group of the piece view
// "ShowEquipment", the settings panel (recycling switches, the power comparison marker)
// and the use of an item with its speed items.
//
// Layout under the partner root (paths from the root):
//   Bag/TopFunction/<tab>       the seven tab buttons
//   Bag/PropGroup/Image_0..41   the slots: frame image, "Icon" (image, button, "Letter"),
//                               "Icon_01" (the comparison marker), "Nick", "Count"
//   Bag/UpPage, Bag/DownPage    previous and next page
//   Bag/Sort/SortPanel          the four sort modes (Defalut, Level, Quality, Type)
//   Bag/SetBag, Bag/SetBagPanel the settings: Clear1-5 with their Toggle, Clear100, Clear999
//   Bag/BagSize/Text            the bag counter
//   ShowItem                    the item view: Title, Title_01, Content, Use, Collection
//   ShowEquipment/Buttons/...   Use, Sell, Strong, Gem, UpStar, Lock, ResetLV
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/records/equipment2.hpp"
#include "core/records/item2.hpp"
#include "core/records/player_copy.hpp"
#include "data/services/game_services.hpp"
#include "engine/component.hpp"
#include "engine/node.hpp"

namespace partner {

// The seven tabs, in button order.
extern const char* const kBagTabs[7];
// The buttons of the piece view's group, in group order.
extern const char* const kPieceButtons[7];

// The stacks a tab shows, in bag order: "Collection" the collected ones, "Prop", "Gem",
// "Material" and "Book" those of their kind, any other tab the kind "其他".
std::vector<core::Item2> TabStacks(const std::vector<core::Item2>& stacks, std::string_view tab);
// Sorts stacks by the bag's mode: 4 kind, 3 quality, 2 use level (each descending); any
// other mode keeps bag order. Equal entries keep no particular order.
void SortStacks2(std::vector<core::Item2>& stacks, int32_t mode);
// Sorts pieces by the bag's mode: 1 combat power, 2 level, 3 quality, 4 slot name (each
// descending); any other mode keeps bag order.
void SortPieces2(std::vector<core::Equipment2>& pieces, int32_t mode);
// The next page's start, or -1 (the last page) for a page starting at `start` of a list
// of `total` entries.
int NextPageStart(int start, int total, int pageSize);
// The four sort labels: the current mode's marked "(当前)"; empty for another mode.
std::vector<std::string> SortLabels(int32_t mode);

class PartnerBagPanel : public engine::Component {
public:
    static constexpr const char* kTypeName = "Knapsack2";
    std::string_view TypeName() const override { return kTypeName; }
    static constexpr int maxBP = 42;

    services::PartnerBag bag;
    // The tab shown.
    std::string curSelect = "Equipment";
    // The item page (one for all item tabs) and the equipment page.
    int istarti = 0;
    int iendi = maxBP;
    int estartp = 0;
    int eendp = maxBP;
    // Copies of the stack and the piece the detail views show.
    core::Item2 curItem;
    core::Equipment2 curE;
    // The game seconds after which the running speed item ends.
    int ors = 0;

    // Binds every button; once per game screen, by the partner start-up.
    void Init();
    void Publish() { services::Services().Attach(live_, this); }

    // Shows a tab (redraws it; the page node is shown by its door).
    void OpenBag(const std::string& tab);
    void OpenEquipment();
    // Which piece-view buttons show: a worn piece (true) or a bag piece.
    void EquipPanelIsBody(bool body);
    void MM() {}
    void NextPage();
    void PreviousPage();
    void FlipSortPanel();
    void SetSort(int32_t mode);
    void FlipSetBag();
    void FlipContrast();
    // The item view's star: collects or uncollects the shown stack.
    void Collect();
    void ShowItem(const core::Item2& stack);
    void ShowPiece(const core::Equipment2& piece);
    // The item view's "Use": the gate, then `UseProp(curItem, 1)`.
    void UseGate();
    void UseProp(const core::Item2& item, int usecount);
    // Starts the speed item (its scale set, `ors` its span) and ends it after `ors`
    // seconds of game time.
    void NewMethod(const core::Item2& item);
    void RevertSpeed();

protected:
    void OnDestroyed() override { live_.Reset(); }

private:
    engine::Node* Find(std::string_view path) const;
    engine::Node* Root() const;
    core::PlayerCopy* Partner() const;
    void Toast(const std::string& text) const;
    void Tip(const std::string& text) const;
    void SetSlot(engine::Node* slot, int quality, const std::string& icon, const std::string& nick,
                 const std::string& coloured, std::function<void()> open);
    void WriteContrastLabel();
    bool bound_ = false;
    int revertTimer_ = -1;
    services::LiveAttachment<PartnerBagPanel> live_;
};

}  // namespace partner
