// The add operations of the role that tell the player or refresh the top bar:
// experience with its one level-up per gain, ingots with the spending tally, magic
// coins, spirit stones and energy.
#include <cmath>
#include <cstdint>
#include <string>

#include "data/config/load_config.hpp"
#include "core/progression/number_text.hpp"
#include "data/services/game_services.hpp"
#include "core/records/player.hpp"
#include "engine/services/log.hpp"

namespace core {
void Player::AddExp(float count, int32_t type) {
    (void)type;
    // A loss is applied as it is; only a gain is scaled.
    if (count > 0) count *= speExp;
    Exp(Exp() + count);

    const std::string next = progression::FloatText(level + 1);
    const data::LoadConfig* config = services::Services().Live<data::LoadConfig>();
    const LevelUp* row = nullptr;
    if (config) {
        if (auto it = config->levelup.find(next); it != config->levelup.end()) row = &it->second;
    }
    if (!row) {
        // Without the row the level cannot move; the experience stays as gained.
        engine::Log::Error("AddExp: Config/LevelUp has no row \"" + next + "\" (role level " +
                           progression::FloatText(level) + ")");
        return;
    }
    maxExp = row->level;
    if (Exp() < maxExp) return;

    const float needed = maxExp;
    if (level < static_cast<float>(LevelCap(static_cast<int32_t>(rb))) &&
        level < static_cast<float>(maxLV())) {
        Exp(Exp() - needed);
        level += 1;
        lvv += level;
        Levelup();
    }
    const float cap = needed * static_cast<float>(MAXEXP);
    if (Exp() > cap) Exp(cap);
}

void Player::AddYB(float count, int32_t type) {
    yB(yB() + std::trunc(count));
    services::Services().screen().UpdateTopUI(false, false);
    switch (type) {
        case 104:
        case 120:
        case 175:
        case 176:
        case 300:
            MB += count;
            break;
        case 174:
            MB -= count;
            break;
        default:
            break;
    }
}

void Player::AddMB(float count) {
    float f = 1;
    GetVIPMB(f);
    if (count < 1) f = 1;
    kkb(kkb() + f * count);
    services::Services().screen().UpdateTopUI(false, false);
}

void Player::AddLingShi(int32_t count) {
    // The stored 32-bit count wraps as it always has.
    LingShi(static_cast<int32_t>(static_cast<uint32_t>(LingShi()) + static_cast<uint32_t>(count)));
    services::Services().screen().UpdateTopUI(false, false);
}

void Player::AddEnergy(float count, int32_t type) {
    (void)type;
    Energy(Energy() + count);
    if (Energy() > Maxenergy()) {
        Energy(Maxenergy());
        if (count > 1000 && level > 10) services::Services().hub().ShowTip("精力已经回复满");
    }
}

bool Player::FullEnergy() {
    if (Energy() >= Maxenergy()) {
        services::Services().hub().ShowTip("已经吃饱啦");
        return true;
    }
    return false;
}

std::string Player::getME() const {
    // Taken in 64 bits: a large cap times 100 does not fit the 32-bit count.
    return services::Services().screen().ConvertNum2(static_cast<double>(int64_t{MAXEXP} * 100)) +
           "%";
}
}  // namespace core
