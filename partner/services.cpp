#include "partner/services.hpp"

#include <memory>
#include <optional>
#include <vector>
#include <string>

#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "core/text/text.hpp"
#include "engine/runtime.hpp"
#include "engine/services/resources.hpp"
#include "data/services/not_built.hpp"
#include "engine/component.hpp"
#include "engine/node.hpp"
#include "engine/services/log.hpp"
#include "partner/bag.hpp"
#include "partner/equipment.hpp"
#include "partner/gem_change.hpp"
#include "partner/gem_sockets.hpp"
#include "partner/interface.hpp"
#include "partner/sea_boss.hpp"
#include "partner/shell.hpp"

namespace partner {

namespace {

// The rows of "A_New_Config/Artifact", read from the packaged table at each use; none
// (and an error naming the table) when it does not read.
std::vector<std::string> ArtifactRows() {
    engine::Runtime* rt = engine::Runtime::Current();
    engine::Resources* resources = rt ? rt->services().resources : nullptr;
    std::optional<std::string> text =
        resources ? resources->LoadText("A_New_Config/Artifact") : std::nullopt;
    if (!text) {
        engine::Log::Error("A_New_Config/Artifact: resource not found");
        return {};
    }
    return core::SplitCopies(*text, '&');
}

int64_t ClockSeconds() { return services::Services().cloud().nowtime().time_since_epoch().count(); }

// The partner face over the partner root's live components. Before the root has started
// there is no live partner or bag, and the partner save is the main save.
class PartnerOfScreen : public services::Partner {
public:
    core::PlayerCopy* livePartner() override {
        PartnerBattle* battle = services::Services().Live<PartnerBattle>();
        return battle ? &battle->player : nullptr;
    }
    services::PartnerBag* bag() override {
        PartnerBagPanel* panel = services::Services().Live<PartnerBagPanel>();
        return panel ? &panel->bag : nullptr;
    }
    void SaveGame(bool cloud) override {
        services::PartnerBag* b = bag();
        if (b && !b->save) return;
        // The main save packs the bag into the role too.
        services::Services().saves().SaveGame(cloud);
    }
    void PackBag(core::Player& role) override {
        if (services::PartnerBag* b = bag()) PackInto(*b, role);
    }
    engine::Node* ShowTip(const std::string& content, bool clickExit) override {
        PartnerHub* hub = services::Services().Live<PartnerHub>();
        return hub ? hub->ShowTip(content, clickExit, false) : nullptr;
    }
    void AddChat(const std::string& content, bool time) override {
        if (PartnerHub* hub = services::Services().Live<PartnerHub>()) hub->AddChat(content, time);
    }
    bool AddItem(const core::Item2& item, int64_t count) override {
        services::PartnerBag* b = bag();
        core::PlayerCopy* p = livePartner();
        if (!b || !p) return false;
        const Change change =
            partner::AddItem(*b, *p, item, count, PartnerHub::GetQualityColor(item));
        if (PartnerHub* hub = services::Services().Live<PartnerHub>()) {
            if (!change.toast.empty()) hub->ShowToast(change.toast);
            if (!change.tip.empty()) hub->ShowTip(change.tip, true, false);
        }
        return change.done;
    }
    void UpdateTopUI() override {
        if (auto* ui = services::Services().Live<PartnerInterface>()) ui->UpdateTopUI();
    }
    void UpdateALLUI() override {
        if (auto* ui = services::Services().Live<PartnerInterface>()) ui->UpdateALLUI();
    }
    void ShowNode(std::string_view path) override {
        PartnerHub* hub = services::Services().Live<PartnerHub>();
        engine::Node* root = hub ? hub->node() : nullptr;
        if (engine::Node* n = root ? root->Find(path) : nullptr) n->SetActive(true);
    }
    void CreatArtifact(core::Equipment2& piece) override {
        core::PlayerCopy* p = livePartner();
        if (!p) return;
        const RollResult made = MakeArtifact(piece, ArtifactRows(), *p, ClockSeconds());
        if (!made.ok) {
            engine::Log::Error("partner magic treasure not made: " + made.error);
            return;
        }
        if (auto* ui = services::Services().Live<PartnerInterface>()) {
            ui->UpdateEquip();
            ui->UpdateALLUI();
        }
    }
};

template <class T>
void Put(engine::Node* n) {
    if (n && !n->GetComponent<T>()) n->AddComponent<T>();
}

// The partner root "Partner" of the game screen: its components go on while it is
// still off, so its first activation (the warm-up) runs the partner start-up.
class PartnerRootPanel : public services::Panel {
public:
    void Register(engine::Node& root) override {
        Put<PartnerBattle>(root.Find("Fight"));
        Put<PartnerChat>(root.Find("Fight/Chat"));
        Put<PartnerChat>(root.Find("Fight/Fighting/FightChat"));
        Put<HangUpScreen>(root.Find("Fight/Fighting/HangUpModel"));
        Put<PartnerRolePanel>(root.Find("Role"));
        Put<BlessingPanel>(root.Find("Role/ZhuFuPanel"));
        Put<PartnerBagPanel>(root.Find("Bag"));
        Put<NiHongDao>(root.Find("Fight/MiJingPanel/JapanCopy"));
        Put<PartnerToasts>(root.Find("ToastTip"));
        Put<GemSocketPanel>(root.Find("ShowEquipment/GemPanel"));
        Put<GemConversionPanel>(root.Find("OtherPanel/GemChange"));
        Put<PartnerInterface>(&root);
        Put<PartnerHub>(&root);
    }
    void Open(const services::PanelArgs&) override {}
};

// The sea boss, a secret-realm mode: each showing reads its record.
class SeaBossPage : public services::Panel {
public:
    void Register(engine::Node&) override {}
    void Open(const services::PanelArgs&) override {
        if (auto* dao = services::Services().Live<NiHongDao>()) dao->Open();
    }
};

// The role page "Role": the tabs show it; each showing redraws its sheet and slots.
class PartnerRolePage : public services::Panel {
public:
    void Register(engine::Node&) override {}
    void Open(const services::PanelArgs&) override {
        if (auto* ui = services::Services().Live<PartnerInterface>()) {
            ui->UpdateCenterUI();
            ui->UpdateEquip();
        }
    }
};

}  // namespace

void InstallPartnerServices(services::GameServices& services) {
    services.Install(std::make_shared<PartnerOfScreen>());
    services.panels().Add("Partner", std::make_shared<PartnerRootPanel>());
    services.panels().Add("Partner/Role", std::make_shared<PartnerRolePage>());
    services.panels().Add("Partner/Fight/MiJingPanel/JapanCopy", std::make_shared<SeaBossPage>());
    for (const char* page : {"Partner/Bag", "Partner/Gang", "Partner/Pet", "Partner/Other",
                             "Partner/MiJing", "Partner/Role/SkillPanel", "Partner/Role/JobPanel",
                             "Partner/Role/VIPPanel", "Partner/Sign"})
        services.panels().Add(page, std::make_shared<services::NotBuiltPanel>());
}

}  // namespace partner
