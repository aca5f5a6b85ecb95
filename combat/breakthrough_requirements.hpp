// What a realm breakthrough needs at each rebirth count, as the table
// "Config/Breakthrough" lists it (its header describes the columns), and the checks of
// a role against it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core {
struct Player;
}  // namespace core

namespace combat {

// One condition of a check; which fields it uses depends on its kind.
struct BreakthroughNeed {
    enum class Kind {
        Always,
        Weapon,
        Manuals,
        Hearts,
        ManualsFull,
        Endless,
        Ce,
        Sky,
        Pet,
        Pieces,
        HighPieces
    };
    Kind kind = Kind::Always;
    int32_t first = 0;  // the manuals' range
    int32_t last = 0;
    int64_t count = 0;  // the manuals' total, the tower floor, the pet level, the pieces
    float level = 0;    // a piece's or manual's level, the hall floor, the combat power
};

struct BreakthroughCheck {
    enum class Shown { Roll, Dialog, List };
    int32_t rebirth = 0;
    Shown shown = Shown::Roll;
    std::vector<BreakthroughNeed> needs;  // all must hold
    std::string message;                  // with its line breaks, placeholders kept
    std::size_t line = 0;                 // in the table
};

inline constexpr std::string_view kBreakthroughTable = "Config/Breakthrough";

// Reads the table's text; none, with the file, the line and what is wrong with it in
// *error, when a line does not read.
std::optional<std::vector<BreakthroughCheck>> ReadBreakthroughTable(std::string_view text,
                                                                    std::string* error);
// The packaged table, read through the game screen's table loader at each call (only
// when a player attempts a breakthrough).
std::optional<std::vector<BreakthroughCheck>> LoadBreakthroughTable(std::string* error);

bool NeedMet(const BreakthroughNeed& need, const core::Player& role);
bool CheckMet(const BreakthroughCheck& check, const core::Player& role);
// The check's message for the role: {hearts} and {hearts!} become the manuals' total
// against the need.
std::string CheckText(const BreakthroughCheck& check, const core::Player& role);

}  // namespace combat
