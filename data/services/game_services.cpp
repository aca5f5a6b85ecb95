#include "data/services/game_services.hpp"

#include <algorithm>
#include <tuple>
#include <type_traits>

#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "data/save/player_info.hpp"
#include "data/services/not_built.hpp"
#include "engine/node.hpp"
#include "engine/runtime.hpp"
#include "engine/services/platform.hpp"

namespace services {

namespace {

// Returns the pointer by reference so that scopes can replace it. It is one slot for the whole
// process, not one per thread.
GameServices*& CurrentSlot() {
    static GameServices* current = nullptr;
    return current;
}

}  // namespace

GameServices::GameServices() : localSave_(std::make_shared<data::PlayerInfo>()) {
    std::apply(
        [](auto&... slot) {
            ((slot = std::make_shared<typename StandIn<
                  typename std::remove_reference_t<decltype(slot)>::element_type>::type>()),
             ...);
        },
        slots_);
}

std::vector<std::string> GameServices::NotBuiltList() const {
    std::vector<std::string> list;
    std::apply(
        [&list](const auto&... slot) {
            ((slot->NotBuilt() ? list.push_back(slot->Name()) : void()), ...);
        },
        slots_);
    // The tuple is const here but the panels it points to are not, which lets this const method
    // call the non-const `Find`.
    Panels& panels = *std::get<std::shared_ptr<Panels>>(slots_);
    for (const std::string& name : panels.Names()) {
        if (Panel* panel = panels.Find(name); panel && panel->NotBuilt())
            list.push_back("panel " + name);
    }
    std::sort(list.begin(), list.end());
    return list;
}

GameServices& GameServices::Current() {
    GameServices*& current = CurrentSlot();
    if (!current) {
        // The process's own context, made on first use and kept to the end.
        static GameServices* process = new GameServices();
        // The outermost scope may put null back into the slot; the static then supplies the same
        // context again, not a second one.
        current = process;
    }
    return *current;
}

GameServices::Scope::Scope()
    : services_(std::make_unique<GameServices>()), previous_(CurrentSlot()) {
    CurrentSlot() = services_.get();
}

// Runs before `services_` is destroyed, so the slot never points at a dead context. Nested scopes
// must end in reverse order.
GameServices::Scope::~Scope() { CurrentSlot() = previous_; }

void PanelRegistry::Add(const std::string& name, std::shared_ptr<Panel> panel) {
    // Adding a known name replaces its panel but keeps its first place in the order.
    if (!panels_.count(name)) order_.push_back(name);
    panels_[name] = std::move(panel);
}

Panel* PanelRegistry::Find(std::string_view name) {
    auto it = panels_.find(name);
    return it == panels_.end() ? nullptr : it->second.get();
}

void NotBuiltGameScreen::UpdateTopUI(bool, bool calculation) {
    if (!calculation) return;
    if (core::Player* live = core::LiveRole::Find()) live->CalculateBaseAttribute();
}

int32_t NotBuiltGameScreen::LimitCount(const core::Item& item) {
    // Without the manager's rule, the whole stack as far as the range goes.
    const double whole = static_cast<double>(item.count);
    // Written as a negation so that a NaN count also gives 0.
    if (!(whole > 0)) return 0;
    // The cap comes before the cast, which is undefined for values out of range: 3000000000 gives
    // 2147483647, 2.5 gives 2.
    return whole >= 2147483647.0 ? 2147483647 : static_cast<int32_t>(whole);
}

void NotBuiltSideModes::OpenSecretRealm(engine::Node&) { Services().hub().ShowTip("尚未开放"); }

void NotBuiltDomain::Enter() { Services().hub().ShowTip("尚未开放"); }

std::string NotBuiltGameScreen::ConvertNum2(double number) {
    // Without the manager's myriad units: the whole number.
    return std::to_string(static_cast<long long>(number));
}

std::string NotBuiltCloud::getDevideId() {
    engine::Runtime* rt = engine::Runtime::Current();
    return rt ? rt->services().deviceId : std::string();
}

void NotBuiltCloud::ReqQuitGame() {
    engine::Runtime* rt = engine::Runtime::Current();
    // Without a runtime or a quit service the request is dropped.
    if (rt && rt->services().quit) rt->services().quit->Request();
}

void NotBuiltCloud::GoSeverEquipStrong(engine::Node& gt) {
    gt.SetActive(false);
    Services().hub().ShowTip("需要联网才参与活动");
}

void NotBuiltPartner::SaveGame(bool cloud) { Services().saves().SaveGame(cloud); }

// The state is ignored, so showing and hiding the blocker each ask for a local save. An override
// must make that save itself or call this version.
void GameScreen::PanelState(bool) { Services().saves().SaveGame(false); }

}  // namespace services
