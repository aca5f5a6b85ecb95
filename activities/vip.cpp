/*
 * Reads the two packaged text tables and uses them to draw the VIP page, to test or carry out a
 * gift claim and to pay the god rewards. role.cvip is the shared page and level: ShowVIP sets it,
 * and CalculationVIP reads it, so it must be set before any test or claim. Claims run through
 * GetGift into CalculationVIP, which records the claimed key in role.vl. MV is a separate path
 * that keeps its own state in role.mo.
 */
#include "activities/vip.hpp"

#include <algorithm>
#include <cmath>

#include "activities/daily_sign_in.hpp"
#include "core/records/player.hpp"
#include "core/text/text.hpp"
#include "data/services/game_services.hpp"
#include "engine/runtime.hpp"
#include "engine/services/log.hpp"
#include "engine/services/resources.hpp"
#include "ui/panel_kit.hpp"

namespace activities {

namespace {

services::Hub& Hub() { return services::Services().hub(); }

// Blanks around a cell are trimmed first, so a padded " 12 " still reads as 12.
std::optional<int64_t> Whole(std::string_view cell) {
    return core::ParseWhole<int64_t>(core::Trim(cell));
}

// Gives empty text both without resources and for a missing table, but logs only the missing
// table.
std::string LoadTable(const char* path) {
    engine::Runtime* rt = engine::Runtime::Current();
    const engine::Resources* res = rt ? rt->services().resources : nullptr;
    if (!res) return "";
    std::optional<std::string> text = res->LoadText(path);
    if (!text) engine::Log::Error(std::string("table \"") + path + "\" is missing");
    return text.value_or("");
}

}  // namespace

// Page 0 is rows[2]. The sign test is needed because the cast wraps: page -1 would become index 1
// and read the header row of ids as counts.
int64_t CardTable::Count(int32_t page, std::size_t k) const {
    const std::size_t r = static_cast<std::size_t>(page) + 2;
    if (page < 0 || r >= rows.size() || k >= rows[r].size()) return 0;
    return Whole(rows[r][k]).value_or(0);
}

// Takes the last cell whatever the column number; ReadCardTable has checked that page rows are as
// wide as the header.
std::string CardTable::DailyText(int32_t page) const {
    const std::size_t r = static_cast<std::size_t>(page) + 2;
    if (page < 0 || r >= rows.size() || rows[r].empty()) return "";
    return std::string(core::Trim(rows[r].back()));
}

// Rows end at '#' and cells at ','. Blank rows are dropped before they are numbered, so the page
// offset and the row numbers in errors count filled rows only.
std::optional<CardTable> ReadCardTable(const std::string& text, std::string* error) {
    CardTable t;
    for (std::string_view row : core::Split(text, '#')) {
        row = core::Trim(row);
        if (row.empty()) continue;
        std::vector<std::string> cells;
        for (std::string_view c : core::Split(row, ',')) cells.emplace_back(core::Trim(c));
        t.rows.push_back(std::move(cells));
    }
    // Row 0 is kept although nothing here reads its cells, so that the header stays at index 1 and
    // page p at p + 2.
    if (t.rows.size() < 2) {
        if (error) *error = "Config/Card: no header row of item ids (row 1)";
        return std::nullopt;
    }
    t.ids = t.rows[1];
    for (std::size_t r = 2; r < t.rows.size(); ++r) {
        // Equal widths keep ids[k] and rows[r][k] on the same item. In a row one cell short,
        // DailyText would still take the last cell, which is then the wrong column.
        if (t.rows[r].size() != t.ids.size()) {
            if (error)
                *error = "Config/Card: row " + std::to_string(r) + " has " +
                         std::to_string(t.rows[r].size()) + " columns, the header " +
                         std::to_string(t.ids.size());
            return std::nullopt;
        }
    }
    return t;
}

// Rows end at '&' and cells at '^'; columns past the third are ignored. One bad cell rejects the
// whole list, while empty text gives an empty list without an error. Row numbers in errors start
// at 0 and skip blank rows.
std::optional<std::vector<VipBand>> ReadVipList(const std::string& text, std::string* error) {
    std::vector<VipBand> bands;
    int row = 0;
    for (std::string_view line : core::Split(text, '&')) {
        line = core::Trim(line);
        if (line.empty()) continue;
        const std::vector<std::string> cells = core::SplitCopies(line, '^');
        if (cells.size() < 3) {
            if (error)
                *error = "A_New_Config/VIPlist: row " + std::to_string(row) +
                         " has fewer than 3 columns";
            return std::nullopt;
        }
        VipBand band;
        std::optional<int64_t> v[3];
        for (int c = 0; c < 3; ++c) {
            v[c] = Whole(cells[static_cast<std::size_t>(c)]);
            if (!v[c]) {
                if (error)
                    *error = "A_New_Config/VIPlist: row " + std::to_string(row) + ", column " +
                             std::to_string(c) + ": \"" + cells[static_cast<std::size_t>(c)] +
                             "\" is not a whole number";
                return std::nullopt;
            }
        }
        band.lower = static_cast<double>(*v[0]);
        band.upper = static_cast<double>(*v[1]);
        band.n = static_cast<int32_t>(*v[2]);
        bands.push_back(band);
        ++row;
    }
    return bands;
}

namespace {

// The packaged tables are read where they are used (a page shown, a claim checked), from
// the running game's resources, so a run over other resources (a test's own) never sees
// another run's tables. Without resources there is no table.
bool HasResources() {
    engine::Runtime* rt = engine::Runtime::Current();
    return rt && rt->services().resources;
}

}  // namespace

// Without resources the empty table comes back silently. Skipping this test would send empty text
// to ReadCardTable, which would log a missing header row.
CardTable Cards() {
    if (!HasResources()) return {};
    std::string error;
    std::optional<CardTable> t = ReadCardTable(LoadTable("Config/Card"), &error);
    if (!t) engine::Log::Error(error);
    return t.value_or(CardTable{});
}

std::vector<VipBand> VipBands() {
    if (!HasResources()) return {};
    std::string error;
    auto b = ReadVipList(LoadTable("A_New_Config/VIPlist"), &error);
    if (!b) engine::Log::Error(error);
    return b.value_or(std::vector<VipBand>{});
}

// Page 5 gives "VIP5礼包" and "VIP6礼包". Pages 12 and 13 have their own pairs, and pages 14 and 15
// share the last one.
std::pair<std::string, std::string> PageLabels(int32_t page) {
    if (page == 0) return {"首充礼包", "VIP1礼包"};
    if (page >= 1 && page <= 11)
        return {"VIP" + std::to_string(page) + "礼包", "VIP" + std::to_string(page + 1) + "礼包"};
    if (page == 12) return {"VIP12礼包", "黄金特权"};
    if (page == 13) return {"VIP12特权", "黄金特权"};
    return {"黄金特权", "钻石特权"};
}

std::string PageText(int32_t page) {
    std::string s;
    if (page == 0)
        s = "<size=45><color=yellow>首充礼包</color></size>\n";
    else if (page >= 1 && page <= 12)
        s = "<size=45><color=yellow>VIP" + std::to_string(page) + "专享礼包</color></size>\n";
    else if (page == 13)
        s = "<size=45><color=yellow>黄金月卡</color></size>\n\n";
    else if (page == 14)
        s = "<size=45><color=yellow>钻石月卡</color></size>\n\n";
    else
        s = "<size=45><color=yellow>神豪礼包</color></size>\n\n";
    const CardTable t = Cards();
    // Counts begin at column 2. The loop also reaches the daily text in the last column, where a
    // cell that is not a whole number counts as 0 and is skipped.
    for (std::size_t k = 2; k < t.ids.size(); ++k) {
        const int64_t count = t.Count(page, k);
        // This id stays off the list even when its count is positive.
        if (count <= 0 || t.ids[k] == "6001362") continue;
        std::optional<core::Item> item = services::Services().catalogue().GetItem(t.ids[k], 1);
        if (!item) continue;
        s += Hub().GetQualityColor(*item) + "*" + std::to_string(count) + "\n";
    }
    static const char* kLines[] = {
        "<color=yellow>\n每5天可领取一个神级宝石精华（签到领取）</color>",
        "<color=yellow>\n每4天可领取一个神级宝石精华（签到领取）\n额外赠送900w元宝+"
        "3个月黄金月卡和3个月钻石月卡</color>",
        "<color=yellow>\n每3天可领取一个神级宝石精华（签到领取）\n额外赠送2400w元宝+"
        "3个月黄金月卡和3个月钻石月卡</color>",
        "<color=yellow>\n每2天可领取一个神级宝石精华（签到领取）\n额外赠送5500w元宝+"
        "3个月黄金月卡和3个月钻石月卡</color>",
        "<color=yellow>\n每天可领取一个神级宝石精华（签到领取）\n额外赠送1.7亿元宝+"
        "3个月黄金月卡和3个月钻石月卡</color>"};
    // Page 8 takes entry 0 and page 12 entry 4; the range test keeps the index inside the five
    // lines.
    if (page >= 8 && page <= 12) s += kLines[page - 8];
    s += "\n签到可获得" + std::to_string(PageFactor(page)) +
         "倍奖励\n每日可领取:" + t.DailyText(page);
    return s;
}

// A negative page keeps role.cvip and only redraws it; others are clamped, so 20 shows page 15.
// The CalculationVIP call passes get as false, so opening a page updates the gift button but
// claims nothing.
void ShowVIP(core::Player& role, int32_t page) {
    if (page >= 0) role.cvip = std::clamp(page, 0, 15);
    CalculationVIP(role, false, true);
    ui::kit::Show("Role/Blessing/ViewIcon", false);
    const auto [down, up] = PageLabels(role.cvip);
    ui::kit::SetText("VIPViewPanel/VIPViewDown/Text", down);
    ui::kit::SetText("VIPViewPanel/VIPViewUp/Text", up);
    ui::kit::SetText("VIPViewPanel/Text", PageText(role.cvip));
    ui::kit::Show("VIPViewPanel", true);
    ui::kit::Changed();
}

namespace {

// The gift of level L, granted by the catalogue's own package items, and its tip.
void GrantLevelGift(int32_t level) {
    // The ticket counts match the amounts in PageText in units of ten thousand: level 12 grants
    // 17000, shown there as 1.7亿. Level 10 grants its own package, three of each card and 2400
    // tickets, joined into one tip.
    std::string tip;
    auto grant = [&](const std::string& name, int32_t count, bool first) {
        std::optional<core::Item> item = Grant(name, 0, count, -1);
        const std::string colored = item ? Hub().GetQualityColor(*item) : name;
        tip += (first ? "领取 " : "\n领取 ") + colored + " *" + std::to_string(count) + "成功";
    };
    if (level == 0) {
        Grant("首充礼包", 0, 1, -1);
        tip = "领取首充礼包成功";
    } else {
        grant("VIP" + std::to_string(level) + "礼包", 1, true);
    }
    if (level == 2) grant("黄金月卡", 1, false);
    if (level == 4) grant("钻石月卡", 1, false);
    if (level >= 9 && level <= 12) {
        static constexpr int32_t kNotes[] = {900, 2400, 5500, 17000};
        grant("黄金月卡", 3, false);
        grant("钻石月卡", 3, false);
        grant("元宝票", kNotes[level - 9], false);
    }
    Hub().ShowRollTip(tip);
}

}  // namespace

// With get false this only sets the gift button and reports whether a key is open. The add flag
// decides two things: which score is compared, Vipscore2() or log.vs, and whether the gift is
// really granted. With add false the key is still written to role.vl, so the level is marked
// without a payout.
bool CalculationVIP(core::Player& role, bool get, bool add) {
    const int32_t level = role.cvip;
    const double score = add ? role.Vipscore2() : static_cast<double>(role.log.vs);
    const std::optional<std::string> key = ClaimableKey(score, level, VipBands(), role.vl);
    // The level limit applies to the button alone; the returned result does not include it.
    ui::kit::Show("VIPViewPanel/VIPGift", key.has_value() && level < 13);
    if (!get) return key.has_value();
    if (key) {
        if (add) {
            GrantLevelGift(level);
            services::Services().saves().SaveGame(false);
        }
        role.vl.push_back(*key);
        services::Services().saves().SaveGame(false);
        return true;
    }
    if (add) Hub().ShowTipALL("已经领取过了");
    return false;
}

// A role below the shown level gets no claim and no tip.
void GetGift(core::Player& role, bool add) {
    if (role.Vip() >= role.cvip) CalculationVIP(role, true, add);
}

// Marks levels 0 to 12 as claimed without granting them, as far as role.Vip() and the score allow.
// It steps role.cvip because the claim reads its level there, and leaves it at 0 instead of
// restoring the earlier page.
void ClearVIP(core::Player& role) {
    for (int32_t level = 0; level <= 12; ++level) {
        role.cvip = level;
        GetGift(role, false);
    }
    role.cvip = 0;
    services::Services().saves().SaveGame(false);
}

// Pays at most one reward per call, so several open rewards need several calls. A score of
// 12300000 gives 12 millions and a = 10, the highest step reached.
void MV(core::Player& role, int32_t start) {
    const int64_t millions = static_cast<int64_t>(std::floor(role.Vipscore2() / 1000000));
    const int64_t a = 5 * (millions / 5);
    auto next = [](int64_t v) {
        return std::to_string(v + 5) + "神(" +
               services::Services().screen().ConvertNum2(static_cast<double>(v) * 1000000 +
                                                         5000000) +
               "积分)";
    };
    if (start >= a) {
        ui::kit::Show("Role/Blessing/MV", false);
        return;
    }
    std::optional<int32_t> found;
    // role.mo.vvn holds the values still open, and the lowest one is taken first. Only start,
    // start + 5 and so on up to a are tried.
    for (int64_t v = start; v <= a; v += 5) {
        if (std::find(role.mo.vvn.begin(), role.mo.vvn.end(), static_cast<int32_t>(v)) !=
            role.mo.vvn.end()) {
            found = static_cast<int32_t>(v);
            break;
        }
    }
    if (!found) {
        ui::kit::Show("Role/Blessing/MV", false);
        Hub().ShowTip("已经领取过" + std::to_string(a) + "神奖励\n下次领取需要达到" + next(a));
        return;
    }
    if (role.mo.vvl > 100) {
        Hub().ShowTip("当前奖励已经全部领取完毕");
        return;
    }
    role.mo.vvl += 1;
    // Removing the value is what marks the reward as taken, and it comes before the save so that
    // both are stored together. The search cannot miss, since the loop above found the value and
    // vvn has not changed since; erasing end() would be undefined.
    role.mo.vvn.erase(std::find(role.mo.vvn.begin(), role.mo.vvn.end(), *found));
    Grant("首充礼包", 0, 10, 1);
    for (int32_t level = 1; level <= 12; ++level)
        Grant("VIP" + std::to_string(level) + "礼包", 0, 10, 1);
    Grant("元宝票", 0, 260000, 1);
    Grant("6001658", 1, 100000, 1);
    services::Services().saves().SaveGame(true);
    Hub().ShowTipALL("领取" + std::to_string(*found) + "神奖励成功\n下次领取需要达到" +
                     next(*found));
    ui::kit::Show("Role/Blessing/MV", true);
}

}  // namespace activities
