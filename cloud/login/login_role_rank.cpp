// The leaderboard query.
#include "cloud/login/login_role.hpp"
#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "engine/rich_text.hpp"
#include "engine/services/log.hpp"

namespace cloud {

namespace {

// The board names the server knows, by board type 1 to 5.
constexpr const char* kRankTypes[] = {"level", "ce", "pvp", "endles", "answer"};

}  // namespace

// Fetches one board into lgr, then notes the player's own place on the live role and hands the
// rows to onRows. Each failure ends the routine early: onRows is not called then, and lgr keeps
// its former rows.
engine::Task LoginRole::GetRankEnumerator(int32_t tr, RankRowsHandler onRows) {
    co_await engine::WaitSeconds{0.05};
    // The range check guards the kRankTypes lookup below: type 1 reads index 0, "level", and type
    // 5 reads index 4, "answer".
    if (tr < 1 || tr > 5) {
        engine::Log::Warn("leaderboard type " + std::to_string(tr) +
                          " does not exist: nothing asked");
        co_return;
    }
    core::PGRank query;
    query.token = token;
    // The live role's area, merged with its neighbour as the boards are kept.
    const core::Player* live = core::LiveRole::Find();
    std::string area = std::to_string(live ? live->Server() : pdd.areaId);
    Merge(area, true);
    query.areaId = area;
    query.roleType = 0;
    query.rankType = kRankTypes[tr - 1];
    query.limit = 100;
    auto reply = std::make_shared<WebReply>();
    co_await Send(getRankURL, InitNet(query), reply, false);
    if (!reply->error.empty()) {
        Tip(reply->error);
        co_return;
    }
    if (engine::Utf8Length(reply->text) <= 30) {
        Tip(std::to_string(pdd.roleId) + "账号异常5\n如有疑问请截图此页面联系群主");
        co_return;
    }
    core::QueryValue value;
    if (core::JsonResult r = core::FromJson(std::string_view(reply->text), value); !r.ok) {
        Tip("排行榜回复无法读取（getRank）：" + r.error);
        co_return;
    }
    lgr = value.rank;
    // A time of 0 leaves the clock alone.
    if (value.time != 0) GetTime(value.time, false);
    // 100 equals the row limit asked for above, so a player absent from the returned rows is noted
    // as 100, the same as one who holds that place.
    int64_t place = 100;
    for (const core::GetRank& row : lgr) {
        if (row.roleId == pdd.roleId) {
            place = row.rank;
            break;
        }
    }
    // Looked up afresh, as the role found before the request may be gone once the reply is in.
    if (core::Player* role = core::LiveRole::Find()) {
        switch (tr) {
            case 1:
                role->log.lv = place;
                break;
            case 2:
                role->log.ce = place;
                break;
            case 3:
                role->log.sky = place;
                break;
            case 4:
                role->log.end = place;
                break;
            case 5:
                role->log.ans = place;
                break;
        }
    }
    if (onRows) onRows(tr, lgr);
}

}  // namespace cloud
