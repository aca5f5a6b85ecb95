/*
 * Runs the cave screen's tabs and its settings page. Register binds the buttons, fields and
 * toggles; a tab click then goes through SelectNode, which shows one page and has the matching
 * service or FillSet fill it. Settings live in two places: some in the player's record, which
 * needs a live player, and others in the engine's settings store, which works without one.
 * Handlers look up the player, store and hub when they run, so each copes with a null. selectC
 * links opening the settings page to the tips of two of its toggles.
 */
#include "ui/cave_tab.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "data/services/game_services.hpp"
#include "engine/node.hpp"
#include "engine/runtime.hpp"
#include "engine/services/log.hpp"
#include "engine/services/settings.hpp"
#include "engine/widgets.hpp"
#include "ui/screen_hub.hpp"
#include "ui/panel_kit.hpp"

namespace ui {

using namespace kit;

// The position is the toggle's number on the screen: entry 0 labels "RemakeToggle (0)" and entry
// 20 labels "RemakeToggle (20)". Reordering the list would put wrong names on the toggles.
const std::array<const char*, 21> CaveTab::kRemakeLabels = {
    "金攻", "木攻", "水攻", "火攻", "土攻", "攻击", "命中", "金防", "木防", "水防", "火防",
    "土防", "防御", "闪避", "力量", "体力", "身法", "耐力", "所有", "暴击", "生命"};

namespace {

// Null without a running runtime or without a settings service, so callers check before use.
engine::Settings* Stored() {
    engine::Runtime* rt = engine::Runtime::Current();
    return rt ? rt->services().settings : nullptr;
}

void SaveLocal() { services::Services().saves().SaveGame(false); }

// The widget part brings its own slash: "Fam" and "/Toggle" give kSet followed by "Fam/Toggle".
std::string SetPath(const std::string& row, const char* widget) {
    return std::string(CaveTab::kSet) + row + widget;
}

// A whole number, or 0 when the text is not one.
int ReadInt(const std::string& text) {
    // The whole text must be used up: "720" gives 720, while "720p", "540-960", an empty text and
    // a number too large for int all give 0.
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() ? value : 0;
}

// A missing toggle is logged and skipped, so the remaining rows still get bound.
void BindToggle(const std::string& row, std::function<void(bool)> handler) {
    if (engine::Toggle* t = ToggleAt(SetPath(row, "/Toggle")))
        t->onValueChanged.AddListener(std::move(handler));
    else
        engine::Log::Warn("no toggle \"" + SetPath(row, "/Toggle") + "\" to bind");
}

void ShowToggle(const std::string& row, bool on) {
    if (engine::Toggle* t = ToggleAt(SetPath(row, "/Toggle"))) t->SetIsOn(on);
}

}  // namespace

void CaveTab::Register() {
    for (const char* tab : kTabs) {
        // The handler keeps its own copy of the name, since it runs long after this loop has
        // ended.
        const std::string name = tab;
        Bind("UpFunction/FunctionBar_Other/" + name, [this, name] {
            if (name == "Pet") {
                core::Player* p = core::LiveRole::Find();
                // No live player counts as locked. Level 398 is refused and 399 passes. This test
                // comes before the empty page test, so a low level gets the level message first.
                if (!p || p->level <= 398) {
                    Tip("399级开放宠物");
                    return;
                }
            }
            // A page the screen holds nothing for is not built yet: the tab says so and the shown
            // page stays.
            if (engine::Node* page = At("Other/" + name); page && page->HoldsNothing()) {
                Tip("尚未开放");
                return;
            }
            // A tab whose page node is missing also gets here; only a page that exists and is
            // empty is held back.
            SelectNode(name);
        });
    }
    // Shows the one text whose path matches and hides the other two. The click handlers capture
    // this lambda by value because the local is gone when they run.
    auto only = [](const char* shown) {
        for (const char* t : {"Other/About/Text1", "Other/About/Text2", "Other/About/PlotText"})
            Show(t, std::string(t) == shown);
        Changed();
    };
    Bind("Other/About/World", [only] { only("Other/About/Text1"); });
    Bind("Other/About/fairyland", [only] { only("Other/About/Text2"); });
    Bind("Other/About/Plot", [only] { only("Other/About/PlotText"); });
    Bind("Other/About/AddGroup", [] {
        if (ScreenHub* hub = services::Services().Live<ScreenHub>()) hub->AddGroup();
    });
    Bind("Other/About/UpdateFile", [] {
        if (ScreenHub* hub = services::Services().Live<ScreenHub>()) hub->UpDateFile();
    });
    // The children of the event page start hidden; EventALL is called each time that tab is
    // selected.
    if (engine::Node* event = At("Other/Event")) {
        for (const auto& child : event->children()) child->SetActive(false);
    }

    if (engine::InputField* f = InputAt(SetPath("SetResolution", "/InputField")))
        f->onEndEdit.AddListener([this](const std::string& text) { EndResolution(text); });
    if (engine::InputField* f = InputAt(SetPath("LogCount", "/InputField")))
        f->onEndEdit.AddListener([this](const std::string& text) { EndLogCount(text); });
    BindToggle("Fam", [this](bool on) { SetFam(on); });
    BindToggle("Filter", [this](bool on) { SetMapFilter(on); });
    BindToggle("LogSwitch", [this](bool on) { SetLogSwitch(on); });
    BindToggle("SVIP", [this](bool on) { SetSVIP(on); });
    BindToggle("AutoUseYB", [this](bool on) { AutoUseYB(on); });
    engine::Settings* stored = Stored();
    // Each key serves as both the row's name on the page and the name in the settings store, kept
    // as 1 or 0.
    for (const char* key : kStoredToggles) {
        const std::string name = key;
        BindToggle(name, [name](bool on) {
            if (engine::Settings* s = Stored()) s->SetInt(name, on ? 1 : 0);
        });
        // Set without notifying, so showing the stored value does not write it back through the
        // listener just bound. A missing key or store shows as off.
        if (engine::Toggle* t = ToggleAt(SetPath(name, "/Toggle")))
            t->SetIsOnWithoutNotify(stored && stored->GetInt(name, 0) == 1);
    }
    for (std::size_t k = 0; k < kRemakeLabels.size(); ++k)
        SetText(SetPath("ReMakeEquipment/RemakeToggle (" + std::to_string(k) + ")", "/Text"),
                kRemakeLabels[k]);
    services::Services().workshop().Register();
}

void CaveTab::SelectNode(const std::string& nowselect) {
    // A name not found in kTabs leaves "Make" in place, so an unknown request opens that page
    // instead of hiding them all.
    std::string tab = "Make";
    for (const char* t : kTabs) {
        if (nowselect == t) tab = t;
    }
    for (const char* t : kTabs) Show(std::string("Other/") + t, tab == t);
    if (tab == "Set") {
        // Counted before FillSet, so a toggle handler that the filling sets off already sees the
        // new value.
        ++selectC;
        Tip("这里的选项都是系统根据条件自动调用，请谨慎选择...");
        FillSet();
    } else if (tab == "Pet") {
        Show("Other/Pet", true);
        services::Services().pets().UpdatePetUI(false, true);
    } else if (tab == "Make") {
        services::Services().workshop().OpenMake();
    } else if (tab == "Event") {
        services::Services().workshop().EventALL();
    } else if (tab == "Farm") {
        services::Services().panels().Open("Farm");
    } else if (tab == "Fix") {
        services::Services().panels().Open("Fix");
    }
    Changed();
}

void CaveTab::FillSet() {
    core::Player* p = core::LiveRole::Find();
    engine::Settings* stored = Stored();
    // Filled before the player check because the resolution comes from the settings store; without
    // a live player the rows below keep what they show.
    if (engine::InputField* f = InputAt(SetPath("SetResolution", "/InputField"))) {
        const bool has = stored && stored->HasKey("Resolution2");
        f->SetTextWithoutNotify(has ? std::to_string(stored->GetInt("Resolution2", 0)) : "540-960");
    }
    if (!p) return;
    if (engine::InputField* f = InputAt(SetPath("LogCount", "/InputField")))
        f->SetTextWithoutNotify(std::to_string(p->log.maxlogcount));
    ShowToggle("Fam", p->log.famup);
    ShowToggle("Filter", p->log.mapfilter);
    ShowToggle("LogSwitch", p->xo.logl);
    ShowToggle("SVIP", p->xo.suona);
    ShowToggle("AutoUseYB", p->log.autoyb);
    for (const char* key : kStoredToggles) ShowToggle(key, stored && stored->GetInt(key, 0) == 1);
}

void CaveTab::EndResolution(const std::string& text) {
    const int value = ReadInt(text);
    // Both ends count: 650 and 1000 are accepted. For 649 or text that is no number, nothing is
    // stored and the field shows 720.
    if (value >= 650 && value <= 1000) {
        // Stored before the hub is told, as SetResolution is given no value.
        if (engine::Settings* s = Stored()) s->SetInt("Resolution2", value);
        if (ScreenHub* hub = services::Services().Live<ScreenHub>()) hub->SetResolution();
        Roll("设置成功当前分辨率为" + text + "\n可在洞府>设置中调整");
    } else if (engine::InputField* f = InputAt(SetPath("SetResolution", "/InputField"))) {
        f->SetTextWithoutNotify("720");
    }
    Changed();
}

void CaveTab::EndLogCount(const std::string& text) {
    core::Player* p = core::LiveRole::Find();
    if (!p) return;
    int value = ReadInt(text);
    // Keeps the count within 30 to 512: 600 becomes 512, 20 becomes 30, and unreadable text, read
    // as 0, also becomes 30.
    if (value > 512) value = 512;
    if (value <= 30) value = 30;
    p->log.maxlogcount = value;
    Roll("设置成功");
    Roll("战斗记录最多将显示" + std::to_string(value) + "条");
    SaveLocal();
}

void CaveTab::SetFam(bool state) {
    core::Player* p = core::LiveRole::Find();
    if (!p) return;
    p->log.famup = state;
    Roll("设置成功");
    Roll("秘境地图按等级降序排列");
    SaveLocal();
}

void CaveTab::SetMapFilter(bool state) {
    core::Player* p = core::LiveRole::Find();
    if (!p) return;
    Roll("设置成功");
    if (state) {
        // The level named in the message is capped at 280, less 25, and never below 0: level 100
        // gives 75, level 300 gives 255, level 20 gives 0. Only the flag is kept, not this number.
        const float n = std::max(0.f, std::min(p->level, 280.f) - 25.f);
        Roll("普通关卡将不显示" + std::to_string(static_cast<long long>(std::trunc(n))) +
             "级以下的地图");
    } else {
        Roll("普通关卡将显示所有可挑战地图");
    }
    p->log.mapfilter = state;
}

void CaveTab::SetLogSwitch(bool state) {
    core::Player* p = core::LiveRole::Find();
    if (!p) return;
    // At exactly 1 the choice is stored and saved without a tip, and the counter stays put. At
    // other values the tip shows and the counter moves on. SetSVIP shares this counter.
    if (selectC != 1) {
        ++selectC;
        services::Services().hub().ShowTipALL(state ? "设置成功，签到日志会完全显示"
                                                    : "设置成功，签到日志会简化描述");
    }
    p->xo.logl = state;
    SaveLocal();
}

void CaveTab::SetSVIP(bool state) {
    core::Player* p = core::LiveRole::Find();
    if (!p) return;
    if (selectC != 1) {
        ++selectC;
        services::Services().hub().ShowTipALL(
            state ? "设置成功，冠名大佬上线会广播"
                  : "设置成功，已经屏蔽冠名大佬上线的广播\n这个屏蔽是双向的，如果自己也是冠名大佬，"
                    "则其他玩家也不会收到自"
                    "己的上线广播");
    }
    // Stored and saved whether or not the tip was shown.
    p->xo.suona = state;
    SaveLocal();
}

void CaveTab::AutoUseYB(bool state) {
    core::Player* p = core::LiveRole::Find();
    if (!p) return;
    Roll("设置成功");
    // Turning it off slips "不" in before "会自动使用", so one sentence serves both states.
    Roll(std::string("得到的元宝票") + (state ? "" : "不") + "会自动使用");
    p->log.autoyb = state;
    SaveLocal();
}

}  // namespace ui
