// The partner's equipment pieces (`Equipment2`): rolling a piece from the partner
// equipment table, the magic treasure from the artifact table, a piece's slot number and
// combat power, and the star upgrade. The rules take the tables' rows (rows of
// "A_New_Config/Equipment" and "A_New_Config/Artifact", columns at "^") and the random
// source from their caller; the partner's services pass the game's.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/records/equipment2.hpp"
#include "core/records/player_copy.hpp"

namespace engine {
class Random;
}

namespace partner {

// The twelve slot names in slot order ("长剑" is slot 1, "法宝" slot 12).
extern const char* const kSlotNames[12];

// The slot number 1 to 12 of a slot name; -1 for any other text, "" included.
int GetEquipIndex(std::string_view area);
int GetEquipIndex(const core::Equipment2& e);

// The kind of a slot: what its base stat is.
enum class SlotKind { Attack, Defence, HitPoints };
SlotKind KindOf(std::string_view area);

// Recomputes `ce` from the base, affix and point fields.
void GetCE(core::Equipment2& e);

// The piece id: the game clock in ticks (100 ns since 0001-01-01), "-", the partner's
// piece counter; the counter then rises by one.
std::string NewPieceId(core::PlayerCopy& partner, int64_t clockSeconds);

// What a roll reads of its row, or why it could not.
struct RollResult {
    bool ok = true;
    std::string error;
};

// Rolls a new piece into `e`, whose `level` holds the drop level. `ar` 0 draws quality
// and slot; any other `ar` makes a red piece and is the slot roll. A drop level whose
// row the table lacks, or a row too short for a column the roll reads, is refused with
// the table, row and column named, and `e` is left as it was.
RollResult CreatEquipment(core::Equipment2& e, const std::string& made, int ar,
                          const std::vector<std::string>& equipRows, engine::Random& random,
                          core::PlayerCopy& partner, int64_t clockSeconds);

// The magic treasure's stats of `e.level` from its artifact row: name, icon and the
// eight stat columns. False (nothing changed) when the row is missing or short.
RollResult ApplyArtifactRow(core::Equipment2& e, const std::vector<std::string>& artifactRows);

// The level-1 magic treasure (`CreatArtifact(true)`): slot "法宝", maker "系统",
// quality 1, a new id, the row of level 1.
RollResult MakeArtifact(core::Equipment2& e, const std::vector<std::string>& artifactRows,
                        core::PlayerCopy& partner, int64_t clockSeconds);

// The material "70101" one more treasure level takes (column 10 of the current level's
// row); -1 when the row is missing, short or the last one (no level beyond it).
int64_t ArtifactLevelCost(const core::Equipment2& e, const std::vector<std::string>& artifactRows);

// One star more (`AddStar`): the report text t of the toast, or `refused` with the
// dialog "星级已经升至最高！" at six stars (nothing changed). `equipRows` give the affix
// values of the piece's own level.
struct StarResult {
    bool refused = false;
    std::string text;
};
StarResult AddStar(core::Equipment2& e, const std::vector<std::string>& equipRows);

// The partner's number formats: `ConvertNum2` (above 1,000,000 two decimals and the
// largest myriad unit "万" ... "秭", smaller values whole) and `ConvertNum0` ("万" above
// 10,000, no decimals).
std::string ConvertNum2(double num);
std::string ConvertNum0(double num);

// The description of a piece for the detail views (`ShowEquipment`): `bodyindex` -1 for a
// bag piece (compared with the worn piece of its slot while the partner's `log.contrast`
// is on), 0 to 11 for a worn piece (its gem sockets listed). `rateRows` are the rows of
// "A_New_Config/EquipmentStrengthen" (column 3: the base multiplier of the slot's
// enhancement level); `gemName` gives a socketed gem's coloured name by its item id.
// Recomputes the piece's combat power.
std::string DescriptionText(core::Equipment2& e, int bodyindex, core::PlayerCopy& partner,
                            const std::vector<std::string>& rateRows,
                            const std::function<std::string(const std::string&)>& gemName);

}  // namespace partner
