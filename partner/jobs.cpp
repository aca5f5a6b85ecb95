/*
 * Holds the rules of the partner's job change and official rank, and the two components that put
 * them on screen. The rule functions work on the records they are given and answer with a `Change`
 * or with texts. The components fetch the live partner, run a rule, save and refresh the top bar
 * only when the change is done, and pass its message to the hub through `Tell`. A job change takes
 * two steps: `SelectJob` asks, and the dialog's "Sure" leads to `Perform`.
 */
#include "partner/jobs.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "combat/fight_ui.hpp"
#include "core/text/text.hpp"
#include "data/config/load_config.hpp"
#include "engine/node.hpp"
#include "engine/runtime.hpp"
#include "engine/services/log.hpp"
#include "partner/shell.hpp"

namespace partner {

namespace {

std::string Percent(float fraction) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f%%", static_cast<double>(fraction) * 100);
    return buf;
}

std::string RankLines(const char* heading, const RankRow& row) {
    const std::string p = Percent(row.bonus);
    return heading + row.title + "\n角色和伙伴攻击+" + p + "\n角色和伙伴防御+" + p +
           "\n角色和伙伴生命+" + p;
}

// The row a stored rank stands on: below the table its first, beyond it its last.
std::size_t RowOf(const core::PlayerCopy& p, const std::vector<RankRow>& rows) {
    // The stored rank serves as an index, so the table has to keep rank i in row i. With 10 rows,
    // rank 12 gives row 9. The rows must not be empty, since size() - 1 would wrap; both callers
    // test that first.
    if (p.joblv <= 0) return 0;
    return std::min(static_cast<std::size_t>(p.joblv), rows.size() - 1);
}

std::vector<RankRow> LiveRankRows() {
    // Read afresh on each call. Without a live config the list is empty, which `RankPanelTexts`
    // answers with blank texts and `UpgradeRank` with a refusal.
    data::LoadConfig* config = services::Services().Live<data::LoadConfig>();
    return config ? ReadRankRows(config->joblist) : std::vector<RankRow>{};
}

PartnerHub* Hub() { return services::Services().Live<PartnerHub>(); }

void Tell(const partner::Change& c) {
    PartnerHub* hub = Hub();
    if (!hub) return;
    if (!c.toast.empty()) hub->ShowToast(c.toast);
    if (!c.tip.empty()) hub->ShowTip(c.tip, true, false);
}

}  // namespace

int64_t JobChangeCost(int32_t jobQuality) {
    // Counts 0 and 1 cost one voucher, 2 costs two and 4 costs six. The count is widened first, so
    // doubling it cannot overflow.
    return std::max<int64_t>(1, 2 * int64_t{jobQuality} - 2);
}

std::string JobChangeQuestion(const std::string& job, int64_t cost) {
    return "是否转职为 " + job + " \n转职成功后消耗" + std::to_string(cost) + "张转职凭证";
}

Change ChangeJob(services::PartnerBag& bag, core::PlayerCopy& partner, const std::string& job,
                 const std::string& voucherName) {
    const int64_t cost = JobChangeCost(partner.jobQuality);
    core::Item2* stack = GetBagItem(bag, kJobVoucher);
    if (!stack || stack->count < cost) return Change{false, "", "缺少 转职凭证"};
    const core::Item2 voucher = *stack;
    Change spent = AddItem(bag, partner, voucher, -cost, voucherName);
    // The job is written only after the vouchers are spent, so a failed spend leaves the job as it
    // was and its own message is passed on.
    if (!spent.done) return spent;
    partner.jobs = job;
    spent.tip = "恭喜你转职成为 " + job;
    return spent;
}

std::vector<RankRow> ReadRankRows(const std::vector<std::string>& rows) {
    std::vector<RankRow> out;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::vector<std::string_view> cells = core::Split(rows[i], '^');
        // A row is rank^title^bonus^prestige; fewer than four cells leave both values empty, so
        // the test below drops the row too.
        std::optional<int32_t> rank =
            cells.size() > 3 ? combat::ParseInt32(cells[0]) : std::nullopt;
        std::optional<int64_t> need =
            cells.size() > 3 ? combat::ParseWhole(cells[3]) : std::nullopt;
        if (!rank || !need) {
            engine::Log::Error("A_New_Config/JobPanel row " + std::to_string(i) +
                               ": not a rank row; left out");
            continue;
        }
        RankRow r;
        r.rank = *rank;
        r.title = std::string(cells[1]);
        // The copy gives `strtof` the terminating null that a view does not promise. A bonus
        // without a number reads as 0 and does not drop the row.
        r.bonus = std::strtof(std::string(cells[2]).c_str(), nullptr);
        r.prestige = *need;
        out.push_back(std::move(r));
    }
    return out;
}

int64_t Prestige(const core::PlayerCopy& partner) { return partner.killdog + partner.killoff; }

RankTexts RankPanelTexts(const core::PlayerCopy& partner, const std::vector<RankRow>& rows) {
    if (rows.empty()) return {};
    const std::size_t at = RowOf(partner, rows);
    const RankRow& row = rows[at];
    const std::string lead = "伙伴每击杀1个怪物可获得1点威望，威望可兑换官职，当前累计击杀怪物\n" +
                             std::to_string(Prestige(partner));
    RankTexts t;
    t.left = RankLines("当前官职：", row);
    // With 120 prestige and a next need of 500 the introduction ends in "120/500"; on the last row
    // there is no need to show.
    if (at + 1 < rows.size()) {
        const RankRow& next = rows[at + 1];
        t.introduce = lead + "/" + std::to_string(next.prestige);
        t.right = RankLines("下阶官职：", next);
    } else {
        t.introduce = lead + "\n已经达到最高官职";
        t.right = "下阶官职：无\n已经达到最高官职";
    }
    return t;
}

Change UpgradeRank(core::PlayerCopy& partner, const std::vector<RankRow>& rows) {
    if (rows.empty()) return Change{false, "", "官职表读取失败"};
    const std::size_t at = RowOf(partner, rows);
    if (at + 1 >= rows.size()) return Change{false, "", "已经达到最高官职"};
    const RankRow& next = rows[at + 1];
    // Reaching the need exactly is enough: at a need of 500, 499 is refused and 500 passes.
    // Nothing is deducted, and one call moves up one row even when the prestige covers more.
    if (Prestige(partner) < next.prestige)
        return Change{false, "", "你的威望不足\n击杀怪物和修炼都可获得威望"};
    partner.joblv = next.rank;
    return Change{true, "", "升级成功"};
}

// --- Job choice --------------------------------------------------------------------------

void JobSelect::OnEnabled() {
    if (bound_) return;
    bound_ = true;
    const std::pair<const char*, const char*> buttons[] = {
        {"AttackJob", "法师"}, {"DefenceJob", "战士"}, {"HPJob", "骑士"}};
    for (const auto& [path, job] : buttons) {
        const std::string chosen = job;
        for (const std::string& at : {std::string(path), std::string(path) + "/BG"})
            combat::OnClick(node()->Find(at), [this, chosen] { SelectJob(chosen); });
    }
}

void JobSelect::SelectJob(const std::string& job) {
    core::PlayerCopy* p = services::Services().partner().livePartner();
    PartnerHub* hub = Hub();
    if (!p || !hub) return;
    engine::Node* ask =
        hub->ShowTip(JobChangeQuestion(job, JobChangeCost(p->jobQuality)), true, false);
    // The dialog may outlive this node, so its handler keeps a handle and looks the component up
    // again instead of holding `this`.
    engine::NodeHandle self(node());
    combat::OnClick(ask ? ask->Find("Sure") : nullptr, [self, job] {
        if (auto* select = self.get() ? self.get()->GetComponent<JobSelect>() : nullptr)
            select->Perform(job);
    });
}

void JobSelect::Perform(const std::string& job) {
    services::Partner& face = services::Services().partner();
    // Time has passed since the question, so partner and bag are fetched anew and `ChangeJob`
    // works out the cost again.
    core::PlayerCopy* p = face.livePartner();
    services::PartnerBag* bag = face.bag();
    if (!p || !bag) return;
    std::optional<core::Item2> voucher;
    if (data::LoadConfig* config = services::Services().Live<data::LoadConfig>())
        voucher = config->GetItem(kJobVoucher);
    const partner::Change c =
        ChangeJob(*bag, *p, job, voucher ? PartnerHub::GetQualityColor(*voucher) : "转职凭证");
    if (c.done) {
        // The partner save packs the bag with the record: the vouchers just spent are gone
        // from the stored bag too, whatever happens before the next save.
        face.SaveGame(false);
        face.UpdateTopUI();
        // Only a finished change closes the choice; after a refusal it stays open.
        node()->SetActive(false);
    }
    Tell(c);
    runtime().MarkChanged();
}

// --- Rank sub-page -----------------------------------------------------------------------

void RankPanel::Redraw() {
    core::PlayerCopy* p = services::Services().partner().livePartner();
    if (!p) return;
    const RankTexts t = RankPanelTexts(*p, LiveRankRows());
    combat::SetText(node()->Find("Introduce/Text"), t.introduce);
    combat::SetText(node()->Find("Left/Text"), t.left);
    combat::SetText(node()->Find("Right/Text"), t.right);
    runtime().MarkChanged();
}

void RankPanel::Upgrade() {
    services::Partner& face = services::Services().partner();
    core::PlayerCopy* p = face.livePartner();
    if (!p) return;
    const partner::Change c = UpgradeRank(*p, LiveRankRows());
    // A refusal changes none of the texts, so it skips the redraw; the message goes out either
    // way.
    if (c.done) {
        face.SaveGame(false);
        face.UpdateTopUI();
        Redraw();
    }
    Tell(c);
}

}  // namespace partner
