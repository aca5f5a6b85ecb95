#include "activities/services.hpp"

#include "activities/activity_hall.hpp"
#include "activities/daily_sign_in.hpp"
#include "activities/monthly_hub.hpp"
#include "activities/sweeps.hpp"
#include "activities/vip.hpp"
#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "data/services/not_built.hpp"

namespace activities {

namespace {

class ActivitiesService : public services::Activities {
public:
    // The sign-in, its rewards, the offline reward and the activity hall's shell with its
    // claim panels, stake games and nine-cell draw, and the monthly hub are built; the
    // seven-day streak panel is not.
    services::Built Status() const override { return services::Built::Partly; }
    void Init() override { activities::Hall::Get().Init(); }
    void GS(bool flag) override { activities::Hall::Get().GS(flag); }
    void Sign() override {
        if (activities::DailySignIn* g = activities::DailySignIn::Find()) g->Sign();
    }
    void DecryptTimer() override {
        if (activities::DailySignIn* g = activities::DailySignIn::Find()) g->DecryptTimer();
    }
    void GetGift() override {
        if (Player* role = LiveRole::Find()) activities::GetGift(*role, true);
    }
    void DayGift() override {
        if (Player* role = LiveRole::Find()) activities::DayGift(*role);
    }
    void NewMethod1() override {
        if (LiveRole::Find()) activities::ExchangeDialog();
    }
};

// The VIP view: Open shows page numbers[0] (-1 keeps the page).
class VipPanel : public services::Panel {
public:
    void Register(engine::Node&) override {}
    void Open(const services::PanelArgs& args) override {
        Player* role = LiveRole::Find();
        if (!role) return;
        activities::ShowVIP(*role, args.numbers.empty() ? -1 : args.numbers[0]);
    }
};

// The monthly hub: Open shows it (or says the month's hub has closed).
class MonthlyHubPanel : public services::Panel {
public:
    void Register(engine::Node&) override {}
    void Open(const services::PanelArgs&) override { activities::EnterNewAct(); }
};

}  // namespace

void InstallActivitiesServices(services::GameServices& services) {
    services.Install(std::make_shared<ActivitiesService>());
    services.panels().Add("VIP", std::make_shared<VipPanel>());
    services.panels().Add("NewActive", std::make_shared<MonthlyHubPanel>());
    services.Install(
        std::shared_ptr<services::Sweeps>(std::make_shared<activities::SweepsService>()));
}

}  // namespace activities
