#include "items/bag_seams.hpp"

#include <cmath>
#include <limits>

#include "data/records/live_role.hpp"
#include "data/records/player.hpp"
#include "engine/runtime.hpp"
#include "engine/services/clock.hpp"
#include "engine/services/platform.hpp"

namespace {

std::string DefaultGetID() {
    std::string device;
    std::string when;
    if (engine::Runtime* rt = engine::Runtime::Current()) {
        device = rt->services().deviceId.substr(0, 6);
        if (engine::Clock* clock = rt->services().clock) {
            when = engine::FormatLocalDateTime(clock->NowUnixMillis(), clock->UtcOffsetSeconds());
        }
    }
    int32_t counter = 0;
    if (Player* player = LiveRole::Find()) {
        int32_t& c = player->log.makeitemcount;
        if (c < std::numeric_limits<int32_t>::max()) ++c;
        counter = c;
    }
    std::string digits = std::to_string(counter);
    if (digits.size() < 5) digits.insert(0, 5 - digits.size(), '0');
    return device + digits + when;
}

int32_t DefaultLimitCount(const Item& item) {
    float amount = item.count;
    if (std::isnan(amount)) return 0;
    if (amount > 2000000000.0f) return 1000000000;
    if (amount > 9000000.0f) return static_cast<int32_t>(amount * 0.8f);
    if (amount < static_cast<float>(std::numeric_limits<int32_t>::min())) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(amount);
}

void DefaultQuit() {
    if (engine::Runtime* rt = engine::Runtime::Current()) {
        if (engine::QuitRequest* quit = rt->services().quit) quit->Request();
    }
}

}  // namespace

std::function<void(int32_t, const std::string&)> BagSeams::QuestionLog;
std::function<void(const std::string&)> BagSeams::ShowTip;
std::function<void(const std::string&)> BagSeams::ShowRollTip;
std::function<void(const std::string&)> BagSeams::ShowTipALL;
std::function<bool()> BagSeams::selllog;
std::function<std::optional<Item>(const std::string&, int32_t)> BagSeams::GetItem;
std::function<std::string()> BagSeams::GetID;
std::function<int32_t(const Item&)> BagSeams::LimitCount;
std::function<void(bool)> BagSeams::SaveGame;
std::function<void(Player&)> BagSeams::CalculateBaseAttribute;
std::function<void()> BagSeams::ClearGemsAuto;
std::function<void()> BagSeams::ClearEquipmentAuto;
std::function<void(const Equipment*)> BagSeams::CloseDetailView;
std::function<void(bool, int32_t, int32_t)> BagSeams::OpenKnapsack;
std::function<void()> BagSeams::QuitGame;

void ResetBagSeams() {
    BagSeams::QuestionLog = [](int32_t, const std::string&) {};
    BagSeams::ShowTip = [](const std::string&) {};
    BagSeams::ShowRollTip = [](const std::string&) {};
    BagSeams::ShowTipALL = [](const std::string& content) {
        BagSeams::ShowTip(content);
        BagSeams::ShowRollTip(content);
    };
    BagSeams::selllog = [] { return true; };
    BagSeams::GetItem = [](const std::string&, int32_t) { return std::optional<Item>(); };
    BagSeams::GetID = DefaultGetID;
    BagSeams::LimitCount = DefaultLimitCount;
    BagSeams::SaveGame = [](bool) {};
    BagSeams::CalculateBaseAttribute = [](Player&) {};
    BagSeams::ClearGemsAuto = [] {};
    BagSeams::ClearEquipmentAuto = [] {};
    BagSeams::CloseDetailView = [](const Equipment*) {};
    BagSeams::OpenKnapsack = [](bool, int32_t, int32_t) {};
    BagSeams::QuitGame = DefaultQuit;
}

namespace {
// The defaults are in place before any code of the game runs.
const bool kSeamsReady = (ResetBagSeams(), true);
}  // namespace
