// The partner's shell on the game screen's node "Partner" (the partner root): its
// start-up, its messages (dialogs, toasts, chat lines), the six components the partner
// Parts reach (the hub, the chat view, the toast layer, the battle screen holding the
// live record, the bag, the interface), and the way in and out of the partner mode.
//
// Layout under the partner root (paths from the root):
//   Fight                       the battle screen (`StartBattle2`): holds the live record
//   Fight/Chat                  the partner chat, a scroll view (`Chat`) over
//                               Viewport/Content, one "Prefab/ChatItem" label a line
//   Fight/Fighting/ReturnYC     the way back to the main game
//   Bag                         the bag (`Knapsack2`)
//   ToastTip                    the toast layer (`ToastTip`), "Prefab/Toast" nodes
//   TopUI, DownFunction, ...    the interface (`UIManager2`)
// Dialogs are made from "Prefab/ShowTip" under the root: a label "Content", a button
// "Sure" (callers bind their confirmation to it) and the dialog's own button, which
// closes it.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "core/records/equipment2.hpp"
#include "core/records/item2.hpp"
#include "core/records/player_copy.hpp"
#include "data/services/game_services.hpp"
#include "engine/component.hpp"
#include "engine/node.hpp"
#include "engine/task.hpp"
#include "partner/bag_panel.hpp"
#include "partner/battle.hpp"
#include "ui/tab_pages.hpp"

namespace core {
struct Player;
}

namespace partner {

// The chat view (`Chat`): at most 100 lines, the oldest reused for a new one.
class PartnerChat : public engine::Component {
public:
    static constexpr const char* kTypeName = "Chat";
    std::string_view TypeName() const override { return kTypeName; }
    static constexpr std::size_t kMaxLines = 100;
    static constexpr float kLineHeight = 34;

    void AddChat(const std::string& info);
    std::size_t Lines() const { return list_.size(); }
    // The labels' texts, oldest first.
    std::vector<std::string> Texts() const;

private:
    std::deque<engine::NodeHandle> list_;
};

// The toast layer (`ToastTip`): at most 15 toast nodes, each shown for 2 s.
class PartnerToasts : public engine::Component {
public:
    static constexpr const char* kTypeName = "ToastTip";
    std::string_view TypeName() const override { return kTypeName; }
    static constexpr std::size_t kMaxToasts = 15;

    engine::Task ShowToast(std::string info);
    std::size_t Toasts() const { return list_.size(); }

private:
    std::deque<engine::NodeHandle> list_;
};

// The interface (`UIManager2`): the bottom tabs (the main interface's tabs over the
// partner's pages) and the top bar (its level line written as the main one's); the pages
// of the tabs plug in as panels named "Partner/" + tab.
class PartnerInterface : public engine::Component {
public:
    static constexpr const char* kTypeName = "UIManager2";
    std::string_view TypeName() const override { return kTypeName; }

    std::string oldSelect = "Fight";
    // The main interface's tabs over the partner's six pages (no function bars).
    ui::TabPages tabs{{"Fight", "Role", "Bag", "Gang", "Pet", "Other"}, ""};
    // The worn slot last asked for.
    int showEindex = 0;
    void Init();
    void SelectionDownFunction(const std::string& nowselect);
    void UpdateALLUI();
    void UpdateTopUI();
    void UpdateCenterUI();
    void UpdateEquip();
    void OpenBagSelect();
    void WelCome();
    // Worn slot k's button: its detail view, or the empty slot's dialog.
    void ShowSlot(int k);
    // The piece view (`Equipment2.ShowEquipment`) of a bag piece (`bodyindex` -1) or of
    // worn slot `bodyindex`: its description, the view shown, its buttons set.
    void ShowEquipment(core::Equipment2& e, int bodyindex);
    // The head information panel "HeadBG" and its id button.
    void ShowHead();
    void CopyID();

protected:
    void OnDestroyed() override { live_.Reset(); }

private:
    engine::Node* Find(std::string_view path) const;
    services::LiveAttachment<PartnerInterface> live_;
    bool bound_ = false;
    // Set when the role tab first started the offline earnings.
    bool getxiulian = false;
    core::Equipment2 showe;
};

// True, after telling the player in one line, when the panel `name` is not built (or
// missing): its door then leaves the screen as it was.
bool NotBuiltDoor(const std::string& name);

// The hub (`HelloBmob2`) on the partner root: start-up and messages.
class PartnerHub : public engine::Component {
public:
    static constexpr const char* kTypeName = "HelloBmob2";
    std::string_view TypeName() const override { return kTypeName; }

    // Takes one screenshot at start-up when set on the scene object.
    bool isfirstgame = false;
    // The newest dialog.
    engine::NodeHandle go;

    engine::Node* ShowTip(const std::string& content, bool clickExit, bool closeUp);
    void ShowToast(const std::string& content);
    void AddChat(const std::string& content, bool time);
    std::string AddNowTime() const;
    // `Init`: start-up part B.
    void Init();
    // The sex change of the partner item use.
    void ChangeSex();
    // A random name of "ConfigOther/Names"; "" when the list does not read.
    std::string GetNick();

    // What the last start-up reported of the partner bag's strings.
    const std::vector<std::string>& loadReport() const { return loadReport_; }
    std::size_t keptDialogs() const { return cgshow_.size(); }

    static std::string GetColor(int q, std::string_view nick);
    static std::string GetColorPrefix(std::string_view q, std::string_view nick);
    static std::string GetQualityColor(const core::Item2& item);
    static std::string GetQualityColor(const core::Equipment2& e);

protected:
    void OnCreated() override;
    void OnDestroyed() override { live_.Reset(); }

private:
    // Start-up part A.
    void StartUp();
    engine::Node* Child(std::string_view path) const;

    engine::NodeHandle chat_;
    engine::NodeHandle toast_;
    std::vector<engine::NodeHandle> cgshow_;
    engine::NodeHandle upgo_;
    std::vector<std::string> loadReport_;
    services::LiveAttachment<PartnerHub> live_;
};

}  // namespace partner
