/*
 * Opens the ranking page for a role of high enough level and fills it from the cloud service.
 * OpenCity shows the page first and starts Rank as a coroutine on the login service, so the text
 * arrives later, once the fetch has ended. Rank then derives the row count, the role's own row and
 * the scroll height from one copy of the record.
 */
#include "cloud/login/deify_rank.hpp"

#include <algorithm>

#include "cloud/login/login_role.hpp"
#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "data/services/game_services.hpp"
#include "engine/node.hpp"
#include "engine/widgets.hpp"
#include "ui/panel_kit.hpp"

namespace cloud {

namespace {

constexpr const char* kCity = "Fight/CityPanel";
constexpr const char* kPage = "Fight/CityPanel/DeifyRank";
constexpr const char* kContent = "Fight/CityPanel/DeifyRank/Scroll View/Viewport/Content";
constexpr const char* kText = "Fight/CityPanel/DeifyRank/Scroll View/Viewport/Content/Text";

void ClosePage() {
    ui::kit::Show(kPage, false);
    ui::kit::Show(kCity, false);
    ui::kit::Changed();
}

}  // namespace

int32_t DeifyRank::RankNum(const core::DeifyBase& db) {
    // Rows must lie strictly above the threshold, and the count does not depend on their order;
    // 3200 such rows are reported as 3000.
    const auto strong = std::count_if(db.numberlist.begin(), db.numberlist.end(),
                                      [](const core::DeifyGroup& g) { return g.ce > kStrong; });
    return static_cast<int32_t>(std::min<std::ptrdiff_t>(strong, kMostRows));
}

// The result points into db, so db has to outlive it.
const core::DeifyGroup* DeifyRank::RowOf(const core::DeifyBase& db, int32_t roleId) {
    for (const core::DeifyGroup& g : db.numberlist)
        if (g.id == roleId) return &g;
    return nullptr;
}

void DeifyRank::OpenCity(LoginRole& login) {
    const core::Player* role = core::LiveRole::Find();
    if (!role) return;
    if (role->level < kDoorLevel) {
        services::Services().hub().ShowTipALL(
            "350级开放<color=red> 封神榜 </color>，将由全部服务器战力>1000京的玩家参与。"
            "每天可根据排名获得一定奖励");
        return;
    }
    // The page lies over the fight tab.
    services::Services().screen().SelectDownFuction("Fight");
    ui::kit::Show(kCity, true);
    ui::kit::Show(kPage, true);
    ui::kit::Bind(
        kPage + std::string("/ExChange"),
        [] { services::Services().hub().ShowTip("每天签到时会自动上传"); }, true);
    ui::kit::Bind(
        kPage + std::string("/Return"), [] { ClosePage(); }, true);
    ui::kit::Changed();
    login.StartCoroutine(Rank(login, false));
}

engine::Task DeifyRank::Rank(LoginRole& login, bool delay) {
    if (delay) co_await engine::WaitSeconds{1};
    co_await login.GetDeifyIEnumerator();
    // The copy lives in the coroutine and keeps own valid. With no record fetched it is empty: no
    // rows, no own place, height 0.
    const core::DeifyBase db = login.deify.value_or(core::DeifyBase{});
    const int32_t ranknum = RankNum(db);
    const core::DeifyGroup* own = RowOf(db, login.pdd.roleId);
    ui::kit::SetText(
        kText, LoginRole::DeifyText(db, own, ranknum, services::Services().build().testBuild));
    // 100 rows give 3500 units; from 329 rows on (11515) the height stays at 11500.
    if (engine::Node* content = ui::kit::At(kContent))
        content->size.y = std::min(static_cast<float>(ranknum) * kRowHeight, kMostHeight);
    ui::kit::Changed();
}

}  // namespace cloud
