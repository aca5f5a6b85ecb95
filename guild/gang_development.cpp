/*
 * Drives the guild building page, where a master spends treasury gold on upgrades and a member
 * donates role gold. `FindGJ` has to run first: it finds the `GangJoin` that holds the guild
 * document and binds the buttons, and without it the actions stop early. A building button changes
 * `select` and `UseText` redraws from it. Both writes go through `Upload`, which reloads the
 * document and then hands over to `UpgradeReduce` or `GiftReduce`. Between a press and the
 * server's answer, the pending donation lives in `all` and `ll`, and a refused upgrade leaves
 * `nogold` set.
 */
#include "guild/gang_development.hpp"

#include <chrono>
#include <functional>
#include <memory>

#include "cloud/login/login_role.hpp"
#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "data/services/game_services.hpp"
#include "engine/node.hpp"
#include "engine/runtime.hpp"
#include "engine/services/random.hpp"
#include "engine/widgets.hpp"
#include "guild/gang_join.hpp"
#include "ui/panel_kit.hpp"
#include "ui/ui_manager.hpp"

namespace guild {

namespace {

using ui::kit::Bind;
using ui::kit::Changed;
using ui::kit::Roll;
using ui::kit::SetText;
using ui::kit::Show;
using ui::kit::Tip;

constexpr ui::kit::PathsUnder Path{GangDevelopment::kPage};

void Interactable(std::string_view path, bool on) {
    if (engine::Button* b = ui::kit::ButtonOf(ui::kit::At(path))) b->interactable = on;
}

// Runs `method` on the page's component while it exists.
template <class F>
auto OnPage(engine::Node* page, F f) {
    // The closure keeps a node handle and looks the component up at each call, because it may run
    // long after it was made, as when an upload is answered.
    engine::NodeHandle self(page);
    return [self, f] {
        engine::Node* n = self.get();
        if (GangDevelopment* d = n ? n->GetComponent<GangDevelopment>() : nullptr) f(*d);
    };
}

}  // namespace

void GangDevelopment::FindGJ() {
    engine::Node* parent = node()->parent();
    gj = parent ? parent->GetComponent<GangJoin>() : nullptr;
    BindOnce();
    UseText();
}

void GangDevelopment::BindOnce() {
    // Later calls of `FindGJ` stop here, so reopening the page keeps the building selected last;
    // `LevelEvent` is only the first choice.
    if (bound_) return;
    bound_ = true;
    for (const Building& b : kBuildings) {
        const std::string handler = b.handler;
        Bind(Path(std::string("Buildings/") + b.button),
             OnPage(node(),
                    [handler](GangDevelopment& d) {
                        d.select = handler;
                        d.UseText();
                    }),
             true);
    }
    Bind(Path("Upgrade"), OnPage(node(), [](GangDevelopment& d) { d.UpgradeEvent(); }), true);
    Bind(Path("Donate"), OnPage(node(), [](GangDevelopment& d) { d.DonateEvent(); }), true);
    Bind(Path("Return"), OnPage(node(), [](GangDevelopment& d) { d.ReturnEvent(); }), true);
    Bind(
        Path("Donate/DonatePanel/Close"),
        [] {
            Show(Path("Donate/DonatePanel"), false);
            // Undoes the disabling done by `DonateEvent`; `DonateSure` does the same once a
            // donation passes its time check.
            Interactable(Path("Donate"), true);
            Changed();
        },
        true);
    select = "LevelEvent";
}

void GangDevelopment::UseText() {
    const core::Gang* g = gj ? gj->gang() : nullptr;
    const Building* b = BuildingByHandler(select);
    if (!g || !b) return;
    Show(Path("Donate"), gj->IsElite() && select == "GoldEvent");
    // This cached cost serves the quick check in `UpgradeEvent`; `UpgradeReduce` computes it again
    // from the reloaded document before charging.
    upgradeGold = UpgradeGold(g->gangBuild, *b);
    SetText(Path("Text"), BuildingText(*g, *b));
    Changed();
}

// Checks against the document already in memory, so a hopeless request never reaches the server. A
// refusal for rank or gold sets `nogold`, which no method of this class clears, so each later
// press ends at the first test.
void GangDevelopment::UpgradeEvent() {
    services::GameScreen& screen = services::Services().screen();
    if (nogold) {
        Roll("重启之后可再次进行升级操作");
        screen.SelectDownFuction("Fight");
        return;
    }
    const core::Gang* g = gj ? gj->gang() : nullptr;
    if (!g || !gj->IsMaster()) {
        nogold = true;
        Roll("没有权限");
        screen.SelectDownFuction("Fight");
        return;
    }
    if (g->gangGoldCurrent >= upgradeGold) {
        StartCoroutine(
            Upload("升级成功，消耗金币" + ui::UIManager::ConvertNum2(upgradeGold), true));
        UseText();
        return;
    }
    Roll("金库资金不足1");
    nogold = true;
    screen.SelectDownFuction("Fight");
}

void GangDevelopment::DonateEvent() {
    const core::Player* p = core::LiveRole::Find();
    if (!p) return;
    if (p->ce > 1e14f) {
        for (const DonationTier& t : kDonationTiers)
            SetText(Path(std::string("Donate/DonatePanel/") + t.button + "/Text"), t.label);
    }
    // The smallest amount the page speaks of, 30 units of 1e12 gold each, gives 3e13.
    if (p->Gold() < 3e13f) {
        Tip("金币不足30兆，无法捐献");
        return;
    }
    if (p->log.donate) {
        Tip("一天只能捐献一次");
        return;
    }
    Interactable(Path("Donate"), false);
    Show(Path("Donate/DonatePanel"), true);
    // Each closure refers to its entry in `kDonationTiers` instead of copying it, so the table
    // must outlive the buttons.
    for (const DonationTier& t : kDonationTiers)
        Bind(Path(std::string("Donate/DonatePanel/") + t.button),
             OnPage(node(), [&t](GangDevelopment& d) { d.TierAction(t); }), true);
    Bind(Path(std::string("Donate/DonatePanel/") + kTopTier),
         OnPage(node(), [](GangDevelopment& d) { d.TopTierAction(); }), true);
    CD = TopTierUnits(p->cardB);
    if (p->cardB) SetText(Path(std::string("Donate/DonatePanel/") + kTopTier + "/Text"), "100京");
    Changed();
}

void GangDevelopment::TierAction(const DonationTier& tier) {
    const core::Player* p = core::LiveRole::Find();
    if (!p) return;
    const int32_t units = TierUnits(tier, p->level, p->ce);
    // The units depend on the role's level and `ce`; when the raised amount is the one chosen, the
    // button's text is changed to match it.
    if (units == tier.raised)
        SetText(Path(std::string("Donate/DonatePanel/") + tier.button + "/Text"), tier.label);
    DonateSure(units);
}

void GangDevelopment::TopTierAction() {
    const core::Player* p = core::LiveRole::Find();
    if (!p) return;
    if (!TopTierOpen(p->level, p->ce, p->cardB)) {
        Tip(TopTierRefusal(p->cardB));
        return;
    }
    DonateSure(CD);
}

// Takes the amount in units of 1e12 gold, checks it and asks for confirmation. Nothing is written
// to the role or the document here.
void GangDevelopment::DonateSure(int32_t state) {
    const core::Player* p = core::LiveRole::Find();
    const core::Gang* g = gj ? gj->gang() : nullptr;
    if (!p || !g) return;
    using namespace std::chrono;
    const local_seconds now = ui::kit::Now();
    const local_seconds midnight = floor<days>(now);
    // Donations open `atd` minutes after midnight. With `atd` at 30, a press at 00:10 is refused
    // and the tip names 00:30; the tier panel stays open.
    if (now - midnight < minutes{gj->atd}) {
        Tip(ui::kit::DayMinute(midnight + minutes{gj->atd}) + "才可以进行此操作");
        return;
    }
    Interactable(Path("Donate"), true);
    Show(Path("Donate/DonatePanel"), false);
    // For example, 30 units become 3e13 gold. The upload and `ReDuceGOld` both read this field
    // later, so it must keep its value until the donation ends.
    all = static_cast<float>(state) * 1e12f;
    if (g->gangGoldCurrent + all > g->gangGoldMax) {
        Tip("超出金库上限，请先升级");
        return;
    }
    // The role must own more than the amount; holding exactly that much is refused.
    if (!(p->Gold() > all)) {
        Tip("捐献的单位是兆，并且最低捐献30兆，请查看是否拥有足够的金币");
        return;
    }
    gj->clound.clear();
    engine::Node* dialog = services::Services().hub().ShowTip("确定要把<color=orange>" +
                                                              ui::UIManager::ConvertNum2(all) +
                                                              "金币</color>放入帮会金库吗？");
    engine::Node* ret = dialog ? dialog->Find("Return") : nullptr;
    auto* button = ret ? ret->GetComponent<engine::Button>() : nullptr;
    if (!button) return;
    // The dialog's own listeners are dropped, so the new one has to close the dialog itself before
    // it starts the upload.
    button->onClick.RemoveAllListeners();
    engine::NodeHandle own(dialog);
    button->onClick.AddListener([own, run = OnPage(node(), [state](GangDevelopment& d) {
                                          d.ll = state;
                                          d.StartCoroutine(d.Upload("捐献成功", false));
                                      })] {
        if (engine::Node* d = own.get()) d->runtime()->Destroy(d);
        run();
    });
    Changed();
}

void GangDevelopment::ReDuceGOld() {
    core::Player* p = core::LiveRole::Find();
    if (!p) return;
    services::GameScreen& screen = services::Services().screen();
    const float share = all * 1e-8f;
    // The sum is tested before adding, which keeps the counter from growing past two billion. A
    // donation of 3e13 has a share of 300000, so a counter at 1999800000 is set to 2000000000
    // instead.
    if (static_cast<float>(p->log.gx) + share >= 2e9f) {
        p->log.gx = 2000000000;
        Roll("贡献超过20亿将不会再增加");
    } else {
        p->log.gx += DonationContribution(all);
    }
    p->AddGold(-all, 214);
    p->ll.push_back(ll);
    p->log.donate = true;
    // Saved after the gold, the contribution and the daily mark have all changed, so the save
    // holds them together.
    services::Services().saves().SaveGame(false);
    Tip("捐献成功，失去金币 " + ui::UIManager::ConvertNum2(all));
    screen.PanelState(false);
    screen.UpdateTopUI(true, true);
    if (gj) gj->op = false;
}

void GangDevelopment::ReturnEvent() {
    node()->SetActive(false);
    if (gj) gj->IsJoin();
    Changed();
}

engine::Task GangDevelopment::Upload(std::string content, bool upgrade) {
    cloud::LoginRole* cloud = GangJoin::Cloud();
    if (!cloud) co_return;
    // Loading first means the change is applied to the current document. The wait may also replace
    // or remove it, so `gj->gang()` is read again afterwards.
    co_await cloud->GetGangIEnumerator();
    if (!gj || !gj->gang()) co_return;
    gj->clound = content;
    if (upgrade) {
        services::Services().screen().PanelState(true);
        co_await UpgradeReduce();
    } else {
        co_await GiftReduce();
    }
}

engine::Task GangDevelopment::GiftReduce() {
    cloud::LoginRole* cloud = GangJoin::Cloud();
    core::Gang* g = gj ? gj->gang() : nullptr;
    const core::Player* p = core::LiveRole::Find();
    if (!cloud || !g || !p) co_return;
    // The gold is taken only after the upload: a role that no longer holds it credits
    // nothing to the treasury.
    if (p->Gold() < all) {
        Tip("金币不足");
        co_return;
    }
    // A member without a row in the document cannot donate, and nothing has been changed at this
    // point.
    core::GangGroup* row = nullptr;
    for (core::GangGroup& m : g->gangNumberList)
        if (m.id == p->id) {
            row = &m;
            break;
        }
    if (!row) {
        Roll("帮派数据错误，请重新登陆5");
        services::Services().screen().PanelState(false);
        co_return;
    }
    const auto today =
        std::chrono::year_month_day(std::chrono::floor<std::chrono::days>(ui::kit::Now()));
    const int32_t day = static_cast<int32_t>(static_cast<unsigned>(today.day()));
    // A second daily check, kept in the shared document beside the role's own `donate` mark. It
    // comes before the treasury is touched.
    if (row->nc == day) {
        Tip("今天已经捐献过了哦，有bug希望及时反馈谢谢");
        co_return;
    }
    g->gangGoldCurrent += static_cast<double>(all);
    const int32_t gain = DonationContribution(all);
    row->contribution = AddCapped(row->contribution, gain);
    row->allCon = AddCapped(row->allCon, gain);
    row->nc = day;
    engine::Random* random = runtime().services().random;
    co_await engine::WaitSeconds{random ? random->Range(0.5f, 1.2f) : 0.5f};
    // Looked up again because the object may have gone during the pause.
    cloud = GangJoin::Cloud();
    if (!cloud) co_return;
    auto paid = OnPage(node(), [](GangDevelopment& d) { d.ReDuceGOld(); });
    co_await cloud->UpdateGangEnumerator(paid, 4);
}

engine::Task GangDevelopment::UpgradeReduce() {
    services::GameScreen& screen = services::Services().screen();
    cloud::LoginRole* cloud = GangJoin::Cloud();
    core::Gang* g = gj ? gj->gang() : nullptr;
    const Building* b = BuildingByHandler(select);
    if (!cloud || !g || !b) {
        screen.PanelState(false);
        co_return;
    }
    // Tested again, since another press may have set it while the document was loading.
    if (nogold) {
        Roll("重启之后可再次进行升级操作");
        screen.PanelState(false);
        co_return;
    }
    // The cost of the level the fresh document holds, which another master may have
    // raised since the page was drawn.
    upgradeGold = UpgradeGold(g->gangBuild, *b);
    if (g->gangGoldCurrent < upgradeGold) {
        Roll("金库资金不足");
        screen.SelectDownFuction("Fight");
        nogold = true;
        screen.PanelState(false);
        co_return;
    }
    // `field` is a pointer to a member, so this refers to the chosen building's level inside the
    // document and the increment below writes straight into it.
    int32_t& level = g->gangBuild.*b->field;
    // With the guild at level 5, another building may go from 4 to 5 but not from 5 to 6.
    if (select != "LevelEvent" && level >= g->gangBuild.Level) {
        nogold = true;
        Roll("其他建筑不可高于帮会等级");
        screen.PanelState(false);
        co_return;
    }
    level += 1;
    g->gangGoldCurrent -= upgradeGold;
    // The awaited call returns whether or not the upload was taken, so only this flag tells the
    // two apart. It is shared so that the callback can still write to it safely if it outlives
    // this coroutine.
    auto accepted = std::make_shared<bool>(false);
    // Named first: GCC frees a closure written inside the awaited call twice.
    std::function<void()> taken = [accepted] { *accepted = true; };
    co_await cloud->UpdateGangEnumerator(taken, 0);
    // Released before the flag is tested, so a failed upload does not leave the panel up.
    screen.PanelState(false);
    if (!*accepted) co_return;
    if (gj) gj->clound.clear();
    Roll("升级成功");
    screen.UpdateTopUI(true, true);
    UseText();
}

}  // namespace guild
