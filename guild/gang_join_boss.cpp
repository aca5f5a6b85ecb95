// The guild panel's boss tab (description, ranking, the round check after a fight, the
// bonus note, the kill reward), the masters' boss opening and the guild shop.
#include <algorithm>
#include <charconv>
#include <memory>

#include "cloud/login/login_role.hpp"
#include "core/records/item.hpp"
#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "core/text/text.hpp"
#include "data/services/game_services.hpp"
#include "engine/node.hpp"
#include "engine/runtime.hpp"
#include "engine/services/resources.hpp"
#include "engine/widgets.hpp"
#include "guild/gang_boss.hpp"
#include "guild/gang_fight.hpp"
#include "guild/gang_join.hpp"
#include "guild/gang_shop.hpp"
#include "ui/panel_kit.hpp"
#include "ui/ui_manager.hpp"

namespace guild {

namespace {

using ui::kit::Bind;
using ui::kit::Roll;
using ui::kit::SetText;
using ui::kit::Show;
using ui::kit::Tip;

// Widget paths below are written relative to the panel root, so moving the panel in the scene
// means changing kRoot alone.
constexpr ui::kit::PathsUnder Path{GangJoin::kRoot};

// A shop entry's item as the catalogue holds it, under the name the shop gives the entry;
// a missing item is told in a rolling tip and gives nothing.
std::optional<core::Item> EntryItem(const ShopItem& entry, std::string& nick) {
    nick = entry.nick;
    int32_t pieces = 1;
    // The catalogue is asked for whatever name this call leaves in nick, not directly for
    // entry.nick. Callers read nick back for their own wording, while pieces is dropped here.
    NewMethod2(nick, pieces);
    std::optional<core::Item> item = services::Services().catalogue().GetItem(nick, 0);
    if (!item) Roll("数据库中无此物品\n请联系GM或者群主");
    return item;
}

std::string CN2(double x) { return ui::UIManager::ConvertNum2(x); }

// Gives the shortest digits that read back to the same float, so 12.5f prints as "12.5" without
// trailing zeros. The 32 bytes hold any float in this form, and "0" is only the fallback for a
// failed conversion.
std::string Shortest(float value) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

// A missing resource service and a missing text both give an empty string, so callers show a blank
// introduction instead of having to handle an error.
std::string PackagedText(engine::Runtime& rt, const char* name) {
    const engine::Resources* res = rt.services().resources;
    std::optional<std::string> text = res ? res->LoadText(name) : std::nullopt;
    return text ? *text : std::string();
}

// The panel of the game screen (the handlers outlive no screen).
GangJoin* Panel() { return PanelOfScreen(); }

// Scans to the end without stopping, so if an id is listed twice the later row wins. The result
// points into the given document: take it again after every load, because a load replaces the
// document and its rows.
const core::GangGroup* OwnRow(const core::Gang& g, const std::string& id) {
    const core::GangGroup* found = nullptr;
    for (const core::GangGroup& m : g.gangNumberList)
        if (m.id == id) found = &m;
    return found;
}

}  // namespace

// --- The boss tab -------------------------------------------------------------------------

void GangJoin::BossTab() {
    FirstShow();
    // FirstShow has already run here, so the role id and tab buttons are set even when the
    // document is absent. Without a document nothing else on the tab is touched.
    if (!gang()) {
        Tip("此功能将于 注册账号第七天 开放并且等级需要达到130级");
        return;
    }
    SelectNode("Boss");
    Show(Path("Boss/Button"), true);
    Show(Path("Boss/Boss"), false);
    Show(Path("Boss/Rank"), true);
    Show(Path("Boss/GetReward"), true);
    Show(Path("Boss/Rank/Image"), false);
    // The handlers in this method look the panel up when pressed instead of capturing this, so a
    // press after the panel is gone does nothing. The fight starts only when both the panel and
    // the fight component exist.
    Bind(
        Path("Boss/Button"),
        [] {
            GangJoin* p = Panel();
            GangFight* f = FightOfScreen();
            if (!p || !f) return;
            // Entering a fight closes the shop: GangShop refuses as long as op is false.
            p->op = false;
            f->StartCoroutine(f->Fight());
        },
        true);
    // The tab opens on the boss description, and the switch button carries the name of the text
    // that a press would bring up, not of the one on display.
    NewMethod1(true);
    SetText(Path("Boss/ViewSkill/Text"), "玩家技能");
    Bind(
        Path("Boss/ViewSkill"),
        [] {
            GangJoin* p = Panel();
            if (!p) return;
            // The switch keeps no flag of its own. It decides by searching the displayed
            // introduction for 玩家技能, so the packaged player text has to contain that phrase and
            // the boss description must not. Keep this in mind when editing either text.
            if (ui::kit::TextOf(Path("Boss/Introduce")).find("玩家技能") != std::string::npos) {
                p->NewMethod1(true);
                SetText(Path("Boss/ViewSkill/Text"), "玩家技能");
            } else {
                SetText(Path("Boss/Introduce"), PackagedText(p->runtime(), kPayerSkill));
                SetText(Path("Boss/ViewSkill/Text"), "BOSS技能");
            }
            ui::kit::Changed();
        },
        true);
    Bind(
        Path("Boss/Rank"),
        [] {
            GangJoin* p = Panel();
            if (!p) return;
            Show(Path("Boss/Rank/Image"), true);
            Show(Path("Boss/GetReward"), false);
            // The ranking image is shown at once, but its text is filled only after GetFightInfo
            // has loaded the document. The reward button stays hidden until BossTab runs again.
            p->StartCoroutine(p->GetFightInfo());
            ui::kit::Changed();
        },
        true);
    Bind(
        Path("Boss/Boss/Return"),
        [] {
            GangJoin* p = Panel();
            if (!p) return;
            services::Services().cloud().PlayMusicByName("Normal");
            p->SelectNode("Content");
            // Leaving the fight asks for the report: QueryMy(true) loads the document and compares
            // the player's round count with the cCyc noted earlier by QueryMy(false).
            p->StartCoroutine(p->QueryMy(true));
        },
        true);
    Bind(
        Path("Boss/GetReward"),
        [] {
            if (GangJoin* p = Panel()) p->StartCoroutine(p->GetReward());
        },
        true);
    Bind(
        Path("Boss/Gift"),
        [] {
            GangJoin* p = Panel();
            // The boss level is read when the button is pressed, so the note follows the document
            // loaded last, not the one present when the tab was built.
            const core::Gang* g = p ? p->gang() : nullptr;
            if (g) services::Services().hub().ShowTip(BossBonusNote(g->copyLV));
        },
        true);
    Bind(
        Path("Boss/Close"),
        [] {
            if (GangJoin* p = Panel()) p->IsJoin();
        },
        true);
    ui::kit::Changed();
}

// Returns the same text it puts into the introduction. Without a document it returns an empty
// string and leaves the displayed text as it was.
std::string GangJoin::NewMethod1(bool show) {
    const core::Gang* g = gang();
    if (!g) return {};
    const std::string text = BossDescription(PackagedText(runtime(), kBossSkill), *g, show);
    SetText(Path("Boss/Introduce"), text);
    ui::kit::Changed();
    return text;
}

engine::Task GangJoin::GetFightInfo() {
    cloud::LoginRole* cloud = Cloud();
    if (!cloud) co_return;
    // The load may replace the document, so gang() is read only after this wait. A pointer taken
    // before it could dangle.
    co_await cloud->GetGangIEnumerator();
    const core::Gang* g = gang();
    if (!g) co_return;
    if (!OwnRow(*g, pid)) {
        Tip("数据错误，请重新登陆");
        co_return;
    }
    // RankingText receives num alongside the sorted rows, and the line below prints it as the
    // player's own place. The order of evaluation matters: the text must be built before num is
    // read.
    int32_t num = 0;
    const std::string text = RankingText(ByDamage(*g), pid, num, 20, IsMaster());
    SetText(Path("Boss/Rank/Image/Text"),
            text + "</color>\n<color=blue>当前输出排行第 " + std::to_string(num) + " 名</color>");
    // Rewrites the introduction too, so the boss description agrees with the document that was
    // just loaded for the ranking.
    NewMethod1(false);
}

// Works in two halves around a fight. With tip false it notes the player's round count in cCyc
// from the document already held, without a load; with tip true it loads the document and reports
// the growth since then. For example, 40 noted before and 46 afterwards is reported as 6 rounds
// for this attack and 46 in total.
engine::Task GangJoin::QueryMy(bool tip) {
    if (!tip) {
        const core::Gang* g = gang();
        const core::GangGroup* own = g ? OwnRow(*g, pid) : nullptr;
        if (!own) co_return;
        cCyc = own->cycleCount;
        Roll("当前BOSS累计攻击回合为：" + std::to_string(cCyc));
        co_return;
    }
    cloud::LoginRole* cloud = Cloud();
    if (!cloud) co_return;
    co_await cloud->GetGangIEnumerator();
    const core::Gang* g = gang();
    const core::GangGroup* own = g ? OwnRow(*g, pid) : nullptr;
    if (!own) co_return;
    // No growth means the server's copy does not show the attack, so the player gets a warning
    // about server or network trouble instead of a round count.
    const int32_t d = own->cycleCount - cCyc;
    std::string text;
    if (d == 0) {
        text =
            "你本次攻击可能无效，原因可能是服务器问题或者手机网络问题\n当前BOSS累计攻击回合为：" +
            std::to_string(own->cycleCount);
    } else {
        text = "你本次攻击回合为：" + std::to_string(d) + "\n当前BOSS累计攻击回合为：" +
               std::to_string(own->cycleCount);
        // The power lines are added only when the fight component has newYear set and a live role
        // exists. The gain is the role's present GWL1 minus the value kept in nnn, so 150 against
        // 120 reads as 30 gained and 150 now.
        const GangFight* f = FightOfScreen();
        const core::Player* p = core::LiveRole::Find();
        if (f && f->newYear && p)
            text += "\n本次威力值为：" + std::to_string(p->mo.GWL1 - f->nnn) + "\n当前威力值为：" +
                    std::to_string(p->mo.GWL1);
    }
    engine::Node* dialog = services::Services().hub().ShowTip(text);
    Roll(text);
    // The report stays until its button is pressed: a click on its body does not close it.
    if (dialog)
        if (auto* body = dialog->GetComponent<engine::Button>()) body->interactable = false;
}

engine::Task GangJoin::GetReward() {
    cloud::LoginRole* cloud = Cloud();
    if (!cloud) co_return;
    co_await cloud->GetGangIEnumerator();
    // The cloud service, the document and the role are all fetched after the wait, since none of
    // them is certain to be the same object as before it.
    cloud = Cloud();
    core::Gang* g = gang();
    core::Player* role = core::LiveRole::Find();
    if (!cloud || !g || !role) co_return;
    // The guild:: prefix is needed because inside this class the plain name means the coroutine
    // itself. A refused claim returns before the upload and the save, and the claim says whether
    // its refusal is shown as a dialog or as a rolling tip.
    const Claim claim = guild::GetReward(*role, *g, pid);
    if (!claim.ok) {
        if (claim.refusalIsDialog)
            Tip(claim.refusal);
        else
            Roll(claim.refusal);
        co_return;
    }
    // The member's credit goes up with the document; the claim does not wait for it.
    cloud->StartCoroutine(cloud->UpdateGangEnumerator({}, 0));
    services::Services().saves().SaveGame(false);
    services::Services().screen().SelectDownFuction("Fight");
    Roll(claim.message);
    Tip(claim.dialog);
    // After a claim the shop stays shut as well, because GangShop checks op first.
    op = false;
}

// Nothing in the document changes here. A level that cannot be used ends in a tip; an accepted one
// is copied into the confirmation, and only its button starts OpenBoss, which checks the rules
// again on a fresh document.
void GangJoin::ChangBossLV(const std::string& s) {
    const std::optional<int32_t> n = BossLevelInput(s);
    if (!n) {
        Tip("boss的等级应在1-6999级");
        return;
    }
    const int32_t lv = *n;
    engine::Node* dialog = services::Services().hub().ShowTip(
        "是否确认开启" + std::to_string(lv) +
        "级的Boss，开启后直到Boss被击退都不能再次选择，击退后可获得对应等级的帮会资金以及商店购买次"
        "数重置，每三天可以开启一次Boss\n<color=red>Boss每10级奖励会增加</"
        "color>\n请根据自己帮派的能"
        "力选择");
    Confirm(dialog, [lv](GangJoin& p) { p.StartCoroutine(p.OpenBoss(lv)); });
}

engine::Task GangJoin::OpenBoss(int32_t lv) {
    cloud::LoginRole* cloud = Cloud();
    if (!cloud) co_return;
    co_await cloud->GetGangIEnumerator();
    cloud = Cloud();
    core::Gang* g = gang();
    const core::Player* role = core::LiveRole::Find();
    if (!cloud || !g || !role) co_return;
    // The time is read once, so the refusal check and the opening judge the same moment even if a
    // minute or a day turns over between them.
    const std::chrono::local_seconds now = ui::kit::Now();
    if (std::string refusal = OpenRefusal(*g, now); !refusal.empty()) {
        Tip(refusal);
        co_return;
    }
    guild::OpenBoss(*g, lv, role->id, now);
    // The flag is shared between the coroutine and the callback handed to the upload, so it stays
    // valid whichever of the two is destroyed first. It stays false unless the upload calls back.
    auto accepted = std::make_shared<bool>(false);
    std::function<void()> taken = [accepted] { *accepted = true; };
    co_await cloud->UpdateGangEnumerator(taken, 0);
    // Only a boss the server stored is open: a refused or failed upload (the sync told
    // why) must not tell the master it was.
    if (!*accepted) co_return;
    Tip("开启成功");
    IsJoin();
}

// --- The shop -----------------------------------------------------------------------------

void GangJoin::UpdateScore() {
    const core::Player* p = core::LiveRole::Find();
    SetText(Path("Shop/MatCount"), "当前帮派贡献值:" + CN2(p ? p->log.gx : 0));
}

// Zeroes the counts but keeps the list's length. A list shorter than the shop is no problem,
// because ShopDialog counts a missing slot as 0 bought.
void GangJoin::ResetShopBuy() {
    if (core::Player* p = core::LiveRole::Find())
        std::fill(p->log.buylog.begin(), p->log.buylog.end(), 0);
}

// Rebuilds the whole shop with one buy count, which is copied into every entry's button. A count
// of 0 makes ShopDialog ask about buying all that is possible. It runs again after each edit of
// the count field and after each purchase.
void GangJoin::GangShop(int32_t buyCount) {
    FirstShow();
    if (!op) {
        Tip("需要重启游戏才能打开帮会商店");
        return;
    }
    const core::Gang* g = gang();
    const core::Player* role = core::LiveRole::Find();
    if (!g || !role || !OwnRow(*g, role->id)) {
        Roll("帮派数据错误，重新登陆或者退出帮会重进6");
        return;
    }
    UpdateScore();
    engine::Node* shop = ui::kit::At(Path("Shop"));
    if (!shop) return;
    const std::array<ShopItem, 10>& items = ShopItems();
    // Shop entries are dealt to the children named GemItem in child order, while other children
    // are simply shown. With twelve such children and ten entries, the last two are hidden.
    std::size_t next = 0;
    // A copy of the list: showing a child must not disturb the walk over them.
    const std::vector<engine::NodePtr> children = shop->children();
    for (const engine::NodePtr& child : children) {
        engine::Node* c = child.get();
        if (c->name.find("GemItem") == std::string::npos) {
            c->SetActive(true);
            continue;
        }
        if (next >= items.size()) {
            c->SetActive(false);
            continue;
        }
        // The entry is used up before the button check, so a child without a button still takes
        // its place and the children after it keep their entries.
        const ShopItem& entry = items[next++];
        c->SetActive(true);
        if (!c->GetComponent<engine::Button>()) continue;
        std::string nick;
        const std::optional<core::Item> item = EntryItem(entry, nick);
        // An item missing from the catalogue ends the build before the tab is selected. EntryItem
        // has already told the player why.
        if (!item) return;
        const std::string name = services::Services().hub().GetQualityColor(*item);
        SetText(c, "兑换 " +
                       std::string(nick.find("天罚残页") != std::string::npos ? "100个" : "") +
                       name);
        const int32_t index = entry.index;
        // Index and count are captured by value: the button keeps the count of this build until
        // GangShop binds it again.
        Bind(
            c,
            [index, buyCount] {
                if (GangJoin* p = Panel()) p->ShopDialog(index, buyCount);
            },
            true);
    }
    if (engine::InputField* field = ui::kit::InputAt(Path("Shop/InputField"))) {
        // The listener calls GangShop, which comes back to this point. Without clearing first,
        // every edit would add another listener and the rebuilds would multiply.
        field->onEndEdit.RemoveAllListeners();
        field->onEndEdit.AddListener([](const std::string& text) {
            const int32_t count = ShopCountInput(text);
            if (count == 10000)
                if (engine::InputField* f = ui::kit::InputAt(Path("Shop/InputField")))
                    f->SetTextWithoutNotify("10000");
            if (GangJoin* p = Panel()) p->GangShop(count);
        });
    }
    Show(Path("Shop/BG"), true);
    Show(Path("Shop/Return"), true);
    SelectNode("Shop");
    Roll("帮派商店已经打开");
}

void GangJoin::ShopDialog(int32_t index, int32_t buyCount) {
    core::Player* role = core::LiveRole::Find();
    const core::Gang* g = gang();
    if (!role || !g || index < 0 || index >= 10) return;
    services::Services().cloud().GetTime(2, false);
    const std::chrono::local_seconds now = ui::kit::Now();
    const auto day = std::chrono::floor<std::chrono::days>(now);
    const auto hm = std::chrono::hh_mm_ss(now - day);
    // Purchases are refused from midnight until minute atd. With atd at 7, 00:06 is refused and
    // 00:07 passes. The hour test confines the rule to the first hour of the day.
    if (hm.hours().count() == 0 && hm.minutes().count() < atd) {
        Tip(ui::kit::DayMinute(day + std::chrono::minutes(atd)) + "才可以进行此操作");
        return;
    }
    const ShopItem& entry = ShopItems()[static_cast<std::size_t>(index)];
    // The boss level for the factors comes from the snapshot in old when there is one that can be
    // read, otherwise from the current document. The guild level comes from the current document
    // in both cases.
    std::optional<core::Gang> snapshot;
    if (!g->old.empty()) snapshot = Getgangdata(g->old);
    const ShopFactors factors =
        ShopFactorsOf(snapshot ? snapshot->copyLV : g->copyLV, g->gangBuild.Level);
    // Opening the dialog already writes the new share into the live role, even if the player then
    // declines. LimitLeft and the percentage in the text both use this value.
    role->abd = ShareOf(role->abd, role->abe, g->gangBuild.Level, role->level);
    const int32_t E = ShareThreshold(g->gangBuild.Level);
    const int32_t bought =
        role->log.buylog.size() > static_cast<std::size_t>(index) ? role->log.buylog[index] : 0;
    const int32_t limit = LimitLeft(entry, factors, role->abd, bought);
    std::string nick;
    const std::optional<core::Item> item = EntryItem(entry, nick);
    if (!item) return;
    const std::string name = services::Services().hub().GetQualityColor(*item);
    std::string intro = item->introduce;
    // Item texts hold line breaks as a backslash followed by the letter n. Each pair becomes one
    // real newline, and since that contains no backslash the search can resume at the same
    // position and still end.
    for (std::size_t at = intro.find("\\n"); at != std::string::npos; at = intro.find("\\n", at))
        intro.replace(at, 2, "\n");
    const std::string head = "上一次帮会BOSS攻打<color=#00ffff>" + std::to_string(role->abe) +
                             "回合</color>，可购买<color=red>" + Shortest(role->abd * 100.0f) +
                             "%</color>" + std::to_string(E) + "级以上才会生效\n";
    const std::string tail = "\n本周还可兑换" + std::to_string(limit) +
                             "个<color=orange></color>\n------------------\n等级需求:" +
                             std::to_string(static_cast<int64_t>(item->level)) + "\n" + intro;
    const std::string text = head +
                             (buyCount > 0 ? "是否要兑换" + name + "*" + std::to_string(buyCount)
                                           : "是否要兑换所有的" + name) +
                             tail;
    engine::Node* dialog = services::Services().hub().ShowTip(text);
    // The limit and factors shown in the dialog are captured, so the purchase is judged by what
    // the player was told. The role and the item are looked up again on the press, because the
    // dialog may stay open long after this method has returned.
    Confirm(dialog, [index, buyCount, limit, factors](GangJoin& panel) {
        core::Player* p = core::LiveRole::Find();
        if (!p) return;
        const ShopItem& e = ShopItems()[static_cast<std::size_t>(index)];
        std::string n;
        const std::optional<core::Item> it = EntryItem(e, n);
        if (!it) return;
        // Both values are copied before Buy gets the role, so that a bag refusal further down can
        // restore the contribution and the counts exactly as they were.
        const int32_t gx = p->log.gx;
        const std::vector<int32_t> counts = p->log.buylog;
        const Purchase bought = Buy(*p, e, factors, buyCount, limit);
        if (!bought.ok) {
            if (bought.refusalIsDialog)
                Tip(bought.refusal);
            else
                Roll(bought.refusal);
            return;
        }
        // Nothing is paid for pieces the bag did not take.
        if (!services::Services().bag().AddItem(&*it, true, bought.amount, -1)) {
            p->log.gx = gx;
            p->log.buylog = counts;
            return;
        }
        const std::string shown = services::Services().hub().GetQualityColor(*it);
        const std::string done =
            "消耗<color=orange>" + CN2(bought.cost) + "</color>点帮贡兑换成功\n得到" + shown + "*" +
            std::to_string(bought.amount) + bought.suffix + "\n剩余" + CN2(p->log.gx) + "点帮贡";
        Tip(done);
        Roll(done);
        // Rebuilding with 0 refreshes the contribution shown and sets the entry buttons back to
        // buying all. The save comes last, when payment and items are both settled.
        panel.GangShop(0);
        services::Services().saves().SaveGame(true);
    });
}

}  // namespace guild
