/*
 * Shows the rank and progress of one investment track and runs the three investments. Each invest
 * method compares the role's holdings with a minimum, asks through a dialog, and leaves the
 * conversion to the peerage functions once confirmed; the handler then reports the amount, redraws
 * the track and saves. The handlers fetch role and panel afresh, since either may be gone by the
 * time the button is pressed.
 */
#include "domain/nobility.hpp"

#include <algorithm>
#include <cmath>

#include "core/records/player.hpp"
#include "data/services/game_services.hpp"
#include "domain/page_kit.hpp"
#include "domain/peerage.hpp"
#include "engine/node.hpp"
#include "engine/widgets.hpp"
#include "items/knapsack.hpp"
#include "ui/panel_kit.hpp"

namespace domain {

namespace {

services::GameServices& S() { return services::Services(); }

constexpr ui::kit::PathsUnder Path{Nobility::kRoot};

}  // namespace

// OpenNow calls this on every showing; the flag keeps the buttons from being bound again each
// time.
void Nobility::BindOnce() {
    if (bound_) return;
    bound_ = true;
    engine::NodeHandle self(node());
    // Turns a member function into a click handler that finds the panel through its handle at
    // press time, so a press after the node is gone does nothing.
    auto call = [self](void (Nobility::*step)()) {
        return [self, step] {
            engine::Node* n = self.get();
            if (Nobility* panel = n ? n->GetComponent<Nobility>() : nullptr) (panel->*step)();
        };
    };
    ui::kit::Bind(Path("ExChange (1)"), call(&Nobility::InvestmentGold), true);
    ui::kit::Bind(Path("ExChange"), call(&Nobility::InvestmentYB), true);
    ui::kit::Bind(Path("ExChange (2)"), call(&Nobility::InvestmentMB), true);
}

void Nobility::OpenNow(int32_t nowState) {
    BindOnce();
    core::Player* role = kit::Role();
    if (!role) return;
    ui::kit::SetText(Path("Text (4)"), peerage::RankText(role->xo, nowState));
    // Another track number still sets the rank text above but leaves the bar and its caption as
    // they were.
    if (nowState >= 1 && nowState <= 3) {
        const peerage::Progress p = peerage::TrackProgress(role->xo, nowState);
        // A span of zero gives an empty bar instead of a division by zero, and the clamp holds
        // overshoot at full: progress 30 of span 120 fills 0.25, progress 150 fills 1.
        const double fill = p.span > 0 ? std::clamp(p.progress / p.span, 0.0, 1.0) : 0.0;
        if (engine::Node* bar = ui::kit::At(Path("Exp/Image")))
            if (auto* image = bar->GetComponent<engine::Image>())
                image->fillAmount = static_cast<float>(fill);
        ui::kit::SetText(Path("Exp/Text"), peerage::BarText(role->xo, nowState));
    }
    ui::kit::Changed();
}

void Nobility::InvestmentGold() {
    core::Player* role = kit::Role();
    if (!role) return;
    // Holding exactly kOneJing is enough; below it the role gets the notice and no dialog is
    // wired.
    if (role->Gold() < peerage::kOneJing) {
        kit::Say("最少需要投入1京金币\n进度满之后将会自动升级", true);
    } else {
        engine::Node* dialog =
            kit::Say("是否升级爵位【金币】\n点击确定后会将身上[所有的金币]投入", true);
        kit::Confirm(dialog, *this, [self = engine::NodeHandle(node())] {
            core::Player* p = kit::Role();
            engine::Node* n = self.get();
            Nobility* panel = n ? n->GetComponent<Nobility>() : nullptr;
            if (!p || !panel) return;
            const int32_t jing = peerage::InvestGold(*p);
            // The gold is read anew at confirmation and may have been spent since the question;
            // with less than one whole unit converted there is nothing to report or save.
            if (jing < 1) return;
            kit::Say("消耗金币" + S().screen().ConvertNum2(jing) + "京", true);
            S().screen().UpdateTopUI(true, true);
            panel->OpenNow(1);
            S().saves().SaveGame(false);
        });
    }
    // Runs right after the press, not after the confirmation: the dialog has merely stored its
    // handler, so this draws the track as it stands before the investment.
    OpenNow(1);
}

void Nobility::InvestmentYB() {
    core::Player* role = kit::Role();
    if (!role) return;
    items::Knapsack* bag = S().Live<items::Knapsack>();
    const float tickets = bag ? bag->GetAllYB() : 0.0f;
    // Tickets in the bag count together with the role's own ingots: 60 million in tickets and 40
    // million held reach the minimum. Without a live bag the tickets count as zero.
    if (tickets + role->yB() < 1e8f) {
        kit::Say("最少需要投入1亿元宝\n进度满之后将会自动升级", true);
    } else {
        engine::Node* dialog = kit::Say(
            "是否升级爵位【元宝】\n点击确定后会将身上[所有的元宝]投入（包括背包中的元宝票）", true);
        kit::Confirm(dialog, *this, [self = engine::NodeHandle(node())] {
            core::Player* p = kit::Role();
            engine::Node* n = self.get();
            Nobility* panel = n ? n->GetComponent<Nobility>() : nullptr;
            if (!p || !panel) return;
            // What the bag gives up now is credited, not the value counted when asked:
            // tickets used or sold meanwhile are not paid twice.
            float removed = 0;
            if (items::Knapsack* b = S().Live<items::Knapsack>()) {
                float ignored = 0;
                // The bag must be emptied before InvestYB, which takes the removed value as its
                // argument; the reference parameter is required by this overload and its result is
                // not used.
                removed = b->GetAllYB(ignored);
            }
            const float amount = peerage::InvestYB(*p, removed);
            kit::Say("消耗元宝" + S().screen().ConvertNum2(amount), true);
            S().screen().UpdateTopUI(true, true);
            panel->OpenNow(2);
            S().saves().SaveGame(false);
        });
    }
    OpenNow(2);
}

void Nobility::InvestmentMB() {
    core::Player* role = kit::Role();
    if (!role) return;
    // A plain balance check, as demon coins have no bag counterpart counted here; exactly one
    // million passes.
    if (role->kkb() < 1e6f) {
        kit::Say("最少需要投入100万魔币\n进度满之后将会自动升级", true);
    } else {
        engine::Node* dialog =
            kit::Say("是否升级爵位【魔币】\n点击确定后会将身上[所有的魔币]投入", true);
        kit::Confirm(dialog, *this, [self = engine::NodeHandle(node())] {
            core::Player* p = kit::Role();
            engine::Node* n = self.get();
            Nobility* panel = n ? n->GetComponent<Nobility>() : nullptr;
            if (!p || !panel) return;
            const float amount = peerage::InvestMB(*p);
            kit::Say("消耗魔币" + S().screen().ConvertNum2(amount), true);
            panel->OpenNow(3);
            S().saves().SaveGame(false);
        });
    }
    OpenNow(3);
}

}  // namespace domain
