/*
 * Turns the breakthrough table's text into checks and tests a role against them.
 * LoadBreakthroughTable fetches the text and hands it to ReadBreakthroughTable, which splits it
 * into lines, tab-separated columns and conditions, and gives up on the whole table at the first
 * line that does not read. A caller then asks CheckMet whether a check holds, which puts each
 * condition to NeedMet, and CheckText for the message with the role's own total filled in. Nothing
 * here changes the role or keeps the table between calls.
 */
#include "combat/breakthrough_requirements.hpp"

#include <charconv>
#include <system_error>

#include "combat/heart_rules.hpp"
#include "combat/player_cultivation.hpp"
#include "core/progression/number_text.hpp"
#include "core/records/player.hpp"
#include "core/text/text.hpp"
#include "data/config/load_config.hpp"
#include "data/services/game_services.hpp"

namespace combat {

namespace {

constexpr float kManualTop = 8192.0f;

float HeartLevel(const core::Player& role, int32_t index) {
    return HeartAt(role, index)->CurrentLevel();
}

// Both ends count, and the lowest manual decides: with level 90, a single manual at 89 in the
// range fails it.
bool ManualsAtLeast(const core::Player& role, int32_t first, int32_t last, float level) {
    for (int32_t i = first; i <= last; ++i) {
        if (HeartLevel(role, i) < level) return false;
    }
    return true;
}

float HeartsTotal(const core::Player& role) {
    float total = 0;
    for (int32_t i = 1; i <= 9; ++i) total += HeartLevel(role, i);
    return total;
}

// Worn pieces of any slot named with "の" from level `level` on.
int32_t NoPieces(const core::Player& role, float level) {
    int32_t n = 0;
    for (const core::Equipment& e : role.equipmentlist) {
        if (e.nickName.find("の") != std::string::npos && e.level >= level) ++n;
    }
    return n;
}

// The manuals' total the check's {hearts} stands against.
std::optional<int64_t> HeartsNeed(const BreakthroughCheck& check) {
    // The first condition of either kind wins, in the order of the table line. Manuals-full has no
    // count of its own, so it stands for nine manuals at the top level, 9 * 8192 = 73728. None
    // means that the check has no total to show.
    for (const BreakthroughNeed& n : check.needs) {
        if (n.kind == BreakthroughNeed::Kind::Hearts) return n.count;
        if (n.kind == BreakthroughNeed::Kind::ManualsFull)
            return static_cast<int64_t>(9 * kManualTop);
    }
    return std::nullopt;
}

template <class T>
bool Number(std::string_view text, T& out) {
    // The whole text must be used up: "90" reads, while "90x" stops at the x and is refused. By
    // then 90 is already in `out`, so a caller must drop the value when this returns false.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

// One condition ("manuals 1-8 90"); the reason when it does not read.
std::optional<std::string> ReadNeed(std::string_view text, BreakthroughNeed& need) {
    using Kind = BreakthroughNeed::Kind;
    const std::vector<std::string_view> words = core::Split(text, ' ');
    const std::string_view kind = words[0];
    // Counts the words after the kind, so "manuals 1-8 90" has two. A known kind with another
    // number of values matches no branch and ends in the last error.
    auto arguments = [&](std::size_t n) { return words.size() == n + 1; };
    const std::string bad = "condition \"" + std::string(text) + "\" ";
    if (kind == "-" && arguments(0)) {
        need.kind = Kind::Always;
    } else if (kind == "manuals-full" && arguments(0)) {
        need.kind = Kind::ManualsFull;
    } else if (kind == "manuals" && arguments(2)) {
        need.kind = Kind::Manuals;
        const std::vector<std::string_view> range = core::Split(words[1], '-');
        // The order of these tests matters, as the bounds are compared only once both ends have
        // been read. A range such as 8-1 is refused, so later loops over first to last run at
        // least once.
        if (range.size() != 2 || !Number(range[0], need.first) || !Number(range[1], need.last) ||
            need.first < 1 || need.last > 9 || need.first > need.last)
            return bad + "needs a range of manuals within 1-9";
        if (!Number(words[2], need.level)) return bad + "needs a level";
    } else if (kind == "manual" && arguments(2)) {
        need.kind = Kind::Manuals;
        if (!Number(words[1], need.first) || need.first < 1 || need.first > 9)
            return bad + "needs a manual within 1-9";
        // A single manual is kept as a range of one: "manual 3 90" becomes manuals 3 to 3 at level
        // 90, and NeedMet needs no case for it.
        need.last = need.first;
        if (!Number(words[2], need.level)) return bad + "needs a level";
    } else if ((kind == "weapon" || kind == "endless" || kind == "ce") && arguments(1)) {
        need.kind = kind == "weapon" ? Kind::Weapon : kind == "endless" ? Kind::Endless : Kind::Ce;
        if (!Number(words[1], need.level)) return bad + "needs a number";
    } else if ((kind == "hearts" || kind == "sky" || kind == "pet") && arguments(1)) {
        need.kind = kind == "hearts" ? Kind::Hearts : kind == "sky" ? Kind::Sky : Kind::Pet;
        if (!Number(words[1], need.count)) return bad + "needs a whole number";
    } else if ((kind == "pieces" || kind == "high-pieces") && arguments(2)) {
        need.kind = kind == "pieces" ? Kind::Pieces : Kind::HighPieces;
        if (!Number(words[1], need.count) || !Number(words[2], need.level))
            return bad + "needs a count and a level";
    } else {
        return bad + "is not one the table knows (or has the wrong number of values)";
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::vector<BreakthroughCheck>> ReadBreakthroughTable(std::string_view text,
                                                                    std::string* error) {
    std::vector<BreakthroughCheck> checks;
    std::size_t number = 0;
    for (std::string_view line : core::Split(text, '\n')) {
        // Counted before blank lines and # lines are skipped, so the number in an error matches
        // the line in the table's text.
        ++number;
        // With Windows line ends the return character would otherwise stay at the end of the
        // message, and a blank line would not look empty.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        auto fail = [&](const std::string& why) {
            if (error)
                *error = std::string(kBreakthroughTable) + " line " + std::to_string(number) +
                         ": " + why;
            return std::nullopt;
        };
        const std::vector<std::string_view> columns = core::Split(line, '\t');
        if (columns.size() != 4)
            return fail("4 columns separated by tabs needed, found " +
                        std::to_string(columns.size()));
        BreakthroughCheck check;
        check.line = number;
        const std::optional<int32_t> rebirth = core::ParseWhole<int32_t>(columns[0]);
        if (!rebirth || *rebirth < 1)
            return fail("rebirth \"" + std::string(columns[0]) + "\" is not a count from 1 on");
        check.rebirth = *rebirth;
        if (columns[1] == "roll")
            check.shown = BreakthroughCheck::Shown::Roll;
        else if (columns[1] == "dialog")
            check.shown = BreakthroughCheck::Shown::Dialog;
        else if (columns[1] == "list")
            check.shown = BreakthroughCheck::Shown::List;
        else
            return fail("shown \"" + std::string(columns[1]) + "\" is not roll, dialog or list");
        // The separator includes its spaces: "manuals 1-8 90 & pet 30" gives two conditions, and
        // both must hold.
        for (std::string_view part : core::Split(columns[2], " & ")) {
            BreakthroughNeed need;
            if (std::optional<std::string> why = ReadNeed(part, need)) return fail(*why);
            check.needs.push_back(need);
        }
        check.message = std::string(columns[3]);
        // The table writes a line break as a backslash and an n, since a real one would end the
        // row. The two characters shrink to one, so the search goes on one place after the match.
        for (std::size_t at = check.message.find("\\n"); at != std::string::npos;
             at = check.message.find("\\n", at + 1))
            check.message.replace(at, 2, "\n");
        if (check.message.empty()) return fail("the message is empty");
        // The mark is searched for without its closing brace, which covers both {hearts} and
        // {hearts!}. Refusing the line here means CheckText has a total for each of these marks in
        // a table that was read.
        if (check.message.find("{hearts") != std::string::npos && !HeartsNeed(check))
            return fail("{hearts} needs a hearts or manuals-full condition on its line");
        checks.push_back(std::move(check));
    }
    return checks;
}

std::optional<std::vector<BreakthroughCheck>> LoadBreakthroughTable(std::string* error) {
    const data::LoadConfig* tables = services::Services().catalogue().tables();
    // A missing loader and a missing table end in the same error. A table that is there but holds
    // only remarks is no error: it gives an empty list, which callers must tell apart from none.
    std::optional<std::string> text = tables ? tables->Text(kBreakthroughTable) : std::nullopt;
    if (!text) {
        if (error) *error = std::string(kBreakthroughTable) + ": the table is missing";
        return std::nullopt;
    }
    return ReadBreakthroughTable(*text, error);
}

bool NeedMet(const BreakthroughNeed& need, const core::Player& role) {
    using Kind = BreakthroughNeed::Kind;
    switch (need.kind) {
        case Kind::Always:
            return true;
        case Kind::Weapon:
            // The weapon is the twelfth entry of the worn list, so the size is tested before index
            // 11 is read. A shorter list counts as not met.
            return role.equipmentlist.size() >= 12 && role.equipmentlist[11].level >= need.level;
        case Kind::Manuals:
            return ManualsAtLeast(role, need.first, need.last, need.level);
        case Kind::Hearts:
            return HeartsTotal(role) >= static_cast<float>(need.count);
        case Kind::ManualsFull:
            // Tests each manual by itself, not their sum, so one manual above 8192 cannot make up
            // for another below it.
            return ManualsAtLeast(role, 1, 9, kManualTop);
        case Kind::Endless:
            return role.EndlessScore2 >= need.level;
        case Kind::Ce:
            return role.ce >= need.level;
        case Kind::Sky:
            return role.sky >= need.count;
        case Kind::Pet:
            return role.mo.petinfo.petLV >= need.count;
        case Kind::Pieces:
            return NoPieces(role, need.level) >= need.count;
        case Kind::HighPieces:
            // The level is cut to a whole number for this count, so 90.5 would act as 90, whereas
            // the Pieces case compares the fraction too.
            return PlayerCultivation::GetHighLevelEquipCount(
                       role, static_cast<int32_t>(need.level)) >= need.count;
    }
    return false;
}

bool CheckMet(const BreakthroughCheck& check, const core::Player& role) {
    // Stops at the first condition that fails. A check without conditions counts as met.
    for (const BreakthroughNeed& need : check.needs) {
        if (!NeedMet(need, role)) return false;
    }
    return true;
}

std::string CheckText(const BreakthroughCheck& check, const core::Player& role) {
    std::string text = check.message;
    const std::optional<int64_t> need = HeartsNeed(check);
    // Without a total to compare with, the message goes out as the table has it.
    if (!need) return text;
    const std::string n = std::to_string(*need);
    const std::string total =
        "心法总等级需要达到" + core::progression::FloatText(HeartsTotal(role));
    // Both marks get the same opening with the role's total and differ only in the need: for 900,
    // {hearts} ends in "/900级", and {hearts!} puts the 900 in orange.
    for (const auto& [mark, tail] :
         {std::pair<std::string_view, std::string>{"{hearts!}",
                                                   "/<color=orange>" + n + "</color>级"},
          std::pair<std::string_view, std::string>{"{hearts}", "/" + n + "级"}}) {
        const std::string shown = total + tail;
        // A mark may occur more than once. The search resumes behind the text just put in, so that
        // text is not scanned again.
        for (std::size_t at = text.find(mark); at != std::string::npos;
             at = text.find(mark, at + shown.size()))
            text.replace(at, mark.size(), shown);
    }
    return text;
}

}  // namespace combat
