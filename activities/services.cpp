#include "activities/services.hpp"

#include "activities/get_net_time.hpp"
#include "activities/vip.hpp"
#include "data/records/live_role.hpp"
#include "data/records/player.hpp"
#include "data/services/not_built.hpp"

namespace activities {

namespace {

// The sign-in, its rewards and the offline reward are built; the activity hall (`Init`,
// `GS`) and the gift packages still answer through the stand-in, so the face keeps its
// place in the not-built list until they are.
class ActivitiesService : public services::NotBuiltActivities {
public:
    void Sign() override {
        if (benefits::GetNetTime* g = benefits::GetNetTime::Find()) g->Sign();
    }
    void DecryptTimer() override {
        if (benefits::GetNetTime* g = benefits::GetNetTime::Find()) g->DecryptTimer();
    }
};

// The VIP view and the welfare button of the benefits page: Open with no text shows page
// numbers[0] (-1 keeps the page), "gift" claims the shown page's gift, "DayGift" is the
// daily welfare bundle. The sign-in gold exchange ("NewMethod1") is not built.
class VipPanel : public services::Panel {
public:
    void Register(engine::Node&) override {}
    void Open(const services::PanelArgs& args) override {
        Player* role = LiveRole::Find();
        if (!role) return;
        if (args.text.empty()) {
            benefits::ShowVIP(*role, args.numbers.empty() ? -1 : args.numbers[0]);
        } else if (args.text == "gift") {
            benefits::GetGift(*role, true);
        } else if (args.text == "DayGift") {
            benefits::DayGift(*role);
        }
    }
};

}  // namespace

void InstallActivitiesServices(services::GameServices& services) {
    services.Install(std::make_shared<ActivitiesService>());
    services.panels().Add("VIP", std::make_shared<VipPanel>());
}

}  // namespace activities
