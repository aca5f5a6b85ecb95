// The two stake games of the activity hall: the player offers a stake to the god of
// wealth and gets back a random multiple of it, between 1.05 and a limit that falls as
// the stakes grow. `IngotStakeGame` takes ingots and reveals its payout digit by digit;
// `GoldStakeGame` takes gold and rolls its number for 1.21 s. Each is a ladder of nine
// stakes climbed once in a role's life.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/component.hpp"
#include "engine/task.hpp"

namespace engine {
class Text;
}

namespace activities {

// The ingot stake of a rung (2100000000 outside 1 to 9), the gold stake (2.1e18
// outside) and the factor limit (beyond rung 9: 1.11 for ingots, 1 for gold).
int32_t IngotStake(int32_t rung);
float GoldStake(int32_t rung);
float FactorLimit(int32_t rung, bool gold);
// The payout's digits, left-padded with "0" to nine characters.
std::string PayoutText(int64_t payout);

class IngotStakeGame : public engine::Component {
public:
    // Registered under the type name its screens write.
    static constexpr const char* kTypeName = "GodReach";
    std::string_view TypeName() const override { return kTypeName; }

    void Init();
    engine::Task StartGame();
    void Update() override;
    float GetShift() const;

    bool open = false;
    std::array<char, 9> numarray{};
    std::array<bool, 9> finish{};

private:
    void SetLuck(bool pressable);
    std::vector<engine::Text*> numlist_;
};

class GoldStakeGame : public engine::Component {
public:
    // Registered under the type name its screens write.
    static constexpr const char* kTypeName = "GoldLucky";
    std::string_view TypeName() const override { return kTypeName; }

    void Init();
    engine::Task Luck();
    void Update() override;
    void UPdateUI(float stake, float best);

    bool rush = false;

private:
    void SetLuck(bool pressable);
};

}  // namespace activities
