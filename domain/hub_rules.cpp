/*
 * Decides who may enter the outer domain and which doors a role level opens, and prepares data for
 * the hub's pages. ApplyEntryRule takes the membership answer that IsGuildMember can supply, and
 * it is the one function here that changes the role. GateOf and CityPages share page names as
 * keys, so a renamed page has to change in both. The hall of fame and beast functions stand alone
 * and work from their arguments.
 */
#include "domain/hub_rules.hpp"

#include <algorithm>
#include <array>

#include "core/records/player.hpp"
#include "core/records/shared_world.hpp"
#include "core/text/text.hpp"

namespace domain {

bool IsGuildMember(const core::Gang* gang, std::string_view roleId) {
    // An empty role id is turned away before the search, so it cannot match a member row whose id
    // is empty.
    if (!gang || roleId.empty()) return false;
    return std::any_of(gang->gangNumberList.begin(), gang->gangNumberList.end(),
                       [roleId](const core::GangGroup& row) { return row.id == roleId; });
}

// Call it for its effects as well as its answer: both scores are written even when the entry is
// then refused for power or membership.
bool ApplyEntryRule(core::Player& role, bool member) {
    // Has to come before the return below, which tests the score just set. At or under the sky
    // limit the score stays as it was, but the entry fails on `sky` anyway.
    if (role.sky > kEntrySky) role.AnswerScore2 = kFullAnswerScore;
    if (role.level > 130) role.EndlessScore2 = 100;
    return role.sky > kEntrySky && member && role.ce > kEntryPower &&
           role.AnswerScore2 > kEntryScore;
}

// The list is built on the first call and the same object is returned afterwards, so the reference
// stays valid for callers that keep it.
const std::vector<std::string>& CityPages() {
    static const std::vector<std::string> pages = {
        "DuanZao", "WorldBoss", "Artifact", "Icon", "DreamLand", "Hof", "Dragon", "Boss",
        "Cornucopia", "PVP", "Baby", "HolyAttire", "Sacraments", "FireInfinite", "GiveMagic",
        "DeifyRank", "Degenerate", "Nobility", "Disordered", "FengYun",
        // The spirit infusion lies in the city panel beside the other upgrade panels;
        // the hub switches it with them.
        "SzZhuling"};
    return pages;
}

std::optional<DoorGate> GateOf(std::string_view door) {
    struct Row {
        const char* door;
        DoorGate gate;
    };
    static const std::array<Row, 9> rows = {{
        {"DreamLand", {290, "290级开放幻境", false}},
        {"Dragon", {320, "320级开放召唤神龙", false}},
        {"Cornucopia", {399, "399级并且9本心法全部达到8192级将开放 聚宝盆", false}},
        {"Boss", {299, "299级开放组队副本，可获得大量珍贵道具，更有超多vip积分可获取", true}},
        {"Degenerate", {399, "399级开放<color=red> 挑战堕仙 </color>", true}},
        {"Nobility", {459, "459级开放<color=red> 爵位 </color>", true}},
        {"Disordered", {255, "255级开放<color=red> 帮派大乱斗 </color>", true}},
        // The arena opens at the level its refusal names; the page itself is fixed
        // content.
        {"PVP", {350, "350级开放<color=red> 竞技场 </color>", false}},
        // The deification list opens at the level its refusal names (its page keeps the
        // same gate).
        {"DeifyRank",
         {350,
          "350级开放<color=red> 封神榜 "
          "</color>，将由全部服务器战力>1000京的玩家参与。每天可根据排名获得一定奖励",
          true}},
    }};
    // The comparison is by text, case included. A page without a row, such as "DuanZao", comes
    // back empty, which means that no gate is listed for it.
    for (const Row& row : rows)
        if (door == row.door) return row.gate;
    return std::nullopt;
}

// Rows are split by "+" and fields by "-": "a-b-c+d+e-f-g" fills entries 0 and 2 and leaves entry
// 1 empty, as "d" has too few fields. A bad row keeps its place, so later entries do not move up.
// The result has kFameEntries entries even for an empty text.
std::vector<std::optional<FameFields>> ParseHallOfFame(std::string_view hof) {
    std::vector<std::optional<FameFields>> entries(kFameEntries);
    std::size_t start = 0;
    for (int i = 0; i < kFameEntries && start <= hof.size(); ++i) {
        std::size_t end = hof.find('+', start);
        if (end == std::string_view::npos) end = hof.size();
        const std::string_view row = core::Trim(hof.substr(start, end - start));
        // After the last row `end` is the text's size, so `start` goes one past it and the loop
        // stops.
        start = end + 1;
        const std::vector<std::string> f = core::SplitCopies(row, '-');
        // Fields after the third are dropped, so a "-" inside one of the first three values would
        // shift the rest.
        if (f.size() >= 3) entries[i] = FameFields{f[0], f[1], f[2]};
    }
    return entries;
}

std::string FameTitle(int i, const std::string& title) {
    // The index counts from 0: the first three entries and the eleventh get a colour, and other
    // titles return unchanged.
    const char* colour = i == 0    ? "#ee0099"
                         : i == 1  ? "#ff0000"
                         : i == 2  ? "#FF6103"
                         : i == 10 ? "#ff00ff"
                                   : nullptr;
    return colour ? std::string("<color=") + colour + ">" + title + "</color>" : title;
}

// The rows run from the highest level down and the first one passed wins, so a new row must keep
// that order. The bounds are exclusive: level 240 takes the 239 row, and so does exactly 255.
// Level 59 or below passes none and gets the default factors.
BeastFactors BeastFactorsOf(float level) {
    static const std::array<std::array<double, 3>, 8> rows = {{{255, 168486880, 259279280},
                                                               {239, 84243440, 129639640},
                                                               {209, 42121720, 64819820},
                                                               {179, 21060860, 32409910},
                                                               {149, 10530430, 16204955},
                                                               {119, 860100, 2610800},
                                                               {89, 378200, 780800},
                                                               {59, 230702, 476288}}};
    for (const auto& row : rows)
        if (level > row[0]) return {row[1], row[2]};
    return {};
}

}  // namespace domain
