// The hub that every feature calls to tell the player what happened: modal dialogs
// (ShowTip), rising toasts (ShowRollTip) that are also written as lines of the big
// battle log, red error dialogs with a code (QuestionLog) and the quality colour tags of
// item names. It also writes the local save (SaveGame, asked by UIManager.SaveGame),
// runs the minute timer, quits, shows the operator's notice board, checks the app's
// version against the notice and opens the outside links.
//
// One hub lives on each screen: on the login screen on the object "Canvas" (dialogs
// only: no big log, no toast parent), on the game screen on "Main Camera" beside the
// interface manager. The hub of the current screen attaches itself to the live
// components of the services context; other libraries reach it through the `Hub` face.
//
// Layout the hub binds on the game screen, under the object "Canvas":
//   Fight/BigLog                    a ScrollRect over Viewport/Content; with the layout
//                                   hint follow="end" the window keeps the newest
//                                   line in view
//   Fight/BigLog/Viewport/Content   a Text: the whole log, lines separated by "\n";
//                                   its box grows by 35.3 a line and is moved up so
//                                   that the newest line stays in the 830-unit viewport
//   Fight/BigLog/Scrollbar Vertical the log's scroll bar
//   TipPool                         parent of the toasts ("ShowAnim/Showtip2")
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/save/player_info.hpp"
#include "data/services/game_services.hpp"
#include "engine/component.hpp"
#include "engine/node.hpp"
#include "engine/task.hpp"
#include "engine/widgets.hpp"
#include "ui/channel_record.hpp"

namespace core {
struct Equipment;
struct Item;
}  // namespace core

namespace ui {

class ScreenHub : public engine::Component {
public:
    // Registered under the type name its screens write.
    static constexpr const char* kTypeName = "HelloBmob";
    std::string_view TypeName() const override { return kTypeName; }

    // --- Dialogs ---------------------------------------------------------------------
    engine::NodeHandle canvas;              // parent of every dialog
    std::string showtip = "Prefab/Dialog";  // the dialog template
    engine::NodeHandle go;                  // the newest dialog; callers reach into it
    std::vector<engine::NodeHandle> lg;     // dialogs made and not culled, oldest first
    // While set, ShowTip and ShowRollTip do nothing at all (no dialog, toast or log line).
    bool noshowtip = false;

    // --- Toasts and the big log ----------------------------------------------------
    std::vector<engine::NodeHandle> tipPool;  // hidden toasts ready for reuse
    std::vector<engine::NodeHandle> tps;      // toasts on screen, oldest first, at most 5
    engine::NodeHandle tp;                    // parent of every toast ("TipPool")
    int32_t tipcd = 0;                        // frame counter of the toast retirement
    engine::NodeHandle rt;                    // the log's content box (holds its Text)
    engine::NodeHandle bar;                   // the log's scroll bar (bound, not driven)
    static constexpr float rtshift = 35.3f;   // height of one log line
    static constexpr const char* kToastTemplate = "ShowAnim/Showtip2";

    // The big log's label, or null where there is none (the login screen).
    engine::Text* Content() const;

    // --- Other fields of the hub that other features rely on ------------------------
    bool selllog = true;
    bool mainUI = false;  // the Role tab of the game screen is selected
    int32_t timeState = 2;
    std::string hof;  // the hall-of-fame list of the player's area, from the notice
    float critRisistance = 10000;
    float abbb = 0.03f;
    std::vector<std::string> loglist;
    std::vector<std::string> dlist;
    int32_t testNum1 = 2;
    int32_t testNum2 = 2;
    int32_t testNum3 = 2;
    int32_t test4 = 7;

    // --- Saving and version ----------------------------------------------------------
    bool oldversion = false;  // the app may not enter: no save is written for the process
    bool test = false;        // developer tools: no save is written while set
    bool saveeditor = false;  // set on every device build; cloud saves only while set
    ChannelRecord op;         // the channel record, from the boot script
    // The test text of the screen, set by the boot script from the screen file; every
    // derived account carries it after its "X".
    std::string testSTR;

    ScreenHub();
    ~ScreenHub() override;

    // --- Dialogs, toasts, log --------------------------------------------------------
    // Opens a dialog; returns it (it is also `go`), or null when nothing was shown (an
    // empty text, `noshowtip`), so a caller never rebinds an older dialog by mistake.
    engine::Node* ShowTip(const std::string& content, bool closeUp = false, int color = 0);
    void ShowRollTip(const std::string& content);
    void ShowTipALL(const std::string& content, int type = 0);
    void QuestionLog(int index, const std::string& content);
    // What a dialog shows for a text: three raw server errors read as fixed messages,
    // any other text unchanged. The partner's dialogs read them alike.
    static std::string RewriteServerError(const std::string& content);
    static std::string GetColor(int q, std::string_view nick, bool only = false);
    static std::string GetQualityColor(bool onlyPrefix, float q, std::string_view nick);
    static std::string GetQualityColor(const core::Equipment& e);
    static std::string GetQualityColor(const core::Item& item);
    // Number of "★" in an equipment piece's quality name: the piece's quality.
    static int StarCount(std::string_view qualityName);
    void ClearLog();
    // Started by the caller on its own component: 0.2 s later, a toast and a trim.
    engine::Task AdjustmentLog(std::string show);
    void Copy(const std::string& text);
    void CopyLog(const std::string& json);
    // Trims the big log to its length limit.
    void NewMethod();
    // Orphan-tag test of one log line: `sta` grows by one for each closing tag the line
    // holds without its opening tag.
    static int NewMethod1(int& sta, std::string_view a);
    // The log text after a trim at this limit, and the line count before the cut
    // (fewer than 6 lines: the text unchanged). Shared by NewMethod and its tests.
    static std::string TrimLogText(const std::string& text, int maxlogcount, int* lineCount);

    // --- Saving, timers, quit --------------------------------------------------------
    // Writes the local save and, when asked, starts the cloud upload. Only
    // UIManager.SaveGame calls it. The result of the file write (ok when nothing was
    // due to be written).
    data::SaveFileResult SaveGame(bool cloud);
    // The least level whose saves also go to the cloud.
    static constexpr float kCloudSaveLevel = 20;
    // The result of the last local write, for the developer tools and tests.
    const data::SaveFileResult& lastSave() const { return lastSave_; }
    // How many local saves reached the file since the hub started.
    uint64_t savesWritten() const { return savesWritten_; }
    // The minute timer: maintenance block, partner minute count, minute save.
    void UpdateToTime();
    void BtnQuitClick(bool tip);

    // --- Notice board, version check, links -----------------------------------------
    void Init();
    engine::Task ShowNotice(engine::NodeHandle t);
    void HideNotice(engine::Node* t);
    void NoShowNotice(bool state);
    void CheckVersion(bool sign);
    // The update dialog (returned; null when none could be shown).
    engine::Node* Wait(const std::string& tip, int64_t newVersion);
    // The area and the app's version as shown ("5区2.2.80").
    static std::string GetVersion();
    static bool TestVersion();
    static bool IOS();
    static bool EditorVersion();
    void OpenURL(const std::string& url);
    void AddGroup();
    void UpDateFile();
    void OtherPlog2();
    void SetResolution();
    const std::string& GetHof() const { return hof; }
    static bool Redu() { return true; }
    static bool MaxOrgan();

    // A dotted version text read as a number once every "." is removed ("2.2.77" is
    // 2277); false when what remains is not a decimal number.
    static bool ReadVersion(std::string_view text, int64_t& out);

    // The id of the minute timer (0 when not running).
    int updateTimer() const { return updateTimer_; }

protected:
    void OnCreated() override;
    void Start() override;
    void Update() override;
    void OnDestroyed() override;

private:
    engine::Task StartTask();
    engine::Node* FindUi(std::string_view path) const;
    bool OnLoginScreen() const;
    void RetireToast();
    // Whether a dialog on screen shows exactly this text.
    bool DialogShows(const std::string& content) const;

    services::LiveAttachment<ScreenHub> live_;
    data::SaveFileResult lastSave_;
    uint64_t savesWritten_ = 0;
    int updateTimer_ = 0;
    bool templateReported_ = false;
};

}  // namespace ui
