/*
 * Small helpers shared by the city-panel pages: role lookup, messages, confirmation dialogs, bag
 * access and page switching. A page usually passes the node returned by Say to Confirm, which
 * wires the dialog's "Return" button to the page's action. Take and Grant report failure through
 * their result, so callers can stop before changing the role.
 */
#include "domain/page_kit.hpp"

#include <array>

#include "core/records/item.hpp"
#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "data/services/game_services.hpp"
#include "engine/component.hpp"
#include "engine/node.hpp"
#include "engine/runtime.hpp"
#include "engine/widgets.hpp"
#include "ui/panel_kit.hpp"

namespace domain::kit {

namespace {

services::GameServices& S() { return services::Services(); }

// The pages of the city panel, in the order the hub switches them.
constexpr std::array<const char*, 20> kCityPages = {
    "DuanZao",   "WorldBoss",  "Artifact",   "Icon",     "DreamLand",  "Hof",        "Dragon",
    "Boss",      "Cornucopia", "PVP",        "Baby",     "HolyAttire", "Sacraments", "FireInfinite",
    "GiveMagic", "DeifyRank",  "Degenerate", "Nobility", "Disordered", "FengYun"};

}  // namespace

// Null when there is no live role, so callers test the result before use.
core::Player* Role() { return core::LiveRole::Find(); }

engine::Node* Say(const std::string& text, bool toast) {
    return toast ? S().hub().ShowTipALL(text) : S().hub().ShowTip(text);
}

void Confirm(engine::Node* dialog, engine::Component& owner, std::function<void()> action) {
    engine::Node* ret = dialog ? dialog->Find("Return") : nullptr;
    engine::Button* button = ret ? ret->GetComponent<engine::Button>() : nullptr;
    // Without a dialog or its button the action is dropped, never run unconfirmed.
    if (!button) return;
    button->onClick.RemoveAllListeners();
    engine::NodeHandle own(dialog), panel(owner.node());
    button->onClick.AddListener([own, panel, action] {
        // The dialog goes first because the action may open a new one. If the owner's node is
        // gone, the dialog still closes but the action does not run.
        if (engine::Node* d = own.get()) d->runtime()->Destroy(d);
        if (panel.get()) action();
    });
}

float Held(std::string_view name) {
    const core::Item* stack = S().bag().GetBagItem(name);
    return stack ? stack->count : 0.0f;
}

std::string Colored(std::string_view name) {
    std::optional<core::Item> item = S().catalogue().GetItem(name, 0);
    return item ? S().hub().GetQualityColor(*item) : std::string(name);
}

bool Take(std::string_view name, int32_t count, int32_t source) {
    core::Item* stack = S().bag().GetBagItem(name);
    // All or nothing: asking for 5 from a stack of 3 takes none.
    if (!stack || count < 1 || stack->count < static_cast<float>(count)) return false;
    // The bag gets a copy, so the argument does not point into the stack being reduced.
    const core::Item copy = *stack;
    return S().bag().AddItem(&copy, false, count, source);
}

bool Grant(std::string_view name, int32_t count, int32_t source) {
    std::optional<core::Item> item = S().catalogue().GetItem(name, 0);
    if (!item || count < 1) return false;
    return S().bag().AddItem(&*item, true, count, source);
}

// A name outside the list hides all the listed pages while the city panel itself stays on.
void ShowCityPage(std::string_view page) {
    ui::kit::Show("Fight/CityPanel", true);
    for (const char* p : kCityPages) {
        if (engine::Node* n = ui::kit::At(std::string("Fight/CityPanel/") + p))
            n->SetActive(page == p);
    }
    ui::kit::Changed();
}

}  // namespace domain::kit
