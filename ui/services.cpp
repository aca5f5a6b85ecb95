#include "ui/services.hpp"

#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "data/services/not_built.hpp"
#include "engine/node.hpp"
#include "engine/runtime.hpp"
#include "core/records/monster.hpp"
#include "data/services/game_services.hpp"
#include "ui/drag_ui.hpp"
#include "ui/screen_hub.hpp"
#include "ui/cave_tab.hpp"
#include "ui/ranking.hpp"
#include "ui/role_panel.hpp"
#include "ui/setting.hpp"
#include "ui/strategy.hpp"
#include "ui/ui_manager.hpp"

namespace ui {

namespace {

// The game screen's manager while one runs.
UIManager* Manager() { return services::Services().Live<UIManager>(); }

class HubOfScreen : public services::Hub {
public:
    engine::Node* ShowTip(const std::string& content, int color) override {
        ScreenHub* hub = Live();
        return hub ? hub->ShowTip(content, false, color) : nullptr;
    }
    void ShowRollTip(const std::string& content) override {
        if (ScreenHub* hub = Live()) hub->ShowRollTip(content);
    }
    // The hub's own ShowTipALL does the same two steps; taking them one by one gives the
    // caller the dialog that was made (or none).
    engine::Node* ShowTipALL(const std::string& content) override {
        engine::Node* dialog = ShowTip(content, 0);
        ShowRollTip(content);
        return dialog;
    }
    void QuestionLog(int32_t code, const std::string& content) override {
        if (ScreenHub* hub = Live()) hub->QuestionLog(code, content);
    }
    std::string GetQualityColor(const core::Item& item) override {
        return ScreenHub::GetQualityColor(item);
    }
    std::string hof() override {
        ScreenHub* hub = Live();
        return hub ? hub->hof : std::string();
    }
    bool selllog() override {
        ScreenHub* hub = Live();
        return hub ? hub->selllog : true;
    }
    void SetSelllog(bool on) override {
        if (ScreenHub* hub = Live()) hub->selllog = on;
    }
    bool noshowtip() override {
        ScreenHub* hub = Live();
        return hub ? hub->noshowtip : noshowtip_;
    }
    void SetNoshowtip(bool on) override {
        ScreenHub* hub = Live();
        (hub ? hub->noshowtip : noshowtip_) = on;
    }
    bool productIsTest() override { return services::Services().build().testBuild; }
    bool backKeyDown() override {
        engine::Runtime* rt = engine::Runtime::Current();
        return rt != nullptr && rt->keys().GetBackKeyDown();
    }
    engine::Node* hubNode() override {
        ScreenHub* hub = Live();
        return hub ? hub->node() : nullptr;
    }
    bool showsToasts() override {
        ScreenHub* hub = Live();
        return hub && (hub->Content() || hub->tp);
    }
    std::string testSTR() override {
        ScreenHub* hub = Live();
        return hub ? hub->testSTR : std::string();
    }
    bool test() override {
        ScreenHub* hub = Live();
        return hub && hub->test;
    }
    void CheckVersion(bool sign) override {
        if (ScreenHub* hub = Live()) hub->CheckVersion(sign);
    }
    void BtnQuitClick(bool tip) override {
        if (ScreenHub* hub = Live()) hub->BtnQuitClick(tip);
    }
    void AdjustmentLog(engine::Component& runner, const std::string& show) override {
        if (ScreenHub* hub = Live()) runner.StartCoroutine(hub->AdjustmentLog(show));
    }

private:
    static ScreenHub* Live() { return services::Services().Live<ScreenHub>(); }

    // The switch while no hub is running.
    bool noshowtip_ = false;
};

class ManagerSaves : public services::SaveTrigger {
public:
    void SaveGame(bool cloud) override {
        if (UIManager* ui = Manager()) ui->SaveGame(cloud);
    }
    bool save() override { return Manager() ? Manager()->save : save_; }
    void SetSave(bool on) override { (Manager() ? Manager()->save : save_) = on; }

private:
    bool save_ = true;
};

class ManagerScreen : public services::GameScreen {
public:
    // Without the manager the top bar is not there, but a refresh that asks for the
    // recomputation still gets it.
    void UpdateTopUI(bool down, bool calculation) override {
        if (UIManager* ui = Manager()) {
            ui->UpdateTopUI(down, calculation);
        } else if (core::Player* live = core::LiveRole::Find(); live && calculation) {
            live->CalculateBaseAttribute();
        }
    }
    void UpdatePlayerInformation(bool details) override {
        if (UIManager* ui = Manager()) ui->UpdatePlayerInformation(details);
    }
    std::string ConvertNum2(double number) override { return UIManager::ConvertNum2(number); }
    engine::Node* FindNode(std::string_view path) override {
        return Manager() ? Manager()->FindNode(path) : nullptr;
    }
    engine::Node* ScreenNode() override { return Manager() ? Manager()->node() : nullptr; }
    std::string GetID() override { return UIManager::GetID(); }
    int32_t LimitCount(const core::Item& item) override { return UIManager::LimitCount(item); }
    int32_t limitlvskill() override { return Manager() ? Manager()->limitlvskill : limitlvskill_; }
    void SetLimitlvskill(int32_t budget) override {
        (Manager() ? Manager()->limitlvskill : limitlvskill_) = budget;
    }
    // The manager's getters read only the live role's records; without one, their
    // starting values.
    float GetSacraments() override {
        return core::LiveRole::Find() ? UIManager::GetSacraments() : 1.0f;
    }
    float GetHolyAtt() override { return core::LiveRole::Find() ? UIManager::GetHolyAtt() : 1.0f; }
    float GetFireInfinite() override {
        return core::LiveRole::Find() ? UIManager::GetFireInfinite() : 1.0f;
    }
    float GetSzZhuling() override {
        return core::LiveRole::Find() ? UIManager::GetSzZhuling() : 0.0f;
    }
    void SelectDownFuction(const std::string& nowselect) override {
        if (UIManager* ui = Manager()) ui->SelectDownFuction(nowselect);
    }
    void ShowMuted(bool muted) override {
        UIManager* ui = Manager();
        if (engine::Node* stop = ui ? ui->FindNode("MuteBG/Stop") : nullptr) {
            stop->SetActive(muted);
            ui->runtime().MarkChanged();
        }
    }
    void SetTime(int32_t timer) override {
        if (UIManager* ui = Manager()) ui->SetTime(timer);
    }
    void InheritGX() override {
        if (UIManager* ui = Manager()) ui->InheritGX();
    }
    void PanelState(bool state) override {
        if (UIManager* ui = Manager())
            ui->PanelState(state);
        else
            services::GameScreen::PanelState(state);
    }

private:
    int32_t limitlvskill_ = 10;
};

// The role tab, its pages and the VIP view's buttons.
class RoleTab : public services::Panel {
public:
    void Register(engine::Node&) override {
        panel_ = RolePanel{};
        panel_.Register();
    }
    // The page named by the text; "State" for any other.
    void Open(const services::PanelArgs& args) override { panel_.SelectNode(args.text); }

private:
    RolePanel panel_;
};

class SettingTab : public services::Panel {
public:
    void Register(engine::Node&) override {
        setting_ = Setting{};
        setting_.Init();
    }
    // "SaveToCloud": an own cloud upload succeeded (the panel confirms it when its
    // button asked for it, on the game screen only); anything else opens the panel.
    void Open(const services::PanelArgs& args) override {
        if (args.text == "SaveToCloud") {
            if (Manager()) setting_.SavedToCloud();
            return;
        }
        if (engine::Node* n = Manager() ? Manager()->FindNode("TopPanel/SettingPanel") : nullptr)
            n->SetActive(true);
    }

private:
    Setting setting_;
};

// The leaderboards; the caches live as long as the game screen.
class RankingTab : public services::Panel {
public:
    void Register(engine::Node&) override {
        ranking_ = Ranking{};
        ranking_.Start();
    }
    void Open(const services::PanelArgs&) override { ranking_.OpenRank(); }

private:
    Ranking ranking_;
};

class AreaSwitchTab : public services::Panel {
public:
    void Register(engine::Node&) override {}
    void Open(const services::PanelArgs&) override { account::CClose(); }
};

class OtherTab : public services::Panel {
public:
    void Register(engine::Node&) override {
        other_ = CaveTab{};
        other_.Register();
    }
    void Open(const services::PanelArgs& args) override { other_.SelectNode(args.text); }

private:
    CaveTab other_;
};

// The floating quick menu of the game screen: the monster look-up and eating for energy.
class QuickMenuOfScreen : public services::QuickMenu {
public:
    void QueryMonster(const core::Monster& monster, const std::string& text,
                      engine::Node* input) override {
        DragUI* menu = DragUI::Find();
        if (!menu) return;
        // Before the first fight the fight view holds a blank monster (no id): the
        // look-up then searches the table for the input field's text.
        const bool none = monster.id.empty();
        menu->QueryMonster(none ? nullptr : &monster, text, input);
    }
    void QuickEat() override {
        if (DragUI* menu = DragUI::Find()) menu->QuickEatSure1(false);
    }
};

// The guide: opened with a text to show and, as its first number, whether the picture
// strip shows.
class StrategyTab : public services::Panel {
public:
    void Register(engine::Node&) override {
        strategy_ = Strategy{};
        strategy_.Start();
    }
    void Open(const services::PanelArgs& args) override {
        if (engine::Node* n = Manager() ? Manager()->FindNode(Strategy::kNode) : nullptr)
            n->SetActive(true);
        strategy_.ShowContent(args.text, !args.numbers.empty() && args.numbers[0] != 0);
    }

private:
    Strategy strategy_;
};

}  // namespace

void InstallUiServices(services::GameServices& services) {
    services.Install(std::make_shared<HubOfScreen>());
    services.Install(std::make_shared<ManagerSaves>());
    services.Install(std::make_shared<ManagerScreen>());
    services.Install(MakeNamingIdentity());
    services.Install(std::shared_ptr<services::QuickMenu>(std::make_shared<QuickMenuOfScreen>()));
    services.panels().Add("Role", std::make_shared<RoleTab>());
    services.panels().Add("Setting", std::make_shared<SettingTab>());
    services.panels().Add("Ranking", std::make_shared<RankingTab>());
    services.panels().Add("AreaSwitch", std::make_shared<AreaSwitchTab>());
    services.panels().Add("Other", std::make_shared<OtherTab>());
    services.panels().Add("Strategy", std::make_shared<StrategyTab>());
}

}  // namespace ui
