/*
 * Implements three ways to spend partner items, namely job advancement, gem merging and levelling
 * the treasure, and binds them to the buttons of one tab. Each is a free function that takes the
 * bag and the record, checks its conditions and returns the texts to show. The component's methods
 * fetch the live partner and bag, call the rule, show its toasts and dialog, and save. Job
 * advancement takes two steps: AskJobChange builds the question, and ConfirmJobChange repeats the
 * checks when the dialog is confirmed.
 */
#include "partner/cave_abode.hpp"

#include <algorithm>
#include <string>

#include "combat/fight_ui.hpp"
#include "core/json/fields.hpp"
#include "core/text/text.hpp"
#include "data/config/load_config.hpp"
#include "engine/runtime.hpp"
#include "engine/services/log.hpp"
#include "engine/services/resources.hpp"
#include "engine/widgets.hpp"
#include "partner/colors.hpp"
#include "partner/offline.hpp"
#include "partner/shell.hpp"

namespace partner {

// Counts 1 to 17 cost 2 to 34; anything outside, including 0 and negative counts, costs 100. The
// job's own factor is left to JobChangeCost.
int32_t CaveAbode::NewMethod(int32_t jobQuality) {
    return jobQuality >= 1 && jobQuality <= 17 ? 2 * jobQuality : 100;
}

int32_t JobChangeCost(const core::PlayerCopy& p) {
    const int32_t c = CaveAbode::NewMethod(p.jobQuality);
    // At count 3 this job pays 18 vouchers where the others pay 6.
    return p.jobs == "龙语者" ? 3 * c : c;
}

JobChangeAsk AskJobChange(const core::PlayerCopy& p) {
    JobChangeAsk a;
    if (p.level < 150) {
        a.tip = "150级开放职业进阶，需要消耗转职凭证，龙语者消耗三倍";
        return a;
    }
    if (p.jobQuality <= 0) {
        a.tip =
            "你还没有职业，无法进阶，点击背包》道具》转职凭证》选择自己的职业后可以进行职业进阶";
        return a;
    }
    // The level needed grows by 50 with each advancement: 150 at count 1, 200 at count 2, 350 at
    // count 5. The 64-bit type keeps the product from overflowing on a very large count.
    const int64_t need = int64_t{p.jobQuality} * 50 + 100;
    if (p.level < need) {
        a.tip = "第" + std::to_string(p.jobQuality) + "次职业进阶，需要伙伴等级达到" +
                std::to_string(need) + "级";
        return a;
    }
    a.ask = true;
    // Quotes the cost before the job factor, with the tripling told in words; ConfirmJobChange
    // charges the full JobChangeCost.
    a.tip = p.jobs + " 职业进阶，需要消耗转职凭证*" +
            std::to_string(CaveAbode::NewMethod(p.jobQuality)) + "\n龙语者消耗三倍";
    return a;
}

Change ConfirmJobChange(services::PartnerBag& bag, core::PlayerCopy& p) {
    Change c;
    if (const JobChangeAsk gate = AskJobChange(p); !gate.ask) {
        c.tip = gate.tip;
        return c;
    }
    const int32_t cost = JobChangeCost(p);
    const core::Item2* held = GetBagItem(bag, kJobVoucher);
    if (!held || held->count < cost) {
        c.tip = "需要 转职凭证*" + std::to_string(cost);
        return c;
    }
    // A copy, because AddItem works on the bag that `held` points into and the pointer may not
    // outlive the change.
    const core::Item2 voucher = *held;
    c = AddItem(bag, p, voucher, -int64_t{cost}, GetQualityColor(voucher));
    if (!c.done) return c;
    // Raised only once the bag has accepted the payment, and before GetJobStr, so the
    // congratulation names the new rank. The bag's own toast stays in `c`; only the dialog text is
    // replaced.
    p.jobQuality += 1;
    c.tip = "恭喜你进阶成为 " + p.GetJobStr(false);
    return c;
}

GemMergeResult MergeGem(
    services::PartnerBag& bag, core::PlayerCopy& p, int32_t level,
    const std::function<std::optional<core::Item2>(std::string_view)>& getItem) {
    GemMergeResult r;
    for (const int32_t kind : kGemKinds) {
        // An id is the kind plus the level: level 3 of kind 90100 is 90103 and merges into 90104.
        const std::string source = std::to_string(level + kind);
        const std::string target = std::to_string(level + kind + 1);
        const core::Item2* held = GetBagItem(bag, source);
        if (!held || held->count < 3) continue;
        const core::Item2 gem = *held;
        // Seven gems give n = 2: six are spent below and one stays.
        const int64_t n = gem.count / 3;
        std::optional<core::Item2> next = getItem ? getItem(target) : std::nullopt;
        if (!next) {
            engine::Log::Error("partner gem merge: no item row " + target);
            continue;
        }
        const std::string name = GetQualityColor(*next);
        // The new gems go in before the old ones come out, so a bag that refuses them leaves the
        // source gems untouched. The loop then goes on with the other kinds.
        const Change got = AddItem(bag, p, *next, n, name);
        if (!got.done) {
            if (!got.tip.empty()) r.tip = got.tip;
            continue;
        }
        r.toasts.push_back(got.toast);
        const Change spent = AddItem(bag, p, gem, -3 * n, GetQualityColor(gem));
        if (!spent.toast.empty()) r.toasts.push_back(spent.toast);
        r.toasts.push_back("合成成功，得到" + std::to_string(n) + "个" + name);
        r.merged = true;
    }
    // The general hint appears only when no kind merged and the bag gave no reason of its own.
    if (!r.merged && r.tip.empty()) r.tip = "三个同等级同类型的宝石\n可合成更高级的宝石";
    return r;
}

Change ArtifactLV(services::PartnerBag& bag, core::PlayerCopy& p,
                  const std::vector<std::string>& artifactRows, const core::Item2& material) {
    // The size is tested first, since a shorter list has no index 11. An empty `area` marks a slot
    // with nothing in it.
    if (p.equipList.size() < 12 || p.equipList[11].area.empty()) {
        Change c;
        c.tip = "还没有此装备";
        return c;
    }
    return LevelUpArtifact(bag, p, p.equipList[11], artifactRows, material);
}

std::vector<std::string> PackagedArtifactRows() {
    engine::Runtime* rt = engine::Runtime::Current();
    // A missing runtime or resource service ends in the same logged error and empty result as a
    // missing table.
    engine::Resources* resources = rt ? rt->services().resources : nullptr;
    std::optional<std::string> text =
        resources ? resources->LoadText("A_New_Config/Artifact") : std::nullopt;
    if (!text) {
        engine::Log::Error("A_New_Config/Artifact: resource not found");
        return {};
    }
    return core::SplitCopies(*text, '&');
}

// --- The tab ----------------------------------------------------------------------------

namespace {

data::LoadConfig* Config() { return services::Services().Live<data::LoadConfig>(); }

std::optional<core::Item2> CatalogueItem(std::string_view id) {
    data::LoadConfig* c = Config();
    // Without a live LoadConfig this gives no row, which MergeGem treats like a missing target and
    // skips.
    return c ? c->GetItem(id) : std::nullopt;
}

void Tell(const Change& c) {
    PartnerHub* hub = services::Services().Live<PartnerHub>();
    if (!hub) return;
    if (!c.toast.empty()) hub->ShowToast(c.toast);
    if (!c.tip.empty()) hub->ShowTip(c.tip, true, false);
}

}  // namespace

engine::Node* CaveAbode::Find(std::string_view path) const {
    return node() ? node()->Find(path) : nullptr;
}

void CaveAbode::OnEnabled() {
    // The tab can be enabled many times, but its buttons are wired only the first time.
    if (bound_) return;
    bound_ = true;
    combat::OnClick(Find("DongFuPanel/ArtifactLV"), [this] { ArtifactLV(); });
    combat::OnClick(Find("DongFuPanel/JobChange"), [this] { JobChange(); });
    // The click keeps a handle, not a raw pointer, and asks it for the node when pressed.
    engine::NodeHandle shop(Find("LSShop"));
    combat::OnClick(Find("DongFuPanel/Shop"), [shop] { combat::SetActive(shop.get(), true); });
    combat::OnClick(Find("DongFuPanel/Closed"), [] { PlantIE(); });
    combat::SetActive(Find("DongFuPanel/GetOldVersionReward"), false);
    for (int32_t level = 1; level <= 8; ++level) {
        // Button names count from 0 and gem levels from 1, so Button_00 merges level 1 and
        // Button_07 level 8. The level is captured by value because the loop variable is gone by
        // the time of a click.
        combat::OnClick(Find("GemMerge/Button_0" + std::to_string(level - 1)),
                        [this, level] { MergeGem(level); });
    }
    combat::OnClick(Find("TopFunction/DongFu"), [this] { SelectionTopFunction("DongFu"); });
}

void CaveAbode::SelectionTopFunction(const std::string& state) {
    // Hides the pages listed in kPages before showing the chosen one. A new page must be added to
    // that list, or it stays open when another is selected.
    for (const char* page : kPages) combat::SetActive(Find(std::string(page) + "Panel"), false);
    combat::SetActive(Find(state + "Panel"), true);
    runtime().MarkChanged();
}

void CaveAbode::ArtifactLV() {
    services::Partner& face = services::Services().partner();
    core::PlayerCopy* p = face.livePartner();
    services::PartnerBag* bag = face.bag();
    if (!p || !bag) return;
    core::Item2 material;
    // The bare id serves as the material when the catalogue has no row for it.
    material.id = kArtifactMaterial;
    if (std::optional<core::Item2> row = CatalogueItem(kArtifactMaterial)) material = *row;
    // Qualified because the member of the same name hides the free function.
    const Change c = partner::ArtifactLV(*bag, *p, PackagedArtifactRows(), material);
    Tell(c);
    if (c.done) {
        if (auto* ui = services::Services().Live<PartnerInterface>()) ui->UpdateEquip();
        face.UpdateALLUI();
    }
    // The save depends on the slot, not on success: an attempt on a filled slot is written even
    // when `done` is false, while an empty slot, where no levelling ran, is not.
    if (p->equipList.size() >= 12 && !p->equipList[11].area.empty()) face.SaveGame(false);
    runtime().MarkChanged();
}

void CaveAbode::JobChange() {
    core::PlayerCopy* p = services::Services().partner().livePartner();
    PartnerHub* hub = services::Services().Live<PartnerHub>();
    if (!p || !hub) return;
    const JobChangeAsk ask = AskJobChange(*p);
    engine::Node* dialog = hub->ShowTip(ask.tip, true, false);
    // A refusal uses the same dialog, but its "Sure" gets no action here.
    if (!ask.ask || !dialog) return;
    // Captures nothing and looks up the partner and bag again, since the dialog may stay open
    // while they change.
    combat::OnClick(dialog->Find("Sure"), [] {
        services::Partner& face = services::Services().partner();
        core::PlayerCopy* partner = face.livePartner();
        services::PartnerBag* bag = face.bag();
        if (!partner || !bag) return;
        const Change c = ConfirmJobChange(*bag, *partner);
        // The partner save packs the bag with the record: the spent vouchers are gone
        // from the file together with the advancement they paid for.
        if (c.done) {
            face.SaveGame(false);
            face.UpdateALLUI();
        }
        Tell(c);
    });
}

void CaveAbode::MergeGem(int32_t level) {
    services::Partner& face = services::Services().partner();
    core::PlayerCopy* p = face.livePartner();
    services::PartnerBag* bag = face.bag();
    if (!p || !bag) return;
    const GemMergeResult r = partner::MergeGem(*bag, *p, level, CatalogueItem);
    PartnerHub* hub = services::Services().Live<PartnerHub>();
    if (hub) {
        // Toasts and dialog can both appear in one press, when one kind merged and the bag refused
        // another.
        for (const std::string& t : r.toasts) hub->ShowToast(t);
        if (!r.tip.empty()) hub->ShowTip(r.tip, true, false);
    }
    face.SaveGame(false);
    runtime().MarkChanged();
}

}  // namespace partner
