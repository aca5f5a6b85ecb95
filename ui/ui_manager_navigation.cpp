// The navigation shell of the game screen: the six bottom tabs and what each shows, the
// game speed, the top bar, the input-blocking cover and a few show-and-hide helpers.
#include <cmath>
#include <string>
#include <vector>

#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "engine/runtime.hpp"
#include "engine/services/log.hpp"
#include "engine/services/random.hpp"
#include "engine/services/resources.hpp"
#include "ui/screen_hub.hpp"
#include "data/services/game_services.hpp"
#include "ui/ui_manager.hpp"
#include "ui/strategy.hpp"

namespace ui {

namespace {

// These four button images are recoloured as a group: SelectDownFuction paints them yellow while
// soarState is 1, and LeaveSoar paints them blue again.
const char* const kFightBarButtons[] = {
    "UpFunction/FunctionBar_Fight/Button", "UpFunction/FunctionBar_Fight/Button (1)",
    "UpFunction/FunctionBar_Fight/Button (2)", "UpFunction/FunctionBar_Fight/Button (3)"};

// A null node is skipped, so callers can pass the result of FindNode straight in without testing
// it.
void Show(engine::Node* node, bool on) {
    if (node) node->SetActive(on);
}

// A missing node gives null too, so the register methods test one pointer before adding a
// listener.
engine::Button* ButtonAt(engine::Node* node) {
    return node ? node->GetComponent<engine::Button>() : nullptr;
}

// Casting NaN or a double outside the int64 range is undefined in C++, so NaN becomes 0 and values
// from 9.2e18 outwards are clamped first. The cast drops the fraction towards zero: 12.9 gives 12
// and -12.9 gives -12.
int64_t Trunc64(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 9.2e18) return INT64_MAX;
    if (v <= -9.2e18) return INT64_MIN;
    return static_cast<int64_t>(v);
}

}  // namespace

// The sign is taken off before formatting, so ConvertNum2 gets the magnitude: -25000 becomes "-"
// followed by the text for 25000.
std::string UIManager::MagicCoinText(float yB) {
    if (yB < 0) return "-" + ConvertNum2(-static_cast<double>(yB));
    return ConvertNum2(yB);
}

// Level 70, nick "A", a gap of two spaces, percent "45" and VIP text "V" give "Lv.70 A  (45%)V".
// No space is put before the VIP text, so a caller that wants one must include it.
std::string UIManager::LevelLine(int64_t level, std::string_view nick, std::string_view gap,
                                 std::string_view percent, std::string_view vip) {
    return "Lv." + std::to_string(level) + " " + std::string(nick) + std::string(gap) + "(" +
           std::string(percent) + "%)" + std::string(vip);
}

void UIManager::UpdateTopUI(bool down, bool calculation) {
    core::Player* p = core::LiveRole::Find();
    if (!p) return;
    // Recalculation comes before the sheet and the labels are filled, so both show the new values.
    // With `calculation` false they show what the role already holds.
    if (calculation) p->CalculateBaseAttribute();
    if (down) UpdatePlayerInformation(false);
    // 50 experience out of a maxExp of 200 gives 25, which LevelLine puts in the brackets.
    const float percent = p->Exp() / p->maxExp * 100.0f;
    UseText("Top/nickname",
            LevelLine(Trunc64(p->level), p->nickName, "  ", ConvertNum2(percent), p->GetVIP()));
    UseText("Top/art", "门派:" + p->artstr);
    UseText("Top/ce", "战力:" + ConvertNum2(p->ce2));
    UseText("Top/gold", "金币:" + ConvertNum2(p->Gold()));
    UseText("Top/magiccoin", "元宝:" + MagicCoinText(p->yB()));
    if (ScreenHub* hub = services::Services().Live<ScreenHub>())
        UseText("Top/Button/ver", hub->GetVersion());
}

// The Fight tab is opened before the buttons get their listeners, so the screen has a valid tab
// before the first click.
void UIManager::RegisterDownFunction() {
    services::Services().cloud().PlayMusicByName("Normal");
    SelectDownFuction("Fight");
    // Listeners are added: this runs once per game screen.
    if (engine::Button* b = ButtonAt(FindNode("DownFunction/Fight"))) {
        b->onClick.AddListener([this] {
            // The out-of-city view is closed here because SelectDownFuction has no line of its own
            // for that node.
            Show(FindNode("Fight/OutCity"), false);
            SelectDownFuction("Fight");
        });
    }
    // These three tabs have no level gate and share one handler. Fight, Partner and Other are
    // wired by hand because they do something before, or instead of, selecting a tab.
    tabs.Bind([this](std::string_view path) { return FindNode(path); }, {"Role", "Article", "Shop"},
              [this](const std::string& name) { SelectDownFuction(name); });
    if (engine::Button* b = ButtonAt(FindNode("DownFunction/Partner"))) {
        b->onClick.AddListener([this] {
            // Speed drops to normal before the partner layer can appear, because SetTime refuses
            // speeds above 1 while that layer is active. The drop also happens when the level
            // check below turns the player away.
            SetTime(1);
            core::Player* p = core::LiveRole::Find();
            if (!p) return;
            if (p->level < 70) {
                if (ScreenHub* hub = services::Services().Live<ScreenHub>())
                    hub->ShowTip("70级开放伙伴");
                return;
            }
            // The partner mode is not built yet: its door says so and opens nothing (its
            // layer would cover the game with nothing to close it).
            if (services::Services().partner().NotBuilt()) {
                if (ScreenHub* hub = services::Services().Live<ScreenHub>())
                    hub->ShowTip("尚未开放");
                return;
            }
            engine::Node* partner = FindNode("Partner");
            Show(partner, true);
            services::Partner& mode = services::Services().partner();
            // The role's name is copied to the partner before the partner's top bar is refreshed,
            // so that refresh can already use it.
            if (core::PlayerCopy* live = mode.livePartner()) live->nick = p->nickName;
            mode.UpdateTopUI();
            if (partner) partner->localPosition = {0, 0, 0};
            Show(FindNode("ShowObject"), false);
            // The layer opens on its Fight page; the other five pages are hidden so that none
            // stays open from an earlier visit.
            Show(FindNode("Partner/Fight"), true);
            for (const char* page :
                 {"Partner/Role", "Partner/Bag", "Partner/Gang", "Partner/Pet", "Partner/Other"})
                Show(FindNode(page), false);
            runtime().MarkChanged();
        });
    }
    if (engine::Button* b = ButtonAt(FindNode("DownFunction/Other"))) {
        b->onClick.AddListener([this] {
            core::Player* p = core::LiveRole::Find();
            if (!p) return;
            // Level 49 gets the tip and stays on the current tab; level 50 goes on to the
            // selection.
            if (p->level < 50) {
                if (ScreenHub* hub = services::Services().Live<ScreenHub>())
                    hub->ShowTip("50级开放洞府");
                return;
            }
            SelectDownFuction("Other");
        });
    }
}

// Undoes by hand what SelectDownFuction set up for soarState 1: the state itself, the two swapped
// buttons and the four yellow images. The tab and the game speed stay as they are.
void UIManager::LeaveSoar() {
    if (core::Player* p = core::LiveRole::Find()) p->mo.soarState = 0;
    Show(FindNode("Fight/BigLog/Soar"), true);
    Show(FindNode("Fight/BigLog/SoarOut"), false);
    for (const char* path : kFightBarButtons) {
        engine::Node* n = FindNode(path);
        if (auto* image = n ? n->GetComponent<engine::Image>() : nullptr)
            image->sprite = "Picture/blue";
    }
    runtime().MarkChanged();
}

// Without a live role nothing changes, not even the visible page. Otherwise the soar look,
// recalculation, page switch and speed come first, then the chosen tab's own panel, and last the
// nodes whose visibility depends on the tab.
void UIManager::SelectDownFuction(const std::string& nowselect) {
    core::Player* p = core::LiveRole::Find();
    if (!p) return;
    Show(FindNode("Activity"), false);
    std::string sprite = "Picture/blue";
    if (p->mo.soarState == 1) {
        sprite = "Picture/yellow2";
        Show(FindNode("Fight/BigLog/Soar"), false);
        engine::Node* out = FindNode("Fight/BigLog/SoarOut");
        Show(out, true);
        if (engine::Button* b = ButtonAt(out)) {
            // This runs at each selection while soarState is 1; without the removal every pass
            // would add one more LeaveSoar to the same button.
            b->onClick.RemoveAllListeners();
            b->onClick.AddListener([this] { LeaveSoar(); });
        }
    }
    for (const char* path : kFightBarButtons) {
        engine::Node* n = FindNode(path);
        if (auto* image = n ? n->GetComponent<engine::Image>() : nullptr) image->sprite = sprite;
    }
    services::Services().cloud().PlayMusicByName("Normal");
    // The name is stored as passed, before Resolve. `nows` starts as "S", so the first selection
    // at start-up counts as a change and asks for the time; selecting the same name again does
    // not.
    if (nowselect != nows) {
        nows = nowselect;
        services::Services().cloud().GetTime(0, false);
    }
    Show(FindNode("Fight/OutField"), false);
    p->CalculateBaseAttribute();

    // Any name outside the five tabs (the partner's among them) means Fight.
    const std::string tab = tabs.Resolve(nowselect);
    // While the fight hangs up its page stays as it is.
    const bool hangup = services::Services().fight().hangup();
    tabs.Show([this](std::string_view path) { return FindNode(path); }, tab, hangup ? "Fight" : "");
    // Opened from level 130 upwards whichever tab was chosen.
    if (p->level >= 130) services::Services().panels().Open("Gang");
    // 2 stands for any tab but Role, whose branch below sets 1. UpdatePlayerInformation reads this
    // to decide whether it must show and hide the Role page itself.
    nowselectSign = 2;
    // Tenfold speed holds on the Fight tab alone. Choosing another tab clears quickFight, so a
    // return to Fight starts at normal speed.
    if (tab == "Fight" && p->quickFight) {
        SetTime(10);
    } else {
        SetTime(1);
        p->quickFight = false;
    }

    ScreenHub* hub = services::Services().Live<ScreenHub>();
    if (tab == "Article") {
        itemstate = items::ItemState::Knapsack;
        services::Services().panels().Open("Knapsack", {{false, 23, 1}, {}});
    } else if (tab == "Shop") {
        itemstate = items::ItemState::YBShop;
        services::Services().panels().Open("Shop", {{2, 1, 0, -1}, {}});
    } else if (tab == "Fight") {
        // The button for entering needs level 255 and soarState 0; in state 1 the SoarOut button
        // shown above takes its place.
        Show(FindNode("Fight/BigLog/Soar"), p->level >= 255 && p->mo.soarState == 0);
        if (hangup) Show(FindNode("Fight/BGClick"), true);
        Show(FindNode("Fight/BigLog"), true);
        engine::Random* random = runtime().services().random;
        // At least two hints are needed because the draw starts at index 1. The upper bound must
        // be exclusive: with 37 hints the valid indexes are 1 to 36.
        if (hub && random && lh.size() > 1) {
            // Index 0 is never drawn.
            const int index = random->Range(1, static_cast<int>(lh.size()));
            StartCoroutine(hub->AdjustmentLog("<color=red>" + lh[static_cast<std::size_t>(index)] +
                                              "</color>"));
        }
    } else if (tab == "Role") {
        nowselectSign = 1;
        services::Services().panels().Open("Role", {{}, "State"});
        Show(FindNode("Role/State/BGClick"), false);
    } else if (tab == "Other") {
        services::Services().panels().Open("Other", {{}, "Make"});
    }
    // From here on visibility follows the resolved tab and is set on each selection, so leaving a
    // tab undoes what entering it showed.
    Show(FindNode("MuteBG"), tab == "Shop");
    if (tab != "Fight") Show(FindNode("Fight/BigLog"), false);
    if (hub) hub->mainUI = tab == "Role";
    Show(FindNode("BG/big"), tab != "Role");
    Show(FindNode("BG/smallA"), tab == "Role");
    Show(FindNode("BG/smallB"), tab == "Role");
    Show(FindNode("Fight/Tip"), false);
    Show(FindNode("ShowObject"), false);
    runtime().MarkChanged();
}

// Speeds of 1 and below pass even while the partner layer is active. The factor also drives timers
// on scaled time: at 10, the 300 s cloud save interval passes in 30 real seconds.
void UIManager::SetTime(int timer) {
    engine::Node* partner = FindNode("Partner");
    if (timer > 1 && partner && partner->activeInHierarchy()) {
        if (ScreenHub* hub = services::Services().Live<ScreenHub>())
            hub->ShowTip("伙伴战斗时无法使用神行");
        return;
    }
    runtime().SetTimeScale(timer);
}

// Listeners are added without removing old ones, so a second call would make one click open the
// panel twice.
void UIManager::RegisterTopFunction() {
    if (engine::Button* b = ButtonAt(FindNode("Top/RankingPanel"))) {
        b->onClick.AddListener([] { services::Services().panels().Open("Ranking"); });
    }
    if (engine::Button* b = ButtonAt(FindNode("Top/SettingPanel"))) {
        b->onClick.AddListener([this] {
            Show(FindNode("TopPanel/SettingPanel"), true);
            runtime().MarkChanged();
        });
    }
    if (engine::Node* t = tran.get()) {
        services::Services().panels().Register("Setting", *t);
        services::Services().panels().Register("Ranking", *t);
    }
}

void UIManager::PanelState(bool state) {
    // The save request precedes the iOS return, so it is made on that platform too, where the two
    // nodes below are left alone.
    SaveGame(false);
    if (ScreenHub::IOS()) return;
    Show(FindNode("Occlusion"), state);
    Show(FindNode("DragUI"), !state);
    runtime().MarkChanged();
}

void UIManager::ShowBlackBG(bool state) {
    Show(FindNode("BlackBG"), state);
    runtime().MarkChanged();
}

void UIManager::Showgem(bool state) {
    for (const char* path : {"ShowGem/Introduce", "ShowGem/Sure", "ShowGem/OneKeyGem"})
        Show(FindNode(path), state);
    runtime().MarkChanged();
}

// The text is written when the panel opens, with a default for an empty `obj`; closing leaves the
// old text in place.
void UIManager::ShowOrHideWaitPanel(bool a, const std::string& obj) {
    engine::Node* wait = FindNode("waitResult");
    Show(wait, a);
    if (a && wait) {
        if (engine::Node* label = wait->Find("texInfo"))
            UseText(label, obj.empty() ? "请稍等。。。" : obj);
    }
    runtime().MarkChanged();
}

void UIManager::WAIT() { StartCoroutine(WWAit()); }

engine::Task UIManager::WWAit() {
    co_await engine::WaitSeconds{0.2};
    const std::vector<std::string> parts = ui::Strategy::ReadSections();
    if (parts.empty()) co_return;
    // Index 44 is read below, so at least 45 sections are needed. An empty result ends quietly,
    // while 1 to 44 sections leave a warning in the log.
    if (parts.size() <= 44) {
        engine::Log::Warn("guide: Strategy holds " + std::to_string(parts.size()) +
                          " entries, entry 44 is missing");
        co_return;
    }
    Show(FindNode("DragPanel2/Introduction"), true);
    services::Services().panels().Open("Strategy", {{0}, parts[44]});
    runtime().MarkChanged();
}

// The panel is shown at once and again 0.05 s later by SKK, which brings it back if something such
// as SelectDownFuction hid it in between.
void UIManager::SK() {
    Show(FindNode("Activity"), true);
    Show(FindNode("Activity/Main"), true);
    StartCoroutine(SKK());
}

engine::Task UIManager::SKK() {
    co_await engine::WaitSeconds{0.05};
    Show(FindNode("Activity"), true);
    Show(FindNode("Activity/Main"), true);
    runtime().MarkChanged();
}

}  // namespace ui
