/*
 * Runs the outer-domain hub: checks entry, wires the buttons once, and switches the city panel
 * between its pages. A door press passes its level gate in PressDoor and then reaches OpenCity,
 * which refuses before touching the screen or else activates the page node and opens the matching
 * services panel, if there is one. The hall of fame and the divine-beast page are filled here from
 * the role, the bag and the hub's text. FillHof records the rows it shows in fame_, and Worship
 * accepts an entry only if it is recorded there.
 */
#include "domain/out_city.hpp"

#include <algorithm>
#include <functional>
#include <optional>
#include <sstream>

#include "core/records/item.hpp"
#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "data/services/game_services.hpp"
#include "domain/hub_rules.hpp"
#include "engine/node.hpp"
#include "engine/runtime.hpp"
#include "engine/services/log.hpp"
#include "engine/services/resources.hpp"
#include "engine/widgets.hpp"
#include "ui/panel_kit.hpp"
#include "ui/ui_manager.hpp"

namespace domain {

namespace {

services::GameServices& S() { return services::Services(); }

constexpr const char* kRulesText = "T01";
// A page whose panel is not built yet, and the hub's own closed features.
constexpr const char* kNotOpen = "尚未开放";
constexpr const char* kClosed = "暂未开放";
constexpr const char* kNoFame = "服务器异常\n重启游戏再进行此操作";
constexpr const char* kDreamWarning =
    "所有材料不要超过21亿，新版本会超过21亿将会直接吞掉，单种类食物最好不要超过1亿。\n<color=red>"
    "如果以上看不懂可以理解为积攒2天-3天的材料并且没有任何消耗才会有的特殊情况，正常玩不用理会这些"
    "</color>";
constexpr const char* kWorshipItem = "攻击秘术";
constexpr const char* kBeastItem = "神兽精华";

// The door buttons of the hub; "Icon" and "Title" both open the head-frame page.
const char* const kDoors[] = {"DuanZao",    "WorldBoss",    "Icon",      "Title",      "DreamLand",
                              "Dragon",     "Cornucopia",   "Baby",      "Sacraments", "FengYun",
                              "HolyAttire", "FireInfinite", "GiveMagic", "PVP",        "Hof",
                              "Artifact",   "Boss",         "DeifyRank", "Degenerate", "Nobility",
                              "Disordered", "SzZhuling"};

// The dream realm's card buttons and the realms they show.
const char* const kDreamDoors[][2] = {{"Exp", "DreamExp"},
                                      {"Gold", "DreamGold"},
                                      {"Equipment", "DreamEquip"},
                                      {"VIP", "DreamVip"},
                                      {"Magic", "DreamYB"}};

// The return buttons under "Fight": each hides its own parent.
const char* const kReturns[] = {"CityPanel/Return",
                                "CityPanel/DuanZao/GemPanel/Return",
                                "CityPanel/DuanZao/EquipmentPanel/Return",
                                "CityPanel/DreamLand/DreamEquip/Return",
                                "CityPanel/DreamLand/DreamExp/Return",
                                "CityPanel/DreamLand/DreamGold/Return",
                                "CityPanel/DreamLand/DreamYB/Return",
                                "CityPanel/DreamLand/DreamVip/Return",
                                "CityPanel/Dragon/Return",
                                "CityPanel/Cornucopia/Return",
                                "CityPanel/Baby/Return",
                                "CityPanel/PVP/Return",
                                "CityPanel/Hof/Return",
                                "CityPanel/GiveMagic/Return",
                                "CityPanel/Degenerate/Return"};

engine::Button* ButtonOf(engine::Node* n) {
    return n ? n->GetComponent<engine::Button>() : nullptr;
}

void SetInteractable(engine::Node* n, bool on) {
    if (engine::Button* b = ButtonOf(n)) b->interactable = on;
}

// Replaces the button's handlers by `fn`; the hub's wiring runs once per screen, and a
// page's own component may have bound the same button before.
void Rebind(engine::Node* n, std::function<void()> fn) {
    // A missing node, or one without a button, is skipped silently, so a screen that lacks one of
    // the listed doors does not stop the rest of the wiring.
    if (engine::Button* b = ButtonOf(n)) {
        b->onClick.RemoveAllListeners();
        b->onClick.AddListener(std::move(fn));
    }
}

// Runs `action` on the hub of `self` while it is alive.
template <class Fn>
std::function<void()> OnHub(engine::Node* self, Fn action) {
    // The closure holds a handle and its own copy of the action, and looks the hub component up at
    // press time, so it never keeps a raw pointer to the hub.
    return [h = engine::NodeHandle(self), action] {
        engine::Node* n = h.get();
        if (OutCity* hub = n ? n->GetComponent<OutCity>() : nullptr) action(*hub);
    };
}

// A name the catalogue does not know comes back uncoloured, so the message can still be built.
std::string ColouredName(std::string_view name) {
    std::optional<core::Item> item = S().catalogue().GetItem(name, 0);
    return item ? S().hub().GetQualityColor(*item) : std::string(name);
}

void Redraw() { ui::kit::Changed(); }

}  // namespace

void RegisterOutCity() {
    engine::ComponentRegistry& registry = engine::ComponentRegistry::Instance();
    // The check makes repeated calls harmless: the type is registered once.
    if (!registry.Has(OutCity::kTypeName)) registry.Register<OutCity>();
}

engine::Node* OutCity::Fight() { return S().screen().FindNode("Fight"); }

void OutCity::Enter() {
    core::Player* p = core::LiveRole::Find();
    if (!p) return;
    const bool member = IsGuildMember(S().guild().joinedGang(), p->id);
    engine::Runtime* rt = engine::Runtime::Current();
    const engine::Resources* res = rt ? rt->services().resources : nullptr;
    // The text is fetched before the rule is tested, so its absence is logged even when the role
    // gets in. With no current runtime or resources it counts as missing too.
    std::optional<std::string> rules = res ? res->LoadText(kRulesText) : std::nullopt;
    if (!rules) engine::Log::Error(std::string("text \"") + kRulesText + "\" is missing");
    if (ApplyEntryRule(*p, member)) {
        EnterOutCity();
        return;
    }
    // Without the rules text the refused role still gets an answer, the short "not open" line.
    S().hub().ShowTip(rules ? *rules : std::string(kNotOpen));
}

void OutCity::EnterOutCity() {
    Wire();
    node()->SetActive(true);
    Redraw();
}

void OutCity::Wire() {
    // The guard matters because Rebind clears a button's listeners: a second run would also drop
    // handlers that were bound to these buttons after the first.
    if (wired_) return;
    wired_ = true;
    engine::Node* self = node();
    for (const char* door : kDoors) {
        // The handler owns a copy of the name, which PressDoor receives as both gate key and page
        // name.
        const std::string name = door;
        Rebind(self->Find(name), OnHub(self, [name](OutCity& hub) { hub.PressDoor(name); }));
    }
    Rebind(self->Find("Exit"), [h = engine::NodeHandle(self)] {
        if (engine::Node* n = h.get()) n->SetActive(false);
        Redraw();
    });
    // The doors and "Exit" sit under the hub's own node, while the dream cards and return buttons
    // sit under "Fight", so they need this separate lookup.
    engine::Node* fight = Fight();
    if (!fight) return;
    for (const auto& [button, realm] : kDreamDoors) {
        const std::string state = realm;
        Rebind(fight->Find(std::string("CityPanel/DreamLand/") + button),
               OnHub(self, [state](OutCity& hub) { hub.EnterDream(state); }));
    }
    Rebind(fight->Find("CityPanel/PVP/ExChange"), OnHub(self, [](OutCity& hub) { hub.PVPLand(); }));
    for (const char* path : kReturns) ReturnLast(path, fight);
    // The help window is looked up on its own, outside "Fight"; FillBaby binds the button that
    // shows it, and this one hides it.
    ReturnLast("Return", S().screen().FindNode("QiLinHelp"));
}

// The path decides how much is closed: "CityPanel/Dragon/Return" hides the Dragon page alone,
// while "CityPanel/Return" hides the whole city panel.
void OutCity::ReturnLast(const std::string& path, engine::Node* parent) {
    engine::Node* button = parent ? parent->Find(path) : nullptr;
    if (!button) return;
    Rebind(button, [h = engine::NodeHandle(button)] {
        engine::Node* b = h.get();
        if (engine::Node* up = b ? b->parent() : nullptr) up->SetActive(false);
        Redraw();
    });
}

void OutCity::PressDoor(const std::string& door) {
    core::Player* p = core::LiveRole::Find();
    if (!p) return;
    // A role exactly at the gate's level passes, and a door without a gate goes straight on.
    if (std::optional<DoorGate> gate = GateOf(door); gate && p->level < gate->level) {
        if (gate->all)
            S().hub().ShowTipALL(gate->text);
        else
            S().hub().ShowTip(gate->text);
        return;
    }
    // This door answers with a tip and never reaches OpenCity, so the screen keeps its current
    // page.
    if (door == "FengYun") {
        FengYunPanel();
        return;
    }
    if (door == "Icon" || door == "Title") {
        // Both doors lead to the "Icon" page, and the state tells them apart: "Title" sets 2. It
        // must be set before OpenCity, which hands it to the panel, and the live screen manager
        // gets the same value.
        iconstate_ = door == "Icon" ? 1 : 2;
        if (ui::UIManager* screen = S().Live<ui::UIManager>()) screen->iconstate = iconstate_;
        OpenCity("Icon");
        return;
    }
    OpenCity(door);
}

void OutCity::OpenCity(const std::string& page) {
    services::Panel* panel = S().panels().Find(page);
    // A page with no panel at all is not refused here: it is still switched on below, and only the
    // panel's Open is skipped.
    if (panel && panel->NotBuilt()) {
        S().hub().ShowTip(kNotOpen);
        return;
    }
    engine::Node* fight = Fight();
    if (!fight) return;
    std::string hof;
    // Both pages require the hall-of-fame text, though only "Hof" is filled from it. The test
    // stands before any node is switched, so a failure leaves the current page showing.
    if (page == "Hof" || page == "Artifact") {
        hof = S().hub().hof();
        if (hof.empty()) {
            S().hub().ShowTip(kNoFame);
            return;
        }
    }
    // Covers a page opened without EnterOutCity having run; otherwise its return button could be
    // unbound.
    Wire();
    if (engine::Node* city = fight->Find("CityPanel")) city->SetActive(true);
    if (page == "Baby") FillBaby();
    if (page == "Hof") FillHof(hof);
    // Each listed page is set on or off by comparing names, which also hides the page that was
    // open before.
    for (const std::string& name : CityPages())
        if (engine::Node* n = fight->Find("CityPanel/" + name)) n->SetActive(name == page);
    // Opened after its node has been switched on, so the panel's own drawing comes last. Only
    // "Icon" passes a number, the state PressDoor chose.
    if (panel) {
        services::PanelArgs args;
        if (page == "Icon") args.numbers.push_back(iconstate_);
        panel->Open(args);
    }
    if (page == "Boss") S().hub().ShowTip(kClosed);
    if (page == "DreamLand") {
        core::Player* p = core::LiveRole::Find();
        // The flag falls only when the warning is really shown: a role at exactly 500000 gets
        // nothing now and can still be warned on a later opening.
        if (tipd && p && p->log.maxvipHJ > 500000) {
            tipd = false;
            S().hub().ShowTip(kDreamWarning);
        }
    }
    Redraw();
}

// The five dream cards share one panel, and the realm's name in the arguments selects which one it
// is asked to show.
void OutCity::EnterDream(const std::string& state) {
    services::PanelArgs args;
    args.text = state;
    S().panels().Open("DreamLand", args);
    Redraw();
}

void OutCity::FengYunPanel() { S().hub().ShowTip(kClosed); }

void OutCity::FillHof(const std::string& hof) {
    // Cleared before the content lookup, so if the page cannot be found, Worship has no stale row
    // to accept.
    fame_.clear();
    engine::Node* fight = Fight();
    engine::Node* content = fight ? fight->Find("CityPanel/Hof/Viewport/Content") : nullptr;
    if (!content) return;
    core::Player* p = core::LiveRole::Find();
    const bool open = p && p->log.canClick;
    const std::vector<std::optional<FameFields>> rows = ParseHallOfFame(hof);
    // Indexing rows[i] relies on ParseHallOfFame returning a slot for each of the kFameEntries
    // entries, with empty slots for bad rows.
    for (int i = 0; i < kFameEntries; ++i) {
        engine::Node* entry = content->Find("GemItem0 (" + std::to_string(i) + ")");
        if (!entry) continue;
        // A missing row, or one short of its three fields, leaves its entry out.
        entry->SetActive(rows[i].has_value());
        if (!rows[i]) continue;
        const FameFields& f = *rows[i];
        // The entry number is stored because skipped rows shift positions: if rows 0 and 2 are
        // valid and row 1 is not, entry 2 sits at position 1.
        fame_.push_back({i, f.title, f.description, f.name});
        ui::kit::SetText(entry->Find("Text (1)"), FameTitle(i, f.title));
        ui::kit::SetText(entry->Find("Text"), f.name);
        engine::Node* button = entry->Find("Button");
        SetInteractable(button, open);
        Rebind(button, OnHub(node(), [i](OutCity& hub) { hub.Worship(i); }));
    }
}

void OutCity::Worship(int i) {
    core::Player* p = core::LiveRole::Find();
    // The permission is read again from the role, since the buttons were enabled according to its
    // value when the page was filled.
    if (!p || !p->log.canClick) return;
    // Searches by the stored entry number, not by position, because fame_ leaves out skipped rows.
    const auto it = std::find_if(fame_.begin(), fame_.end(),
                                 [i](const FameRow& row) { return row.entry == i; });
    if (it == fame_.end()) return;
    std::optional<core::Item> item = S().catalogue().GetItem(kWorshipItem, 0);
    // Nothing is closed for the day when the reward could not be given.
    if (!item || !S().bag().AddItem(&*item, true, 1, 1)) return;
    // Cleared and saved after the item is in the bag and before the message, so the save holds
    // both the reward and the used-up worship.
    p->log.canClick = false;
    S().saves().SaveGame(true);
    S().hub().ShowTipALL("膜拜<<color=red>" + it->name + "</color>>成功\n获得" +
                         ColouredName(kWorshipItem) + "1个\n" + it->description);
    engine::Node* fight = Fight();
    engine::Node* content = fight ? fight->Find("CityPanel/Hof/Viewport/Content") : nullptr;
    // One flag covers the whole hall, so all entries' buttons go dead, not just the pressed one.
    // The loop does nothing if the page is gone.
    for (int k = 0; content && k < kFameEntries; ++k)
        SetInteractable(content->Find("GemItem0 (" + std::to_string(k) + ")/Button"), false);
    Redraw();
}

void OutCity::FillBaby() {
    engine::Node* fight = Fight();
    if (!fight) return;
    // Bound again on every fill; Rebind replaces the old handler, so one press does not run it
    // several times.
    Rebind(fight->Find("CityPanel/Baby/tip"), [] {
        if (engine::Node* help = S().screen().FindNode("QiLinHelp")) help->SetActive(true);
        Redraw();
    });
    core::Player* p = core::LiveRole::Find();
    if (!p) return;
    const core::Item* essence = S().bag().GetBagItem(kBeastItem);
    const double n = essence ? essence->count : 0;
    // Each essence adds a thousandth: 500 of them give 1.5, and none gives 1. The level factors
    // are multiplied by this, so a factor of 2 with 500 essences shows 3.
    const double u = 1 + 0.001 * n;
    const BeastFactors f = BeastFactorsOf(p->level);
    auto myriad = [](double v) { return S().screen().ConvertNum2(v); };
    // Streamed because std::to_string would write a floating-point value with six decimals.
    std::ostringstream percent;
    percent << p->GetP();
    ui::kit::SetText(fight->Find("CityPanel/Baby/Text"),
                     "当前有vip积分为：" + myriad(p->Vipscore2()) + "\n全属性+" +
                         myriad(p->CalALLpoint()) + "\n攻击+" + myriad(u * f.s) + "\n攻击+" +
                         percent.str() + "%\n防御 + " + myriad(u * f.s) + "\n血量+" +
                         myriad(u * f.r));
}

}  // namespace domain
