// The VIP view (`Player.ShowVIP`, `CalculationVIP`, `GetGift`, `ClearVIP`, `MV`): the
// pages of the VIP gifts and the two card pages, the gift claims controlled by the score
// bands of "A_New_Config/VIPlist", and the god rewards of every five million of score.
// The page contents come from "Config/Card".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "activities/benefit_rules.hpp"

namespace core {
struct Player;
}  // namespace core

namespace activities {

// "Config/Card": row 1 the item ids, row p + 2 the counts of page p from column 2 on and
// the page's daily text in its last column.
struct CardTable {
    std::vector<std::string> ids;                // header row, by column
    std::vector<std::vector<std::string>> rows;  // every row, by column
    // The count of column `k` on page `page`; 0 for a missing or non-numeric cell.
    int64_t Count(int32_t page, std::size_t k) const;
    std::string DailyText(int32_t page) const;
};
// Reads the tables; an error names the table, the row and the column.
std::optional<CardTable> ReadCardTable(const std::string& text, std::string* error);
std::optional<std::vector<VipBand>> ReadVipList(const std::string& text, std::string* error);

// The packaged tables of the running game's resources, read at each call (an unreadable
// table is logged and empty).
CardTable Cards();
std::vector<VipBand> VipBands();

// The page text of `ShowVIP` (heading, gift list, page lines, sign-in factor).
std::string PageText(int32_t page);
// The down and up labels of a page.
std::pair<std::string, std::string> PageLabels(int32_t page);

void ShowVIP(core::Player& role, int32_t page);
// The claim test; with `get` the claim itself. True when a key was claimable.
bool CalculationVIP(core::Player& role, bool get, bool add);
void GetGift(core::Player& role, bool add);
void ClearVIP(core::Player& role);
void MV(core::Player& role, int32_t start);

}  // namespace activities
