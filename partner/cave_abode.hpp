// The partner interface's "Other" tab (`Other2`), whose one page is the cave abode: the
// magic treasure's level-up, the job advancement for job vouchers, the gem merge (three
// into one of the next level) and the doors of the shop and of the offline earnings.
// The rules take the records; the component on "Other" binds the page.
//
// Layout under "Other" (paths from the tab's node):
//   TopFunction/DongFu                     the page tab
//   DongFuPanel: ArtifactLV, JobChange, Shop, Closed, GetOldVersionReward (hidden)
//   GemMerge/Button_00..Button_07          merge the gems of level 1 to 8
//   LSShop                                 the partner shop (partner/shop.hpp)
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/records/item2.hpp"
#include "core/records/player_copy.hpp"
#include "data/services/game_services.hpp"
#include "engine/component.hpp"
#include "partner/bag.hpp"
#include "partner/jobs.hpp"

namespace partner {

// The magic treasure's material.
inline constexpr const char* kArtifactMaterial = "70101";

// The vouchers charged: `CaveAbode::NewMethod`, tripled for "龙语者".
int32_t JobChangeCost(const core::PlayerCopy& p);

// What the job advancement's button says: a refusal, or the question whose "Sure" runs
// the confirmation.
struct JobChangeAsk {
    bool ask = false;
    std::string tip;
};
JobChangeAsk AskJobChange(const core::PlayerCopy& p);

// The confirmation: the gates of the question again (an old dialog's "Sure" pressed after
// the state changed asks nothing it would not ask now), then the vouchers spent and the
// count raised, or the dialog of the shortage. `tip` is the dialog either way.
Change ConfirmJobChange(services::PartnerBag& bag, core::PlayerCopy& p);

// The gem kinds merged by one press, in order: attack, defence, hit points, all points.
inline constexpr int32_t kGemKinds[4] = {90100, 90200, 90300, 90700};

struct GemMergeResult {
    bool merged = false;
    // The bag's toasts and each kind's "合成成功" toast, in order.
    std::vector<std::string> toasts;
    // The dialog when nothing merged.
    std::string tip;
};
// `MergeGem(L)`, L 1 to 8: every kind with three or more gems of level L gives one of
// level L + 1 (its row of the partner item table, by `getItem`) for each three; the
// remainder stays. A kind whose target row is missing is left as it is.
GemMergeResult MergeGem(services::PartnerBag& bag, core::PlayerCopy& p, int32_t level,
                        const std::function<std::optional<core::Item2>(std::string_view)>& getItem);

// `ArtifactLV`: the treasure of the twelfth slot one level up for its material; the
// dialog "还没有此装备" while that slot is empty. `material` is the catalogue's "70101".
Change ArtifactLV(services::PartnerBag& bag, core::PlayerCopy& p,
                  const std::vector<std::string>& artifactRows, const core::Item2& material);

// The rows of the packaged "A_New_Config/Artifact" read at each use; none (and an error
// naming the table) when it does not read.
std::vector<std::string> PackagedArtifactRows();

// The "Other" tab's component.
class CaveAbode : public engine::Component {
public:
    static constexpr const char* kTypeName = "Other2";
    std::string_view TypeName() const override { return kTypeName; }

    // The tab's page list: a page is the node of the name followed by "Panel".
    static constexpr const char* kPages[1] = {"DongFu"};
    // `NewMethod`: the vouchers of the next advancement before the job factor: 2 × the
    // count for counts 1 to 17, else 100.
    static int32_t NewMethod(int32_t jobQuality);
    void SelectionTopFunction(const std::string& state);
    void ArtifactLV();
    void JobChange();
    void MergeGem(int32_t level);

protected:
    void OnEnabled() override;

private:
    engine::Node* Find(std::string_view path) const;
    bool bound_ = false;
};

}  // namespace partner
