/*
 * Connects the cultivation rules to the hub, the interface manager, the bag and the fight
 * controller through replaceable hooks. The default hooks look up the running instance at each
 * call, so they can be set before any of these exists and follow one that starts later. Batches
 * use the switch references to turn saving and messages off, and share one set of counters for the
 * whole program. The hooks are filled during start-up, after their definitions above.
 */
#include "combat/cultivation_seams.hpp"

#include "combat/start_battle.hpp"
#include "data/records/live_role.hpp"
#include "data/records/player.hpp"
#include "engine/node.hpp"
#include "items/knapsack.hpp"
#include "ui/game_screen_seams.hpp"
#include "ui/hello_bmob.hpp"
#include "ui/ui_manager.hpp"

std::function<engine::Node*(const std::string&, int)> CultivationSeams::ShowTip;
std::function<void(const std::string&)> CultivationSeams::ShowRollTip;
std::function<void(int, const std::string&)> CultivationSeams::QuestionLog;
std::function<void(bool)> CultivationSeams::SaveGame;
std::function<void(bool, bool)> CultivationSeams::UpdateTopUI;
std::function<engine::Node*(std::string_view)> CultivationSeams::FindNode;
std::function<Item*(std::string_view)> CultivationSeams::GetBagItem;
std::function<std::optional<Item>(std::string_view, int)> CultivationSeams::GetItem;
std::function<bool(const Item&, bool, int32_t, int32_t)> CultivationSeams::AddItem;
std::function<void(const std::string&)> CultivationSeams::SelectRoleNode;
std::function<void()> CultivationSeams::SetEquipmentLV;
std::function<void()> CultivationSeams::QuickEat;
std::function<void(Player&)> CultivationSeams::ResetSkill;

namespace {

// The switches while no hub or manager is running.
bool gNoShowTip = false;
bool gSave = true;
int32_t gLimitLvSkill = 10;

}  // namespace

// The choice between the hub's field and the fallback is made at each call. Ask again instead of
// keeping the reference, since a hub may come or go in between.
bool& CultivationSeams::noshowtip() {
    return HelloBmob::instance ? HelloBmob::instance->noshowtip : gNoShowTip;
}

bool& CultivationSeams::save() { return UIManager::instance ? UIManager::instance->save : gSave; }

int32_t& CultivationSeams::limitlvskill() {
    return UIManager::instance ? UIManager::instance->limitlvskill : gLimitLvSkill;
}

void ResetCultivationSeams() {
    // Only the fallback switches go back to their starting values; the fields of a running hub or
    // manager stay as they are.
    gNoShowTip = false;
    gSave = true;
    gLimitLvSkill = 10;
    CultivationSeams::ShowTip = [](const std::string& content, int color) -> engine::Node* {
        return HelloBmob::instance ? HelloBmob::instance->ShowTip(content, false, color) : nullptr;
    };
    CultivationSeams::ShowRollTip = [](const std::string& content) {
        if (HelloBmob::instance) HelloBmob::instance->ShowRollTip(content);
    };
    CultivationSeams::QuestionLog = [](int code, const std::string& content) {
        if (HelloBmob::instance) HelloBmob::instance->QuestionLog(code, content);
    };
    CultivationSeams::SaveGame = [](bool cloud) {
        if (UIManager::instance) UIManager::instance->SaveGame(cloud);
    };
    CultivationSeams::UpdateTopUI = [](bool down, bool calculation) {
        if (UIManager::instance) {
            UIManager::instance->UpdateTopUI(down, calculation);
        } else if (calculation) {
            if (Player* role = LiveRole::Find()) role->CalculateBaseAttribute();
        }
    };
    CultivationSeams::FindNode = [](std::string_view path) -> engine::Node* {
        return UIManager::instance ? UIManager::instance->FindNode(path) : nullptr;
    };
    CultivationSeams::GetBagItem = [](std::string_view name) {
        return UIManager::GetBagItem(name, 0);
    };
    CultivationSeams::GetItem = [](std::string_view key, int type) {
        return UIManager::GetItem(key, type);
    };
    CultivationSeams::AddItem = [](const Item& item, bool add, int32_t count, int32_t source) {
        return Knapsack::instance ? Knapsack::instance->AddItem(item, add, count, source) : false;
    };
    CultivationSeams::SelectRoleNode = [](const std::string& name) {
        // The panel's hook is tested when called, not when this default is set, so one plugged in
        // later is still used.
        if (PanelSeams::PlayerSelectNode) PanelSeams::PlayerSelectNode(name);
    };
    CultivationSeams::SetEquipmentLV = [] {
        if (StartBattle::instance) StartBattle::instance->SetEquipmentLV();
    };
    CultivationSeams::QuickEat = [] {};
    CultivationSeams::ResetSkill = [](Player& role) {
        // The skill is marked before it is copied, so all five slots carry the mark. The
        // assignment replaces the whole list, whatever its length was.
        role.heart1.skill1.use = true;
        role.skill.assign(5, role.heart1.skill1);
        if (role.level > 10) CultivationTip("技能已经重置");
    };
}

namespace {

int gSaveDepth = 0;
int gSilenceDepth = 0;
bool gSaveBefore = true;
bool gSilenceBefore = false;
bool gSaveWanted = false;

}  // namespace

BatchHold::BatchHold(bool silence, bool saveAtEnd) : silence_(silence) {
    // Only the outermost batch records the switch. An inner one would read the false set here, and
    // saving would then stay off for good.
    if (gSaveDepth++ == 0) {
        gSaveBefore = CultivationSeams::save();
        gSaveWanted = false;
        CultivationSeams::save() = false;
    }
    // A later batch can add the wish for a save but not take it back.
    gSaveWanted = gSaveWanted || saveAtEnd;
    if (silence_ && gSilenceDepth++ == 0) {
        gSilenceBefore = CultivationSeams::noshowtip();
        CultivationSeams::noshowtip() = true;
    }
}

void BatchHold::EndSilence() {
    if (!silence_) return;
    // Cleared so that the destructor, which calls this again, does not count the same batch down
    // twice. With two silent batches held, the first to end leaves 1 and messages stay off; the
    // second reaches 0 and restores the switch.
    silence_ = false;
    if (--gSilenceDepth == 0) CultivationSeams::noshowtip() = gSilenceBefore;
}

BatchHold::~BatchHold() {
    EndSilence();
    if (--gSaveDepth == 0) {
        // Restored before the save is asked for, because the manager refuses requests while the
        // switch is off. If saving was already off before the first batch, no save is made.
        CultivationSeams::save() = gSaveBefore;
        if (gSaveWanted && gSaveBefore && CultivationSeams::SaveGame)
            CultivationSeams::SaveGame(false);
    }
}

int BatchHold::Depth() { return gSaveDepth; }

namespace {
// The defaults are in place before any rule runs.
const bool kSeamsReady = (ResetCultivationSeams(), true);
}  // namespace

// A test may leave the hook empty, and the result is then null, as it is without a hub.
engine::Node* CultivationTip(const std::string& content, int color) {
    return CultivationSeams::ShowTip ? CultivationSeams::ShowTip(content, color) : nullptr;
}

void CultivationRollTip(const std::string& content) {
    if (CultivationSeams::ShowRollTip) CultivationSeams::ShowRollTip(content);
}

engine::Node* CultivationTipAll(const std::string& content) {
    engine::Node* dialog = CultivationTip(content);
    CultivationRollTip(content);
    return dialog;
}

int64_t BagCount(const Item* stack) {
    if (!stack) return 0;
    const int64_t whole = WholeAmount(stack->count);
    // A negative amount counts as nothing, so callers can compare the result with a cost without a
    // test of their own.
    return whole < 0 ? 0 : whole;
}
