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
#include "partner/beast_tower.hpp"
#include "partner/cave_abode.hpp"
#include "partner/enhancement.hpp"
#include "partner/equipment.hpp"
#include "partner/faction_war.hpp"
#include "partner/gem_change.hpp"
#include "partner/gem_sockets.hpp"
#include "partner/interface.hpp"
#include "partner/secret_realm.hpp"
#include "partner/jobs.hpp"
#include "partner/sea_boss.hpp"
#include "partner/shell.hpp"
#include "partner/sign.hpp"
#include "partner/skills.hpp"
#include "partner/vip.hpp"
#include "partner/shop.hpp"

namespace partner {

namespace {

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
        const RollResult made = MakeArtifact(piece, PackagedArtifactRows(), *p, ClockSeconds());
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
        Put<SecretRealmPanel>(root.Find("Fight/MiJingPanel"));
        Put<BeastTower>(root.Find("Fight/MiJingPanel/LingShouTa"));
        Put<PartnerChat>(root.Find("Fight/Chat"));
        Put<PartnerChat>(root.Find("Fight/Fighting/FightChat"));
        Put<HangUpScreen>(root.Find("Fight/Fighting/HangUpModel"));
        Put<PartnerRolePanel>(root.Find("Role"));
        Put<BlessingPanel>(root.Find("Role/ZhuFuPanel"));
        Put<SkillPanel>(root.Find("Role/SkillPanel"));
        Put<RankPanel>(root.Find("Role/JobPanel"));
        Put<PartnerVipPanel>(root.Find("Role/VIPPanel"));
        Put<JobSelect>(root.Find("OtherPanel/SelectJob"));
        Put<PartnerSettings>(root.Find("SettingPanel"));
        Put<PartnerBagPanel>(root.Find("Bag"));
        Put<CaveAbode>(root.Find("Other"));
        Put<PartnerShop>(root.Find("Other/LSShop"));
        Put<EnhanceEquipment>(root.Find("ShowEquipment/EnhanceEquipment"));
        Put<NiHongDao>(root.Find("Fight/MiJingPanel/JapanCopy"));
        Put<PartnerToasts>(root.Find("ToastTip"));
        Put<GemSocketPanel>(root.Find("ShowEquipment/GemPanel"));
        Put<GemConversionPanel>(root.Find("OtherPanel/GemChange"));
        Put<PartnerInterface>(&root);
        Put<PartnerHub>(&root);
        Put<FactionWar>(&root);
        Put<FactionWarPanel>(root.Find(FactionWar::kPanel));
    }
    void Open(const services::PanelArgs&) override {}
};

// The spirit-beast tower, a secret-realm mode: each showing rewrites its title.
class BeastTowerPage : public services::Panel {
public:
    void Register(engine::Node&) override {}
    void Open(const services::PanelArgs&) override {
        if (auto* tower = services::Services().Live<BeastTower>()) tower->UpdateTitle();
    }
};

// A page whose component does its work when its node is shown: opening it adds nothing.
class ShownPage : public services::Panel {
public:
    void Register(engine::Node&) override {}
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

// The bag page "Bag": shown over the current page with its tab drawn. The bottom tab's
// own redraw passes no tab and keeps the one shown.
class PartnerBagPage : public services::Panel {
public:
    void Register(engine::Node&) override {}
    void Open(const services::PanelArgs& args) override {
        PartnerBagPanel* bag = services::Services().Live<PartnerBagPanel>();
        if (!bag) return;
        bag->node()->SetActive(true);
        bag->OpenBag(args.text.empty() ? bag->curSelect : args.text);
    }
};

// The cave-abode page "Other": the tab shows it and its component binds the page the first
// time it is shown; the interface hides the shop at each selection.
class PartnerOtherPage : public services::Panel {
public:
    void Register(engine::Node&) override {}
    void Open(const services::PanelArgs&) override {}
};

}  // namespace

void InstallPartnerServices(services::GameServices& services) {
    services.Install(std::make_shared<PartnerOfScreen>());
    services.panels().Add("Partner", std::make_shared<PartnerRootPanel>());
    services.panels().Add("Partner/Role", std::make_shared<PartnerRolePage>());
    services.panels().Add("Partner/Bag", std::make_shared<PartnerBagPage>());
    services.panels().Add("Partner/Other", std::make_shared<PartnerOtherPage>());
    for (const char* page : {"Partner/Gang", "Partner/Pet"})
        services.panels().Add(page, std::make_shared<services::NotBuiltPanel>());
    // The secret-realm modes by their panel node.
    services.panels().Add(SecretRealmPanelName("LingShouTa"), std::make_shared<BeastTowerPage>());
    // The faction war's panel binds its buttons when first shown; each of them reads the record.
    services.panels().Add(SecretRealmPanelName("FengYunZBPanel"), std::make_shared<ShownPage>());
    services.panels().Add(SecretRealmPanelName("JapanCopy"), std::make_shared<SeaBossPage>());
}

}  // namespace partner
