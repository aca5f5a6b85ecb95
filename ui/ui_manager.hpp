// The interface manager of the game screen, on the object "Main Camera": the one save
// request of the whole game (SaveGame, with every gate in front of the write), the
// per-frame energy tick and click budget, the periodic cloud save, and the small
// services every feature calls: numbers in Chinese myriad units, item lookups by name or
// id, ids for generated equipment, the clipboard, the shared events' day count, the cap
// on bulk item use and the side-feature multipliers.
//
// The game screen's start-up and navigation belong to this class too and live beside
// these parts.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/records/item.hpp"
#include "core/records/shared_world.hpp"
#include "core/save/save_strings.hpp"
#include "data/services/game_services.hpp"
#include "engine/component.hpp"
#include "engine/node.hpp"
#include "engine/task.hpp"
#include "engine/widgets.hpp"
#include "items/item_state.hpp"
#include "ui/tab_pages.hpp"

namespace core {
struct Player;
}  // namespace core

namespace items {
class Knapsack;
}  // namespace items

namespace data {
class LoadConfig;
}  // namespace data

namespace ui {

class UIManager : public engine::Component {
public:
    static constexpr const char* kTypeName = "UIManager";
    std::string_view TypeName() const override { return kTypeName; }

    // The live role was created by this screen's start-up rather than loaded.
    bool newgame = true;

    // Unit k stands for 10000 to the power k.
    static const std::array<const char*, 19> ChineseUnits;
    bool forceOneDecimal = true;

    engine::NodeHandle tran;  // the manager's own node; UseText paths are relative to it

    // --- Saving and the frame tick ---------------------------------------------------
    bool save = true;           // save requests are accepted only while set
    int32_t saveA = 0;          // count of accepted save requests
    float nextenergy = 50000;   // real time of the next energy tick; start-up sets 0
    float cTime = 0;            // real time of the previous frame
    int32_t limitlvskill = 10;  // click budget of manual level-ups
    // Real time in seconds since the app started; the engine's unscaled clock unless a
    // test puts its own here.
    std::function<double()> realTime;
    // Told of every energy grant of the tick (count and reason code); for watchers such
    // as tests, unset in play.
    std::function<void(float count, int32_t type)> energyGained;

    UIManager();
    ~UIManager() override;

    // The save request of the whole game.
    void SaveGame(bool cloud);
    // The periodic cloud save.
    void SSGame() { SaveGame(true); }
    // Starts SSGame on scaled time: first after 50 s, then every 300 s. Returns the
    // timer's id.
    int StartCloudSaveTimer();
    // Starts the check of the shared trumpet record on scaled time, every 300 s: the
    // maintenance exit whatever the broadcast switch says, the trumpet poll while it is on.
    int StartSharedRecordTimer();
    // The three save strings of the live role and the bag.
    static core::SaveStrings GetSaveInfo();
    // The energy tick of one frame (run by Update).
    void EnergyTick();

    // --- Number formats --------------------------------------------------------------
    static std::string ConvertNum2(double number);
    // The same text written into `room` bytes at `out`: its length, or ui::kDoesNotFit.
    static std::size_t WriteConvertNum2(char* out, std::size_t room, double number);
    static std::string ConvertNum4(double number);
    static std::string ConvertNum_Zero(double number);
    static std::string ConvertNum0(double value);
    static std::string FormatDecimal(double value);
    static std::string FormatDecimalDegetail(double value);
    static std::string FormatDecimaSmall(double value);
    static std::string NewMethod(double num);
    static std::string NewMethod(float num);
    static std::string ToPercent(float num);

    // --- Lookups and small services --------------------------------------------------
    // The item definition of the item table by name (type 0) or id, as a fresh copy.
    static std::optional<core::Item> GetItem(std::string_view nickname, int type);
    // The player's own bag stack by name (type 0) or id: the live entry.
    static core::Item* GetBagItem(std::string_view nickname, int type);
    // A new unique id for a generated equipment piece (raises the role's counter).
    static std::string GetID();
    void Copy(const std::string& info);
    std::string Paste();
    static int GetWeek(bool week);
    static int LimitCount(const core::Item& item);
    static float GetHolyAtt();
    static float GetSacraments();
    static float GetPetHelp();
    static float GetFireInfinite();
    static float GetSzZhuling();
    void UseText(std::string_view path, const std::string& content);
    static void UseText(engine::Node* path, const std::string& content);
    static void UseText(engine::Text* path, const std::string& content);

    // A node of the game screen by path: under the manager's node, else under the
    // main canvas "Canvas".
    engine::Node* FindNode(std::string_view path) const;

    // --- Game-screen start-up (ui_manager_startup.cpp) ----------------------------
    // The sequence runs when the game screen opens, on a manager that has the table
    // loader (the LoadConfig component) beside it; a manager without one only offers
    // the services above.
    items::Knapsack* knapsack = nullptr;
    data::LoadConfig* Loadconfig = nullptr;
    bool rese = false;      // the loaded role carried its reset flag
    float oldversion = 0;   // stored version with the dots removed (2.2.77 -> 2277)
    int32_t limitOut = 30;  // the cloud service's day count
    std::string pgn;
    std::vector<std::string> lh;  // hints of the Fight tab (37)
    int32_t fmhitrate = 1;
    int32_t iconstate = 1;
    core::SuoNaType suona;
    int32_t testRate = 100;
    float cctimer = 1200;
    bool aabb = true;

    // The stored save could not be read. While set no save of any kind is written, so
    // the file on disk stays as it was until the player agrees to start anew.
    bool storedSaveBlocked = false;
    std::string storedSaveError;  // what could not be read, for the player and the log

    void CreateGame();
    void Enter();
    void CG2();
    void CheckVersion();
    void RecoveryProp(const std::string& name);
    void InheritGX();
    void RushSKY(bool rush);
    void OldVersion();
    void SendLimit();
    engine::Task SFD();
    // The start-up part that loads or creates the role and repairs old saves. False
    // when it stopped at an unreadable stored save.
    bool NewMethod2();
    void SenBug();
    // The player agreed to start a new game over an unreadable stored save: the file is
    // copied aside, then start-up goes on as for a new game. False (with the reason
    // shown) when the copy could not be made.
    bool ConfirmNewGameOverUnreadableSave();

    // --- Navigation shell and top bar (ui_manager_navigation.cpp) ------------------
    std::string nows = "S";     // last selected bottom tab
    int32_t nowselectSign = 1;  // 1 while the Role tab is selected
    items::ItemState itemstate = items::ItemState::Knapsack;

    // The bottom tabs: each with its page and its function bar.
    TabPages tabs{{"Fight", "Role", "Article", "Shop", "Other"}, "UpFunction/FunctionBar_"};

    void UpdateTopUI(bool down, bool calculation);
    // The top bar's level line: "Lv." level, the name, `gap`, the experience percent in
    // brackets and the VIP text. The partner's top bar writes its line with it too.
    static std::string LevelLine(int64_t level, std::string_view nick, std::string_view gap,
                                 std::string_view percent, std::string_view vip);
    void RegisterDownFunction();
    void SelectDownFuction(const std::string& nowselect);
    void SetTime(int timer);
    void RegisterTopFunction();
    void PanelState(bool state);
    void ShowBlackBG(bool state);
    void Showgem(bool state);
    void ShowOrHideWaitPanel(bool a, const std::string& obj);
    void WAIT();
    void SK();
    // The ingot label: a negative balance shown as "-" and its magnitude.
    static std::string MagicCoinText(float yB);

    // --- Information sheet and titles (ui_manager_sheet.cpp) -----------------------
    void UpdatePlayerInformation(bool details);
    void NewMethod1();
    void RegisterTitle(int state);
    void SetTitle(engine::Dropdown* dr);
    void ShowEquipment(const core::Player& player, int smalltype);
    void ViewVIP(int cv);
    // The realm label of a level and rebirth count.
    static std::string RealmLabel(int level, int rb);
    // The option text of a title number ("" for a number without one).
    static std::string TitleText(int32_t number);

protected:
    void OnCreated() override;
    void Start() override;
    void Update() override;
    void OnDestroyed() override;

private:
    bool cTimeSet_ = false;
    // The manager's entry in the live table while it runs: the game screen's own code
    // finds it there, the other subsystems through the faces.
    services::LiveAttachment<UIManager> live_;

    // Start-up steps after the role is in place (the first save, the timers).
    void FinishStartUp();
    void ShowUnreadableSave();
    engine::Task WaitUpdateUI();
    engine::Task WaitShowEnd();
    engine::Task WWAit();
    engine::Task SKK();
    void LeaveSoar();
    bool roleUnreadable_ = false;    // the stored role string could not be read
    bool ignoreStoredRole_ = false;  // the player agreed to start anew over it
    bool bagsReleased_ = false;      // the player agreed to go on without unreadable bags
    std::string saveFileError_;      // the local save file itself could not be read
};

// Counter text of GetID: the value in decimal, padded with "0" to five characters.
std::string GetIDCounterText(int32_t counter);
// White space trimmed from both ends, as item names typed or pasted are.
std::string TrimWhite(std::string_view text);

}  // namespace ui
