// The partner's job and official rank: the job choice (`SelectSoul`) a job voucher opens
// on the node "OtherPanel/SelectJob" of the partner root, and the rank sub-page (`Job`,
// "Role/JobPanel"), bought with prestige (the monsters the partner has killed, online
// and offline) from the rank table "A_New_Config/JobPanel". The rules say what the player
// is told; the two components show it.
//
// Layout (paths from each component's node):
//   SelectJob: AttackJob, DefenceJob, HPJob (each with its BG), Close
//   JobPanel:  Introduce/Text, Left/Text, Right/Text, Upgrade, Close
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/records/player_copy.hpp"
#include "data/services/game_services.hpp"
#include "engine/component.hpp"
#include "partner/bag.hpp"
#include "partner/sub_page.hpp"

namespace partner {

// The job voucher, spent by a job change.
inline constexpr const char* kJobVoucher = "64106";

// The vouchers a job change costs at this advancement count: 2q - 2, at least 1.
int64_t JobChangeCost(int32_t jobQuality);
// The confirmation asked before a job change.
std::string JobChangeQuestion(const std::string& job, int64_t cost);
// The change itself: without a voucher stack covering the cost nothing changes and the
// tip is "缺少 转职凭证"; else the partner takes the job, the vouchers are spent and the
// tip congratulates. `voucherName` is the voucher in its quality colour.
Change ChangeJob(services::PartnerBag& bag, core::PlayerCopy& partner, const std::string& job,
                 const std::string& voucherName);

// One row of the rank table, whose cells were checked when the table loaded.
struct RankRow {
    int32_t rank = 0;
    std::string title;
    float bonus = 0;
    int64_t prestige = 0;
};
// The table's rows; a row that does not read is left out (and logged).
std::vector<RankRow> ReadRankRows(const std::vector<std::string>& rows);
// Monsters killed online and offline: never spent.
int64_t Prestige(const core::PlayerCopy& partner);

// The three texts of the rank sub-page. A stored rank beyond the table reads as its last
// row; at the last row there is no next rank to show or buy.
struct RankTexts {
    std::string introduce;
    std::string left;
    std::string right;
};
RankTexts RankPanelTexts(const core::PlayerCopy& partner, const std::vector<RankRow>& rows);
// The next rank, when the prestige reaches its need; the tip says what happened.
Change UpgradeRank(core::PlayerCopy& partner, const std::vector<RankRow>& rows);

// `SelectSoul` on "OtherPanel/SelectJob": its buttons are bound the first time the node is
// shown (by the job voucher's use).
class JobSelect : public engine::Component {
public:
    static constexpr const char* kTypeName = "SelectSoul";
    std::string_view TypeName() const override { return kTypeName; }
    // Asks for the change; its "Sure" performs it.
    void SelectJob(const std::string& job);

protected:
    void OnEnabled() override;

private:
    void Perform(const std::string& job);
    bool bound_ = false;
};

// `Job`, the rank sub-page "Role/JobPanel".
class RankPanel : public UpgradeSubPage {
public:
    static constexpr const char* kTypeName = "Job";
    std::string_view TypeName() const override { return kTypeName; }
    void Redraw() override;
    void Upgrade() override;
};

}  // namespace partner
