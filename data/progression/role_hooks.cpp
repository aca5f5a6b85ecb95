/*
 * Binds the hooks that game rules call to the running hub, interface manager, bag, table loader
 * and login. ResetRoleHooks() assigns a small captureless lambda to each static std::function, and
 * the g_defaults object at the bottom runs it once while the program's statics are being set up.
 * The lambdas look up the service's `instance` pointer at the moment of the call, so a default
 * installed before the service exists starts working as soon as it appears. Where a service is
 * absent they return null, zero, false or nothing, so callers must be ready for those answers.
 */
#include "data/progression/role_hooks.hpp"

#include "cloud/login/login_role.hpp"
#include "data/config/load_config.hpp"
#include "data/progression/attribute_tables.hpp"
#include "data/records/live_role.hpp"
#include "data/records/player.hpp"
#include "data/records/player_copy.hpp"
#include "engine/node.hpp"
#include "items/equipment_make.hpp"
#include "items/knapsack.hpp"
#include "items/unique_gear.hpp"
#include "ui/build_settings.hpp"
#include "ui/hello_bmob.hpp"
#include "ui/seams.hpp"
#include "ui/ui_manager.hpp"

// These definitions have to stay above g_defaults: objects in one source file are initialised from
// top to bottom, and its constructor assigns to all of them.
std::function<engine::Node*(const std::string&)> RoleHooks::ShowTip;
std::function<void(const std::string&)> RoleHooks::ShowRollTip;
std::function<engine::Node*(const std::string&, int)> RoleHooks::ShowTipALL;
std::function<std::string(const Item&)> RoleHooks::GetQualityColor;
std::function<std::string()> RoleHooks::hof;
std::function<bool()> RoleHooks::productIsTest;

std::function<void(bool, bool)> RoleHooks::UpdateTopUI;
std::function<void(bool)> RoleHooks::UpdatePlayerInformation;
std::function<void(bool)> RoleHooks::SaveGame;
std::function<std::string(double)> RoleHooks::ConvertNum2;
std::function<std::optional<Item>(std::string_view, int)> RoleHooks::GetItem;
std::function<const Item*(std::string_view)> RoleHooks::GetBagItem;
std::function<float()> RoleHooks::GetSacraments;
std::function<float()> RoleHooks::GetHolyAtt;
std::function<float()> RoleHooks::GetFireInfinite;
std::function<float()> RoleHooks::GetSzZhuling;
std::function<engine::Node*(std::string_view)> RoleHooks::FindMainNode;

std::function<bool(const Item*, bool, int32_t, int32_t)> RoleHooks::AddItem;
std::function<float(std::string_view)> RoleHooks::BagCountById;
std::function<std::vector<Equipment>*()> RoleHooks::equipmentList;
std::function<void(Equipment&, bool, bool)> RoleHooks::UseEquipment;
std::function<void(int32_t, int32_t, int32_t, int32_t)> RoleHooks::Customized;
std::function<void(Player&, bool)> RoleHooks::BaseEquipmentInit;
std::function<void(Player&, int32_t)> RoleHooks::BaseHiddenWeapon;
std::function<void(Player&, int32_t)> RoleHooks::BaseArmor;
std::function<void(Player&, int32_t)> RoleHooks::BaseMounts;

std::function<const Gang*()> RoleHooks::joinedGang;
std::function<bool()> RoleHooks::IsMaster;
std::function<void(float&)> RoleHooks::GetATT;
std::function<bool(float&)> RoleHooks::GetNobilityATT;
std::function<void(int32_t)> RoleHooks::ChangeArt;

std::function<PlayerCopy*()> RoleHooks::partnerBattle;
std::function<int32_t()> RoleHooks::roleId;
std::function<engine::Node*(const std::string&, bool)> RoleHooks::ShowTip2;
std::function<void(const std::string&, bool)> RoleHooks::AddChat;
std::function<void(const Item2&, int64_t)> RoleHooks::AddItem2;
std::function<void(bool)> RoleHooks::SaveGame2;
std::function<void()> RoleHooks::UpdateTopUI2;
std::function<void()> RoleHooks::UpdateALLUI2;
std::function<void(Equipment2&)> RoleHooks::CreatArtifact;
std::function<void(std::string_view)> RoleHooks::ShowPartnerNode;

// Each hook gets a callable target, even where there is nothing to do, because calling an empty
// std::function throws std::bad_function_call. A new hook therefore needs a line here as well as
// its definition above. The assignments take no lock, so they must not overlap with hook calls on
// another thread.
void ResetRoleHooks() {
    RoleHooks::ShowTip = [](const std::string& content) -> engine::Node* {
        return HelloBmob::instance ? HelloBmob::instance->ShowTip(content) : nullptr;
    };
    RoleHooks::ShowRollTip = [](const std::string& content) {
        if (HelloBmob::instance) HelloBmob::instance->ShowRollTip(content);
    };
    // The hub's own ShowTipALL does the same two steps; taking them one by one gives the
    // caller the dialog that was made (or none).
    RoleHooks::ShowTipALL = [](const std::string& content, int) -> engine::Node* {
        // Both steps go through the hooks rather than straight to the hub, so a replacement put
        // into ShowTip or ShowRollTip also takes effect here. The `type` argument is ignored by
        // this default.
        engine::Node* dialog = RoleHooks::ShowTip(content);
        RoleHooks::ShowRollTip(content);
        return dialog;
    };
    // A static function of the hub, so this one needs no instance check and answers even before
    // the hub exists.
    RoleHooks::GetQualityColor = [](const Item& item) { return HelloBmob::GetQualityColor(item); };
    RoleHooks::hof = []() -> std::string {
        return HelloBmob::instance ? HelloBmob::instance->hof : std::string();
    };
    RoleHooks::productIsTest = [] { return BuildSettings::testBuild; };

    // Without the interface manager the top bar is not there, but a refresh that asks
    // for the recomputation still gets it.
    RoleHooks::UpdateTopUI = [](bool down, bool calculation) {
        if (UIManager::instance) {
            UIManager::instance->UpdateTopUI(down, calculation);
        } else if (calculation) {
            // With no live role there is nothing to recompute and the call ends silently; `down`
            // matters only to the interface manager.
            if (Player* live = LiveRole::Find()) live->CalculateBaseAttribute();
        }
    };
    RoleHooks::UpdatePlayerInformation = [](bool details) {
        if (UIManager::instance) UIManager::instance->UpdatePlayerInformation(details);
    };
    RoleHooks::SaveGame = [](bool cloud) {
        if (UIManager::instance) UIManager::instance->SaveGame(cloud);
    };
    RoleHooks::ConvertNum2 = [](double number) { return UIManager::ConvertNum2(number); };
    RoleHooks::GetItem = [](std::string_view key, int type) -> std::optional<Item> {
        const LoadConfig* config = LoadConfig::instance;
        if (!config) return std::nullopt;
        // Any type other than 0 searches by id, so 2 behaves like 1. An unknown id gives nullopt
        // and does not fall back to the name search.
        if (type != 0) {
            auto it = config->library.find(key);
            if (it == config->library.end()) return std::nullopt;
            return it->second;
        }
        // Names are not the library's key, so this walks the whole catalogue until one matches. If
        // two items share a name, the first in the library's order wins.
        for (const auto& [id, item] : config->library) {
            if (item.nickName == key) return item;
        }
        return std::nullopt;
    };
    RoleHooks::GetBagItem = [](std::string_view name) -> const Item* {
        return Knapsack::instance ? Knapsack::instance->FindItem(name) : nullptr;
    };
    // The interface manager's getters read only the live role's records; without one,
    // their starting values.
    RoleHooks::GetSacraments = [] { return LiveRole::Find() ? UIManager::GetSacraments() : 1.0f; };
    RoleHooks::GetHolyAtt = [] { return LiveRole::Find() ? UIManager::GetHolyAtt() : 1.0f; };
    RoleHooks::GetFireInfinite = [] {
        return LiveRole::Find() ? UIManager::GetFireInfinite() : 1.0f;
    };
    RoleHooks::GetSzZhuling = [] { return LiveRole::Find() ? UIManager::GetSzZhuling() : 0.0f; };
    RoleHooks::FindMainNode = [](std::string_view path) -> engine::Node* {
        return UIManager::instance ? UIManager::instance->FindNode(path) : nullptr;
    };

    RoleHooks::AddItem = [](const Item* item, bool add, int32_t count, int32_t type) {
        return Knapsack::instance ? Knapsack::instance->AddItem(item, add, count, type) : false;
    };
    RoleHooks::BagCountById = [](std::string_view id) -> float {
        if (!Knapsack::instance) return 0;
        // Stops at the first stack with the id and does not add up later ones: stacks of 3 and 5
        // under one id give 3.
        for (const Item& stack : Knapsack::instance->itemList) {
            if (stack.id == id) return stack.count;
        }
        return 0;
    };
    RoleHooks::equipmentList = []() -> std::vector<Equipment>* {
        // Hands out the bag's own vector, not a copy, so changes made through it change the bag.
        // Growing or erasing can invalidate references to its pieces, including one about to be
        // passed to UseEquipment.
        return Knapsack::instance ? &Knapsack::instance->equipmentList : nullptr;
    };
    RoleHooks::UseEquipment = [](Equipment& piece, bool use, bool refresh) {
        if (Knapsack::instance) Knapsack::instance->UseEquipment(piece, use, refresh);
    };
    RoleHooks::Customized = [](int32_t madeType, int32_t lv, int32_t made, int32_t suit) {
        // This blank piece lives only until the lambda returns, so the builder must not keep a
        // pointer or reference to it.
        Equipment piece;
        ::Customized(piece, madeType, lv, made, suit);
    };
    RoleHooks::BaseEquipmentInit = [](Player& role, bool clear) {
        ::BaseEquipmentInit(role, clear);
    };
    RoleHooks::BaseHiddenWeapon = [](Player& role, int32_t lv) { ::BaseHiddenWeapon(role, lv); };
    RoleHooks::BaseArmor = [](Player& role, int32_t lv) { ::BaseArmor(role, lv); };
    RoleHooks::BaseMounts = [](Player& role, int32_t lv) { ::BaseMounts(role, lv); };

    // The one setting outside RoleHooks that a reset also touches: a sect table source installed
    // earlier is replaced by an empty one.
    progression::SetSectTableSource({});

    // No guild service, no peerage component, no identity service yet: the neutral
    // answers.
    RoleHooks::joinedGang = []() -> const Gang* { return nullptr; };
    RoleHooks::IsMaster = [] { return false; };
    // Leaves the caller's number as it was: 250 going in is still 250 afterwards. GetNobilityATT
    // does the same and also reports false.
    RoleHooks::GetATT = [](float&) {};
    RoleHooks::GetNobilityATT = [](float&) { return false; };
    RoleHooks::ChangeArt = [](int32_t) {};

    RoleHooks::partnerBattle = []() -> PlayerCopy* { return PartnerSeams::livePartner(); };
    RoleHooks::roleId = [] {
        // Before a login object exists the id is 0, so a partner created then would take 0.
        return LoginRole::instance ? LoginRole::instance->pdd.roleId : int32_t{0};
    };
    // Always null here, so a caller that wants to adjust the dialog has to check the result first.
    RoleHooks::ShowTip2 = [](const std::string&, bool) -> engine::Node* { return nullptr; };
    RoleHooks::AddChat = [](const std::string&, bool) {};
    RoleHooks::AddItem2 = [](const Item2&, int64_t) {};
    RoleHooks::SaveGame2 = [](bool cloud) { PartnerSeams::SaveGame(cloud); };
    RoleHooks::UpdateTopUI2 = [] {};
    RoleHooks::UpdateALLUI2 = [] {};
    RoleHooks::CreatArtifact = [](Equipment2&) {};
    RoleHooks::ShowPartnerNode = [](std::string_view) {};
}

namespace {
// Its constructor installs the defaults before main's body normally begins. The order relative to
// statics in other source files is not fixed: a hook called from one of their constructors may
// still be empty, and one installed there may be overwritten.
struct Defaults {
    Defaults() { ResetRoleHooks(); }
} g_defaults;
}  // namespace
