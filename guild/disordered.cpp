/*
 * Drives a panel over a shared record that is fetched anew for each action. Button clicks start
 * coroutines that log in through Access, work on the decoded copy and, for a sign-up or a played
 * match, send it back through Upload with the fetch's token. The player's own side, meaning
 * sign-up flag, stake, chosen sect and claimed rewards, lives in the role's save and is joined
 * with the record only when a reward is claimed. Listeners keep node handles, and the role is
 * looked up again after an upload, since either may be gone by then.
 */
#include "guild/disordered.hpp"

#include <cmath>

#include "cloud/login/login_role.hpp"
#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "data/services/game_calendar.hpp"
#include "data/services/game_services.hpp"
#include "engine/node.hpp"
#include "engine/runtime.hpp"
#include "engine/services/random.hpp"
#include "engine/widgets.hpp"
#include "guild/brawl_rules.hpp"
#include "ui/panel_kit.hpp"
#include "ui/screen_hub.hpp"

namespace guild {

namespace {

using ui::kit::Bind;
using ui::kit::Changed;
using ui::kit::SetText;
using ui::kit::Show;
namespace cal = services::calendar;

constexpr ui::kit::PathsUnder Path{Disordered::kRoot};

services::Hub& Hub() { return services::Services().hub(); }

// Compares today with the weekday held by the login component, taking Saturday when there is none.
// Both sides count from Sunday as 0, so Saturday is 6.
bool MatchDay() {
    cloud::LoginRole* cloud = Disordered::Cloud();
    const std::chrono::weekday week = cloud ? cloud->week : std::chrono::Saturday;
    return cal::Weekday(cal::Now()) == static_cast<int>(week.c_encoding());
}

// A name absent from the catalogue is shown plain, without a quality colour.
std::string Coloured(const char* name) {
    std::optional<core::Item> item = services::Services().catalogue().GetItem(name, 0);
    return item ? Hub().GetQualityColor(*item) : std::string(name);
}

// A count of zero or less adds nothing, so callers can pass a reward's amounts on without testing
// them.
void Grant(const char* name, int32_t count) {
    if (count <= 0) return;
    std::optional<core::Item> item = services::Services().catalogue().GetItem(name, 0);
    services::Services().bag().AddItem(item ? &*item : nullptr, true, count, 1);
}

// The role number as text, the form in which the record's members carry their id; empty without a
// login component.
std::string OwnId() {
    cloud::LoginRole* cloud = Disordered::Cloud();
    return cloud ? std::to_string(cloud->pdd.roleId) : std::string();
}

// The dialog's "Return" bound to `action`, closing the dialog.
void OnReturn(engine::Node* dialog, std::function<void()> action) {
    engine::Node* ret = dialog ? dialog->Find("Return") : nullptr;
    auto* button = ret ? ret->GetComponent<engine::Button>() : nullptr;
    // A dialog without the button is left as it is, and the action can then never run.
    if (!button) return;
    // Listeners already on the button are dropped, so a click runs this action alone.
    button->onClick.RemoveAllListeners();
    engine::NodeHandle own(dialog);
    button->onClick.AddListener([own, action = std::move(action)] {
        // The question is closed before the action runs, because the action may open a dialog of
        // its own through Tell.
        if (engine::Node* d = own.get()) d->runtime()->Destroy(d);
        action();
    });
}

// These are node names under "BG (1)", and their index also picks the colour in the next array, so
// both must keep the same order.
constexpr const char* kCamps[3] = {"First", "Second", "Third"};
constexpr const char* kCampColours[3] = {"<color=#FF0000>", "<color=#006EBA>", "<color=#B21D88>"};

}  // namespace

Disordered* DisorderedOfScreen() { return ui::kit::ComponentAt<Disordered>(Disordered::kRoot); }

cloud::LoginRole* Disordered::Cloud() { return services::Services().Live<cloud::LoginRole>(); }

void Disordered::Tell(const std::string& text) {
    lastText = text;
    Hub().ShowTipALL(text);
}

void Disordered::FirstShow() {
    // OpenNow and WorshipKingIE both call this, so the guard keeps the buttons from being bound
    // again on each opening.
    if (shown_) return;
    shown_ = true;
    engine::NodeHandle self(node());
    // Wraps an action so that the component is found through its node at click time; a click after
    // the panel is destroyed does nothing.
    auto on = [self](std::function<void(Disordered&)> act) {
        return [self, act] {
            engine::Node* n = self.get();
            if (Disordered* c = n ? n->GetComponent<Disordered>() : nullptr) act(*c);
        };
    };
    Bind(Path("BG (1)/SignUp"), on([](Disordered& d) { d.SignUp(); }), true);
    const std::pair<const char*, int32_t> states[] = {
        {"BG (1)/WorshipKing", 2}, {"BG (1)/GetReward", 3}, {"Rank", 5}, {"PK", 6}};
    for (const auto& entry : states) {
        // Copied into the listener by value, since the click comes long after the loop has ended.
        const int32_t state = entry.second;
        Bind(Path(entry.first),
             on([state](Disordered& d) { d.StartCoroutine(d.WorshipKingIE(state)); }), true);
    }
    for (const char* camp : kCamps)
        Bind(Path(std::string("BG (1)/") + camp), on([camp](Disordered& d) { d.ALLIN(camp); }),
             true);
    for (int i = 0; i < 7; ++i) {
        // Button "Ray (i+1)" pays kStakes[i]. ALLIN labels the buttons by the same pairing, so a
        // change here must be made there too.
        const int32_t stake = brawl::kStakes[i];
        Bind(Path("DonatePanel/Ray (" + std::to_string(i + 1) + ")"),
             on([stake](Disordered& d) { d.YaZhu(stake); }), true);
    }
    Bind(
        Path("DonatePanel/Close"), [] { Show(Path("DonatePanel"), false); }, true);
    Bind(
        Path("RankScroll View/Close"), [] { Show(Path("RankScroll View"), false); }, true);
    Bind(
        Path("PKPAnel/Close"), [] { Show(Path("PKPAnel"), false); }, true);
    Bind(
        Path("Return"),
        [] {
            // Both the panel and its parent node are hidden.
            Show(Disordered::kRoot, false);
            Show("Fight/CityPanel", false);
            Changed();
        },
        true);
}

void Disordered::SetBetButtons(bool interactable) {
    for (int i = 1; i <= 7; ++i)
        if (engine::Node* n = ui::kit::At(Path("DonatePanel/Ray (" + std::to_string(i) + ")")))
            if (auto* button = n->GetComponent<engine::Button>())
                button->interactable = interactable;
}

void Disordered::OpenNow() {
    FirstShow();
    Show(kRoot, true);
    // Not awaited: the shared record arrives later, while the lines below fill in at once what the
    // role's save already knows.
    StartCoroutine(WorshipKingIE(1));
    const core::Player* role = core::LiveRole::Find();
    // Betting is open only to a present role with no stake; a stake other than 0 means the bet is
    // placed.
    SetBetButtons(role && role->xo.sanguoYa == 0);
    SetText(Path("BG (1)/SignUp/Text"), role && role->xo.sanguo ? "已报名" : "报名");
    Changed();
}

// Only asks. The sign-up itself starts when the dialog's button is clicked, and closing the dialog
// another way leaves everything unchanged.
void Disordered::SignUp() {
    SetText(Path("BG (1)/SignUp/Text"), "报名");
    const std::string text =
        "帮派大乱斗每周一至周五开始报名，周六比赛，周日领取奖励。报名后随机加入炸天帮、唐门和云岚"
        "宗进行争夺第一帮派";
    lastText = text;
    engine::Node* dialog = Hub().ShowTipALL(text);
    engine::NodeHandle self(node());
    OnReturn(dialog, [self] {
        engine::Node* n = self.get();
        if (Disordered* d = n ? n->GetComponent<Disordered>() : nullptr)
            d->StartCoroutine(d->SignUpDisorderedIE());
    });
    Changed();
}

// Prepares a bet on one sect: it stores the coloured name in gangstate and labels the seven stake
// buttons with it. Nothing is paid here.
void Disordered::ALLIN(const std::string& state) {
    const core::Player* role = core::LiveRole::Find();
    if (!role) return;
    if (!role->xo.sanguo) {
        lastText = "需要先报名比赛才能进行押注";
        Hub().ShowTip(lastText);
        return;
    }
    // This does not end the call: the panel still opens, and a second stake is refused in
    // ConfirmBet.
    if (role->xo.sanguoYa != 0) Tell("你已经押注" + role->xo.sgYA + "完毕，无法变更和撤销");
    // The search stops at index 2 without testing it, so a name that is neither "First" nor
    // "Second" takes the third colour.
    int camp = 0;
    while (camp < 2 && state != kCamps[camp]) ++camp;
    std::string name;
    // The sect's name is read from the label on screen, which state 1 of WorshipKingIE fills from
    // the record.
    if (engine::Node* n = ui::kit::At(Path("BG (1)/" + state + "/Image/Text")))
        if (auto* t = n->GetComponent<engine::Text>()) name = t->text;
    // This marked-up text is also what ConfirmBet saves and SettleBet later receives, so changing
    // the markup touches saved bets as well.
    gangstate = kCampColours[camp] + name + "</color>";
    for (int i = 0; i < 7; ++i)
        SetText(Path("DonatePanel/Ray (" + std::to_string(i + 1) + ")/Text"),
                brawl::BetLabel(gangstate, brawl::kStakes[i]));
    Show(Path("DonatePanel"), true);
    Changed();
}

// Asks for confirmation. The stake is captured with the listener, but the sect is read from
// gangstate again when the player confirms.
void Disordered::YaZhu(int32_t stake) {
    const std::string text = brawl::BetQuestion(gangstate, stake);
    lastText = text;
    engine::Node* dialog = Hub().ShowTipALL(text);
    engine::NodeHandle self(node());
    OnReturn(dialog, [self, stake] {
        engine::Node* n = self.get();
        if (Disordered* d = n ? n->GetComponent<Disordered>() : nullptr) d->ConfirmBet(stake);
    });
}

// Repeats the checks at the moment of confirmation, because the stake, the day or the balance may
// have changed while the dialog was open.
void Disordered::ConfirmBet(int32_t stake) {
    core::Player* role = core::LiveRole::Find();
    if (!role) return;
    if (role->xo.sanguoYa != 0) return Tell("已经押注完毕，无法变更");
    if (MatchDay()) return Tell("每周六为比赛时间，无法报名、膜拜、竞猜和领取奖励");
    // A balance equal to the stake is enough.
    if (role->LingShi() < stake) return Tell("灵石不足，无法押注");
    SetBetButtons(false);
    // Stake, sect and payment are all changed before the one save, so the saved role does not hold
    // a bet without its cost or the reverse.
    role->xo.sanguoYa = stake;
    role->xo.sgYA = gangstate;
    role->AddLingShi(-stake);
    services::Services().saves().SaveGame(true);
    Tell("灵石" + std::to_string(-stake) + "\n押注成功，竞猜结果和物品将会在领取奖励时自动结算");
    Changed();
}

// Has no return value: the outcome is in out->ok, which stays false on every early exit, so
// callers must test it before using the record. A role below the level gate gets no message.
engine::Task Disordered::Access(std::string digit, std::shared_ptr<Fetch> out) {
    const core::Player* role = core::LiveRole::Find();
    if (!role || role->level < brawl::kLevel) co_return;
    cloud::LoginRole* cloud = Cloud();
    if (!cloud) co_return;
    auto login = std::make_shared<cloud::LoginRole::SharedReply>();
    co_await cloud->LoginShared(kAccount, kArea, std::move(digit), login, true, true);
    if (!login->ok) co_return;
    core::ZhaTianBang record;
    // Decoded into a local first, so a failed decode leaves the caller's record untouched.
    if (core::JsonResult r = core::FromJson(std::string_view(login->json), record); !r.ok) {
        Hub().ShowTip("帮派大乱斗数据无法读取：" + r.error);
        co_return;
    }
    out->record = std::move(record);
    out->token = login->token;
    out->base = login->base;
    out->ok = true;
}

// The record is a reference and must live until it has been turned into JSON; both callers keep it
// in their own coroutine frame while they wait. Without a login component *accepted keeps the
// caller's value, which is false.
engine::Task Disordered::Upload(const core::ZhaTianBang& record, std::string token,
                                std::string base, std::shared_ptr<bool> accepted) {
    cloud::LoginRole* cloud = Cloud();
    if (!cloud) co_return;
    co_await cloud->UploadShared(core::ToJson(record), kUpdateType, std::move(token),
                                 std::move(base), "CCC\n", 100, true, std::move(accepted));
}

engine::Task Disordered::SignUpDisorderedIE() {
    auto fetch = std::make_shared<Fetch>();
    co_await Access("9", fetch);
    if (!fetch->ok) co_return;
    // Tested after the login, because the login renews the clock.
    if (MatchDay()) co_return Tell(brawl::kMatchDayRefusal);
    core::ZhaTianBang& z = fetch->record;
    if (z.error) co_return Tell(brawl::kSignUpMaintenance);
    core::Player* role = core::LiveRole::Find();
    cloud::LoginRole* cloud = Cloud();
    engine::Runtime* rt = engine::Runtime::Current();
    engine::Random* random = rt ? rt->services().random : nullptr;
    if (!role || !cloud || !random) co_return;
    const std::string id = OwnId();
    // The record decides who is signed up: a member found there gets the role's flag and sect set
    // again, and nothing is uploaded.
    if (std::optional<int> sect = brawl::SectOf(z, id)) {
        role->xo.sanguo = true;
        role->xo.sanguoGang = brawl::SectName(*sect);
        lastText = brawl::AlreadySignedText(*sect);
        Hub().ShowTip(lastText);
        co_return;
    }
    core::SanGuoPerson person;
    person.ce = brawl::SignUpCe(role->ce2, ui::ScreenHub::TestVersion());
    // Fractions are dropped: level 57.9 is entered as 57.
    person.level = static_cast<int32_t>(std::trunc(role->level));
    person.nick = role->nickName;
    person.id = id;
    person.area = cloud->pdd.areaId;
    // Changes only the fetched copy; the shared record has the new member once the upload is
    // accepted.
    const int sect = brawl::PlaceMember(z, person, *random);
    auto accepted = std::make_shared<bool>(false);
    co_await Upload(z, fetch->token, fetch->base, accepted);
    // On a refusal the copy is dropped and the role stays unsigned, so the player can try again.
    if (!*accepted) co_return;
    // The earlier pointer may be stale after the waits, so the role is looked up again.
    role = core::LiveRole::Find();
    if (!role) co_return;
    role->xo.sanguo = true;
    role->xo.sanguoGang = brawl::SectName(sect);
    services::Services().saves().SaveGame(true);
    Tell(std::string("报名成功\n你已成为 ") + brawl::SectName(sect) + " 的一员");
    OpenNow();
}

// The record comes by value because the starting routine does not wait and its own copy may be
// gone first. Only roles with more than 14 sign-ins go on to store the result.
engine::Task Disordered::UpdateSanGuoIE(core::ZhaTianBang matched, std::string base) {
    const core::Player* role = core::LiveRole::Find();
    if (!role || role->log.signCount <= 14) co_return;
    auto fetch = std::make_shared<Fetch>();
    // Fetched a second time for a valid token and to see whether a result is stored by now; the
    // content uploaded is still the matched copy.
    co_await Access("9", fetch);
    if (!fetch->ok) co_return;
    if (!MatchDay()) co_return Tell("数据异常106，请联系群主");
    // Another client stored this match day's result already.
    if (fetch->record.alreadyReset) co_return;
    if (fetch->record.error) co_return Tell(brawl::kSignUpMaintenance);
    brawl::StoreResult(matched);
    auto accepted = std::make_shared<bool>(false);
    // The token is from the new fetch, while base names the fetch the match was run on.
    co_await Upload(matched, fetch->token, std::move(base), accepted);
    if (*accepted) OpenNow();
}

// Fetches the record and then shows or acts on it by state. Except for the rank button's label,
// nothing is shown or paid when the fetch fails.
engine::Task Disordered::WorshipKingIE(int32_t state) {
    FirstShow();
    const bool matchDay = MatchDay();
    SetText(Path("Rank/Text"), matchDay ? "<size=26>排行榜</size>" : "<size=23>参赛名单</size>");
    auto fetch = std::make_shared<Fetch>();
    co_await Access("7", fetch);
    if (!fetch->ok) co_return;
    // A separate copy for the panel; z below is the working copy, kept alive by fetch.
    zhatian = fetch->record;
    core::ZhaTianBang& z = fetch->record;
    if (z.error) co_return Tell(brawl::kShowMaintenance);
    core::Player* role = core::LiveRole::Find();
    if (!role) co_return;
    const bool today = MatchDay();  // the login renewed the clock
    switch (state) {
        case 1: {
            SetText(Path("Title"), brawl::TitleText(z));
            // Before a first result exists the sect labels are left as they are.
            if (!z.FirstStr.empty()) {
                SetText(Path("BG (1)/First/Image/Text"), brawl::Last(z.FirstStr));
                SetText(Path("BG (1)/Second/Image/Text"), brawl::Last(z.SecondStr));
                SetText(Path("BG (1)/Third/Image/Text"), brawl::Last(z.ThirdStr));
            }
            const std::string counts = brawl::NumberCountText(z);
            if (!counts.empty()) SetText(Path("NumberCount"), counts);
            if (today) {
                // A stored result is only summed up. Otherwise a due match is played on this
                // client's copy and handed on for storing, so clients may compute it side by side
                // until one is stored.
                if (z.alreadyReset && z.num >= 0) {
                    SetText(Path("NumberCount"), brawl::SummaryText(z));
                } else if (brawl::MatchDue(z) && brawl::RunMatch(z)) {
                    zhatian = z;
                    StartCoroutine(UpdateSanGuoIE(z, fetch->base));
                }
            }
            break;
        }
        case 2: {
            if (today) co_return Tell(brawl::kMatchDayRefusal);
            if (role->xo.mobai)
                co_return Tell("每周只能膜拜一次\n根据签到天数计算，签到天数为7的倍数时重置");
            if (z.FirstStr.empty()) co_return Tell("没有可领取的奖励\n当前没有霸主产生");
            // Marked before the goods are added, and the single save below covers both.
            role->xo.mobai = true;
            Grant("龙纹黑金", 20);
            role->AddMB(500);
            services::Services().saves().SaveGame(true);
            Tell("膜拜 " + brawl::Champion(z) + " 成功获得" + Coloured("龙纹黑金") +
                 "*20 魔币+500");
            break;
        }
        case 3: {
            if (today) co_return Tell(brawl::kMatchDayRefusal);
            if (z.FirstStr.empty()) co_return Tell("没有可领取的奖励\n比赛还没开始");
            // Identifies one result, so claims already made for other matches do not block this
            // one.
            const std::string key = brawl::RewardKey(z);
            for (const std::string& k : role->xo.sgReward)
                if (k == key) co_return Tell("已经领取过奖励");
            std::optional<brawl::Place> place = brawl::PlaceOf(z, OwnId());
            if (!place) co_return Tell("你没有参与上次的比赛");
            // The key is kept only for a reward that was paid.
            if (GetRewardSanGuo(place->place, place->score, brawl::Last(z.FirstStr))) {
                if (core::Player* r = core::LiveRole::Find()) r->xo.sgReward.push_back(key);
            }
            break;
        }
        case 5: {
            const std::string text = brawl::RankText(z, today, OwnId());
            lastText = text;
            Show(Path("RankScroll View"), true);
            SetText(Path("RankScroll View/Viewport/Content/Text"), text);
            break;
        }
        case 6: {
            const std::string text = brawl::PkText(z, role->nickName);
            lastText = text;
            SetText(Path("PKPAnel/Scroll View/Viewport/Content/Text"), text);
            Show(Path("PKPAnel"), true);
            if (engine::Node* box = ui::kit::At(Path("PKPAnel/Scroll View/Viewport/Content"))) {
                box->size.x = 0;
                // The text box grows with the rounds: 10 rounds give a height of 710.
                box->size.y = static_cast<float>(z.round * 41 + 300);
            }
            break;
        }
        default:
            break;
    }
    Changed();
}

// Grants the goods of a place first and then settles the bet. False means that no role was found
// or the reward was refused, and the caller then keeps no claim key.
bool Disordered::GetRewardSanGuo(int place, int32_t score, const std::string& gang) {
    core::Player* role = core::LiveRole::Find();
    if (!role) return false;
    const brawl::Reward reward = brawl::RewardOf(place, score, role->level);
    if (reward.refused) {
        Tell("数据异常，请联系群主");
        return false;
    }
    Grant("牛排", reward.dishes);
    Grant("青椒肉丝", reward.dishes);
    Grant("龙纹黑金", reward.gold);
    std::string text = reward.head + "\n" + Coloured("牛排") + "*" + std::to_string(reward.dishes) +
                       Coloured("青椒肉丝") + "*" + std::to_string(reward.dishes) +
                       Coloured("龙纹黑金") + "*" + std::to_string(reward.gold);
    // Starts at 1 and is passed by reference through two lookups, so each may change it before the
    // bet is settled.
    float factor = 1;
    services::Services().domain().GetLingshi(factor);
    role->GetVIPLingshi(factor);
    const brawl::Bet bet = brawl::SettleBet(role->xo.sanguoYa, role->xo.sgYA, gang, factor);
    if (!bet.settles) return true;
    // A lost bet takes nothing more here, as ConfirmBet collected the stake when it was placed.
    if (bet.won) role->AddLingShi(bet.granted);
    text += bet.text;
    // Won or lost, sign-up and stake are cleared together; a leftover stake would keep the bet
    // buttons disabled.
    role->xo.sanguo = false;
    role->xo.sanguoGang.clear();
    role->xo.sanguoYa = 0;
    role->xo.sgYA.clear();
    services::Services().saves().SaveGame(true);
    Tell(text);
    return true;
}

}  // namespace guild
