/*
 * Plays the client's side of a war whose one record lives on the server: a login under the war's
 * account brings it as JSON, the shared rules work on that local copy, and an upload with the same
 * login's token and base sends it back. The panel's buttons start GetFengYunZB, which pays the
 * player, may start UpdateFengYunZBFTIE beside it, and then shows a view or signs the player up.
 * The two tasks share no copy of the record; each logs in for its own. The role and the cloud can
 * go away while a task waits, so a task looks them up again before using them after a wait.
 */
#include "partner/faction_war.hpp"

#include <chrono>
#include <memory>

#include "cloud/login/login_role.hpp"
#include "combat/fight_ui.hpp"
#include "core/progression/faction_war.hpp"
#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "data/services/game_calendar.hpp"
#include "engine/node.hpp"
#include "engine/runtime.hpp"
#include "engine/services/random.hpp"
#include "engine/widgets.hpp"

namespace partner {

namespace {

namespace war = core::faction_war;
namespace cal = services::calendar;

cloud::LoginRole* Cloud() { return services::Services().Live<cloud::LoginRole>(); }

// Flooring to days leaves the time of day and the cast drops the minutes, so 13:45 gives 13 and
// the range is 0 to 23. A floor, unlike a plain cast to days, also keeps the rest from going
// negative for times before the epoch.
int Hour(cal::GameTime t) {
    const auto day = std::chrono::floor<std::chrono::days>(t);
    return static_cast<int>(std::chrono::duration_cast<std::chrono::hours>(t - day).count());
}

// The payout and the join list both take their day mark from here, so a mark means the same in
// either.
std::string Today() { return war::DayMark(cal::DayOfMonth(cal::Now())); }

// The fresh copy of the record a login as the war's account gave, with its token.
struct Read {
    bool ok = false;
    core::FengYun pb;
    std::string token;
    std::string base;
};

}  // namespace

void FactionWar::OnCreated() { services::Services().Attach(live_, this); }

engine::Node* FactionWar::At(std::string_view sub) const {
    return node()->Find(std::string(kPanel) + "/" + std::string(sub));
}

void FactionWar::Tip(const std::string& text) {
    lastText = text;
    services::Services().partner().ShowTip(text, true);
    runtime().MarkChanged();
}

std::string FactionWar::ConvertNum2(float num) { return war::ConvertNum2(num); }

// Changes only the copy in pb; the server learns of it when the caller uploads that copy. Without
// a live role the entry is passed on with its default values, and without a cloud login the area
// is 0.
void FactionWar::SignFengYun2(core::FengYun& pb, int32_t mid, int64_t zhatianCE, int64_t yunlanCE,
                              int32_t& signsign) {
    const core::Player* role = core::LiveRole::Find();
    cloud::LoginRole* cloud = Cloud();
    engine::Random* random = runtime().services().random;
    core::FengYunPlayer entry;
    if (role) entry = war::Entrant(*role, mid, cloud ? cloud->pdd.areaId : 0);
    // The rules get the draw as a function and so need no engine of their own; without a random
    // source it gives 1.
    war::SignFengYun2(pb, std::move(entry), mid, zhatianCE, yunlanCE, signsign,
                      [random] { return random ? random->Range(1, 3) : 1; });
}

void FactionWar::NewMethod(const std::string& sb) {
    engine::Node* content = At("RankPanel/RankPanel/Viewport/Content");
    engine::Node* label = content ? content->Find("Text") : nullptr;
    auto* text = label ? label->GetComponent<engine::Text>() : nullptr;
    if (!text) return;
    text->text = sb;
    // Counted after the new text is set, because the height follows from it: 100 lines give 4200,
    // and 160 lines, at the smaller step, give 6400. Content and label take the same height so
    // that the scroll range ends with the text.
    const int lines = text->LineCount();
    const float height = static_cast<float>(lines) * (lines >= 160 ? 40.0f : 42.0f);
    content->size.y = height;
    label->size = {667, height};
    content->localPosition = {0, 0, 0};
    runtime().MarkChanged();
}

void FactionWar::ShowView(const std::string& list, const std::string& title,
                          const std::string& footer) {
    NewMethod(list);
    combat::SetText(At("RankPanel/Title"), title);
    combat::SetText(At("RankPanel/RankPanel/ReturnPanel/Text"), footer);
    combat::SetActive(At("RankPanel"), true);
    runtime().MarkChanged();
}

engine::Task FactionWar::GetFengYunZB(int32_t state) {
    cloud::LoginRole* cloud = Cloud();
    if (!cloud) co_return;
    auto login = std::make_shared<cloud::LoginRole::SharedReply>();
    co_await cloud->LoginShared(war::kAccount, war::kArea, "2", login, true, false);
    if (!login->ok) co_return;
    core::FengYun pb;
    if (!core::FromJson(std::string_view(login->json), pb).ok) {
        Tip(war::kReadRefused);
        co_return;
    }
    core::Player* role = core::LiveRole::Find();
    cloud = Cloud();
    if (!role || !cloud) co_return;
    const int32_t mid = cloud->pdd.roleId;

    // The payout changes the local role, so the game is saved before the text is shown and before
    // the exits further down, such as maintenance or a sign-up the server did not accept.
    if (std::optional<std::string> paid = war::PayDaily(pb, *role, mid, Today())) {
        services::Services().partner().SaveGame(false);
        Tip(*paid);
    }
    // Before the day's hour the copy reopens the day (an upload of it, a sign-up, tells
    // the server); from it, the first viewer of an open day resolves it.
    if (Hour(cal::Now()) < war::kResolveHour)
        pb.reset = false;
    else if (!pb.reset)
        StartCoroutine(UpdateFengYunZBFTIE());
    // The flag reads the other way round from its name: true lets the views through, false means
    // maintenance. The payout and the start of the resolution above do not depend on it.
    if (!pb.erro) {
        Tip(war::kMaintenance);
        co_return;
    }

    switch (state) {
        case 2: {
            const war::View v = war::RankView(pb, mid);
            ShowView(v.list, v.title, v.footer);
            break;
        }
        case 3: {
            // The log is looked up by nickname, while the ranking and the totals go by the role
            // id.
            const std::optional<war::View> v = war::LogView(pb, role->nickName);
            if (!v) {
                Tip(war::kNoLog);
                break;
            }
            ShowView(v->list, v->title, v->footer);
            break;
        }
        case 4: {
            const war::CampTotals totals = war::Totals(pb, mid);
            // An entry of the player's own blocks a second sign-up only when its camp is 1 or 2;
            // with another value the sign-up goes on.
            if (totals.mine && (totals.mine->sign == 1 || totals.mine->sign == 2)) {
                Tip(war::AlreadyMemberText(totals.mine->sign));
                break;
            }
            int32_t camp = 0;
            SignFengYun2(pb, mid, totals.zhatianCE, totals.yunlanCE, camp);
            // Starts as false, so an upload that ends without an answer counts as refused.
            auto accepted = std::make_shared<bool>(false);
            co_await cloud->UploadShared(core::ToJson(pb), war::kUpdateType, login->token,
                                         login->base, "CCC\n", 0, false, accepted);
            if (!*accepted) break;
            role = core::LiveRole::Find();
            if (!role) break;
            // Told only once the server took the entry: a refused sign-up leaves the
            // player's state as it was.
            role->log.ff.join.push_back(Today());
            role->log.ff.sign = camp;
            services::Services().partner().SaveGame(false);
            Tip(war::SignedUpText(camp));
            break;
        }
        default:
            break;
    }
}

engine::Task FactionWar::UpdateFengYunZBFTIE() {
    const core::Player* role = core::LiveRole::Find();
    if (!role) co_return;
    if (role->level < war::kResolveLevel) {
        Tip(war::kLevelGate);
        co_return;
    }
    // Between the two levels the role needs enough sign-ins; from kSignInFreeLevel on, the level
    // alone is enough. Both gates stand before the login, so a role that may not resolve costs no
    // request.
    if (role->level < war::kSignInFreeLevel && role->log.signlist.size() < war::kResolveSignIns) {
        Tip(war::kSignInGate);
        co_return;
    }
    cloud::LoginRole* cloud = Cloud();
    if (!cloud) co_return;
    auto login = std::make_shared<cloud::LoginRole::SharedReply>();
    // A second login rather than the caller's copy: the record may have been resolved since that
    // copy was read, and the upload needs the token and base that belong to the copy it sends.
    co_await cloud->LoginShared(war::kAccount, war::kArea, "9", login, true, false);
    if (!login->ok) co_return;
    core::FengYun pb;
    if (!core::FromJson(std::string_view(login->json), pb).ok) {
        Tip(war::kReadRefused);
        co_return;
    }
    // Another client was first, or the day's hour has not come on the renewed clock.
    if (Hour(cal::Now()) < war::kResolveHour || pb.reset) co_return;
    // Works on the local copy alone; the day counts as resolved for other clients once the upload
    // below is accepted.
    war::Resolve(pb);
    cloud = Cloud();
    if (!cloud) co_return;
    auto accepted = std::make_shared<bool>(false);
    co_await cloud->UploadShared(core::ToJson(pb), war::kUpdateType, login->token, login->base,
                                 "CCC\n", 0, false, accepted);
}

void FactionWarPanel::OnEnabled() {
    // The panel can be enabled many times, but its buttons are bound on the first showing only;
    // otherwise one click could start several tasks.
    if (bound_) return;
    bound_ = true;
    const std::pair<const char*, int32_t> buttons[] = {
        {"BattleMore", 3}, {"RankIndex", 2}, {"Sign", 4}};
    for (const auto& [name, state] : buttons) {
        // A plain copy for the lambda, since a structured binding could not be captured before
        // C++20.
        const int32_t view = state;
        combat::OnClick(node()->Find(name), [this, view] {
            // The service is looked up at each click, so a click while it is gone does nothing.
            if (FactionWar* copy = services::Services().Live<FactionWar>())
                StartCoroutine(copy->GetFengYunZB(view));
        });
    }
    engine::Node* rank = node()->Find("RankPanel");
    engine::NodeHandle rankHandle(rank);
    combat::OnClick(node()->Find("RankPanel/RankPanel/ReturnPanel/Close"), [rankHandle] {
        if (engine::Node* r = rankHandle.get()) r->SetActive(false);
    });
}

}  // namespace partner
