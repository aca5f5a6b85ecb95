/*
 * Pays the daily sign-in and switches the partner's model on or off. `SignIn` looks for today's
 * date in the partner's list and either refuses or adds up the reward, records the date, resets
 * the day's counters and pays. The panel runs it on the live partner, shows the result, and
 * refreshes and saves only when it went through. The model switch waits for the confirmation in a
 * dialog.
 */
#include "partner/sign.hpp"

#include <algorithm>

#include "combat/fight_ui.hpp"
#include "data/services/game_calendar.hpp"
#include "engine/node.hpp"
#include "engine/runtime.hpp"
#include "partner/equipment.hpp"
#include "partner/interface.hpp"
#include "partner/shell.hpp"

namespace partner {

std::string Today() { return services::calendar::SlashDateText(services::calendar::Now()); }

void ResetDay(core::PlayerCopy& partner) {
    partner.log.clearCopy.clear();
    partner.log.clearBOSS.clear();
    partner.clearLST = false;
    partner.logperson = 1;
    partner.dayHitCount = 0;
}

SignResult SignIn(core::PlayerCopy& partner, const std::string& today) {
    SignResult r;
    // Dates are compared as plain text, so `today` must be written exactly as the stored entries
    // are; `Today` supplies that form.
    if (std::find(partner.signlist.begin(), partner.signlist.end(), today) !=
        partner.signlist.end()) {
        r.tip = "你已经签到过了";
        return r;
    }
    int64_t amount = 100000;
    std::string text = "其中签到100000";
    struct Card {
        // A reference, so the countdown below writes into the partner's own record. A card with 1
        // day left still pays and drops to 0. With gold and `GemCard` running, the amount is
        // 100000 + 200000 + 300000 = 600000.
        int32_t& days;
        int64_t bonus;
        const char* line;
    } cards[] = {{partner.log.goldCard, 200000, "，黄金月卡200000"},
                 {partner.log.GemCard, 300000, "，钻石月卡300000"},
                 {partner.log.MaxCard, 500000, "，至尊月卡500000"}};
    for (Card& c : cards) {
        if (c.days <= 0) continue;
        c.days -= 1;
        amount += c.bonus;
        text += c.line;
    }
    partner.signlist.push_back(today);
    ResetDay(partner);
    const float paid = partner.AddLingshi(static_cast<float>(amount));
    r.done = true;
    r.amount = amount;
    // The dialog quotes what `AddLingshi` returned, while `r.amount` keeps the sum that was asked
    // for.
    r.tip = "签到成功，获得V币*" + ConvertNum2(paid) + text;
    return r;
}

// --- The settings panel ------------------------------------------------------------------

void PartnerSettings::OnEnabled() {
    if (!bound_) {
        bound_ = true;
        combat::OnClick(node()->Find("Sign"), [this] { Sign(); });
        combat::OnClick(node()->Find("BlackFix"), [this] { BlackFix(); });
    }
    Refresh();
}

void PartnerSettings::Refresh() {
    core::PlayerCopy* p = services::Services().partner().livePartner();
    if (!p) return;
    combat::SetText(node()->Find("Sign/Text"), SignText(*p, Today()));
    runtime().MarkChanged();
}

void PartnerSettings::Sign() {
    services::Partner& face = services::Services().partner();
    core::PlayerCopy* p = face.livePartner();
    if (!p) return;
    const SignResult r = SignIn(*p, Today());
    face.ShowTip(r.tip, true);
    if (!r.done) return;
    Refresh();
    face.UpdateTopUI();
    face.SaveGame(true);
}

void PartnerSettings::BlackFix() {
    engine::Node* tip = services::Services().partner().ShowTip(
        "部分手机的显卡无法显示伙伴的3D模型，会出现黑屏或者闪退，隐藏模型是唯一的解决办法\n"
        "点击确定切换伙伴模型的显示和隐藏",
        true);
    // The dialog is a separate node, so its button holds a handle and looks the panel up again at
    // the click.
    engine::NodeHandle self(node());
    combat::OnClick(tip ? tip->Find("Sure") : nullptr, [self] {
        if (auto* s = self.get() ? self.get()->GetComponent<PartnerSettings>() : nullptr)
            s->FlipShowMode();
    });
}

void PartnerSettings::FlipShowMode() {
    services::Partner& face = services::Services().partner();
    core::PlayerCopy* p = face.livePartner();
    if (!p) return;
    p->log.showmode = !p->log.showmode;
    // The model's nodes lie outside this panel, so they are searched from its parent.
    if (engine::Node* root = node()->parent()) {
        for (const char* path : {"Role/RolePanle/RawImage", "Role/RolePanle/Camera"})
            combat::SetActive(root->Find(path), p->log.showmode);
    }
    face.SaveGame(false);
    runtime().MarkChanged();
}

}  // namespace partner
