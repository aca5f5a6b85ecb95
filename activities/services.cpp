#include "activities/services.hpp"

#include "activities/activity_hall.hpp"
#include "activities/daily_sign_in.hpp"
#include "activities/goddess.hpp"
#include "activities/monthly_hub.hpp"
#include "activities/sweeps.hpp"
#include "activities/vip.hpp"
#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "data/services/not_built.hpp"
#include "ui/panel_kit.hpp"

namespace activities {

namespace {

// The sign-in, its rewards, the offline reward and the activity hall's shell with its
// claim panels, stake games and nine-cell draw, the monthly hub and the seven-day
// streak panel.
class ActivitiesService : public services::Activities {
public:
    // Puts the hall in the live table of `services`, for the activities' own code.
    void AttachHall(services::GameServices& services) { services.Attach(hallLive_, &hall_); }
    void Init() override { hall_.Init(); }
    void GS(bool flag) override { hall_.GS(flag); }
    void Sign() override {
        if (activities::DailySignIn* g = activities::DailySignIn::Find()) g->Sign();
    }
    void DecryptTimer() override {
        if (activities::DailySignIn* g = activities::DailySignIn::Find()) g->DecryptTimer();
    }
    void GetGift() override {
        if (core::Player* role = core::LiveRole::Find()) activities::GetGift(*role, true);
    }
    void DayGift() override {
        if (core::Player* role = core::LiveRole::Find()) activities::DayGift(*role);
    }
    void NewMethod1() override {
        if (core::LiveRole::Find()) activities::ExchangeDialog();
    }

private:
    Hall hall_;
    services::LiveAttachment<Hall> hallLive_;
};

// The VIP view: Open shows page numbers[0] (-1 keeps the page).
class VipPanel : public services::Panel {
public:
    void Register(engine::Node&) override {}
    void Open(const services::PanelArgs& args) override {
        core::Player* role = core::LiveRole::Find();
        if (!role) return;
        activities::ShowVIP(*role, args.numbers.empty() ? -1 : args.numbers[0]);
    }
};

// The seven-day streak panel inside the benefits page, opened by the page's button
// "Streak" beside the sign-in (bound by the role tab); its own close button hides it.
class GoddessPanel : public services::Panel {
public:
    void Register(engine::Node&) override {}
    void Open(const services::PanelArgs&) override {
        ui::kit::Bind(
            "Role/Blessing/Goddess/Close",
            [] {
                ui::kit::Show("Role/Blessing/Goddess", false);
                ui::kit::Changed();
            },
            true);
        ui::kit::Show("Role/Blessing/Goddess", true);
        goddess_.Init();
    }

private:
    activities::Goddess goddess_;
};

// The monthly hub: Open shows it (or says the month's hub has closed).
class MonthlyHubPanel : public services::Panel {
public:
    void Register(engine::Node&) override {}
    void Open(const services::PanelArgs&) override { activities::EnterNewAct(); }
};

}  // namespace

void InstallActivitiesServices(services::GameServices& services) {
    auto activities = std::make_shared<ActivitiesService>();
    activities->AttachHall(services);
    services.Install(activities);
    services.panels().Add("VIP", std::make_shared<VipPanel>());
    services.panels().Add("NewActive", std::make_shared<MonthlyHubPanel>());
    services.panels().Add("Goddess", std::make_shared<GoddessPanel>());
    services.Install(
        std::shared_ptr<services::Sweeps>(std::make_shared<activities::SweepsService>()));
}

}  // namespace activities
