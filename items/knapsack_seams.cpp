/*
 * Fills a table of replaceable function hooks with defaults that forward to the hub, the interface
 * manager, the role and the quit request. ResetKnapsackSeams assigns every hook, and a constant at
 * the end of the file calls it once during static initialisation. Replacing a hook changes what
 * its callers reach until the next reset.
 */
#include "items/knapsack_seams.hpp"

#include "data/records/live_role.hpp"
#include "data/records/player.hpp"
#include "ui/hello_bmob.hpp"
#include "ui/seams.hpp"
#include "ui/ui_manager.hpp"

// These definitions must stay above kSeamsReady: objects of one file are initialised from top to
// bottom, and a hook defined below it would be constructed after its default was assigned.
std::function<void(int32_t, const std::string&)> KnapsackSeams::QuestionLog;
std::function<void(const std::string&)> KnapsackSeams::ShowTip;
std::function<void(const std::string&)> KnapsackSeams::ShowRollTip;
std::function<void(const std::string&)> KnapsackSeams::ShowTipALL;
std::function<bool()> KnapsackSeams::selllog;
std::function<std::optional<Item>(const std::string&, int32_t)> KnapsackSeams::GetItem;
std::function<std::string()> KnapsackSeams::GetID;
std::function<int32_t(const Item&)> KnapsackSeams::LimitCount;
std::function<void(bool)> KnapsackSeams::SaveGame;
std::function<void(Player&)> KnapsackSeams::CalculateBaseAttribute;
std::function<void()> KnapsackSeams::ClearGemsAuto;
std::function<void()> KnapsackSeams::ClearEquipmentAuto;
std::function<void(const Equipment*)> KnapsackSeams::CloseDetailView;
std::function<void(bool, int32_t, int32_t)> KnapsackSeams::OpenKnapsack;
std::function<void()> KnapsackSeams::QuitGame;

void ResetKnapsackSeams() {
    // The hub of the current screen, when there is one.
    KnapsackSeams::QuestionLog = [](int32_t index, const std::string& content) {
        // The hub is looked up on each call, not captured, so the default follows a change of hub;
        // with none, the message is dropped.
        if (HelloBmob::instance) HelloBmob::instance->QuestionLog(index, content);
    };
    KnapsackSeams::ShowTip = [](const std::string& content) {
        if (HelloBmob::instance) HelloBmob::instance->ShowTip(content);
    };
    KnapsackSeams::ShowRollTip = [](const std::string& content) {
        if (HelloBmob::instance) HelloBmob::instance->ShowRollTip(content);
    };
    KnapsackSeams::ShowTipALL = [](const std::string& content) {
        // Both calls go through the hooks, so a replacement of ShowTip or ShowRollTip also
        // receives these texts.
        KnapsackSeams::ShowTip(content);
        KnapsackSeams::ShowRollTip(content);
    };
    KnapsackSeams::selllog = [] {
        return HelloBmob::instance ? HelloBmob::instance->selllog : true;
    };

    // The interface manager's services.
    KnapsackSeams::GetItem = [](const std::string& key, int32_t type) {
        return UIManager::GetItem(key, type);
    };
    KnapsackSeams::GetID = [] { return UIManager::GetID(); };
    KnapsackSeams::LimitCount = [](const Item& item) {
        return static_cast<int32_t>(UIManager::LimitCount(item));
    };
    KnapsackSeams::SaveGame = [](bool cloud) {
        // Without a manager nothing is saved and the caller gets no sign of it.
        if (UIManager::instance) UIManager::instance->SaveGame(cloud);
    };
    KnapsackSeams::CalculateBaseAttribute = [](Player& player) { player.CalculateBaseAttribute(); };

    // Not there yet: the workshop's recycling (a full bag simply refuses), the detail
    // view and the bag panel.
    KnapsackSeams::ClearGemsAuto = [] {};
    // An empty lambda, not an empty std::function, because calling the latter throws
    // std::bad_function_call.
    KnapsackSeams::ClearEquipmentAuto = [] {};
    KnapsackSeams::CloseDetailView = [](const Equipment*) {};
    KnapsackSeams::OpenKnapsack = [](bool, int32_t, int32_t) {};
    // The main interface closes with the app.
    KnapsackSeams::QuitGame = [] { StartUpSeams::ReqQuitGame(); };
}

namespace {
// The defaults are in place before any code of the game runs.
const bool kSeamsReady = (ResetKnapsackSeams(), true);
}  // namespace
