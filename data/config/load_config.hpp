// The table loader of the game screen: reads the packaged text tables once per game
// screen into the records and lookups that every feature uses (monsters, level costs,
// the item catalogue, stages, the partner's catalogue and growth tables), and builds
// the nine cultivation manuals of the live role from the skill table.
//
// Rows and columns are counted from 0, as the tables are laid out; a table that does
// not load reports the table, the row, the column and what was wrong, and the loader
// keeps what it held before that table.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/records/item.hpp"
#include "core/records/item2.hpp"
#include "core/records/level_up.hpp"
#include "core/records/map.hpp"
#include "core/records/monster.hpp"
#include "core/records/monster2.hpp"
#include "core/records/skill.hpp"
#include "data/services/game_services.hpp"

namespace engine {
class Node;
}
namespace core {
struct Player;
}  // namespace core

namespace data {

// A monster's drop entry split once: an item id and a chance per million, joined by
// "*" in the entry's text.
struct DropEntry {
    std::string text;  // the entry as the monster lists it
    std::string id;
    int64_t chance = 0;
};
// The entry split at its first "*": a non-empty id and a whole chance (a leading "+"
// allowed); none for an entry that is not one.
std::optional<DropEntry> SplitDropEntry(std::string_view entry);

struct ConfigResult {
    bool ok = true;
    std::string error;  // empty when ok; otherwise names the table, row and column
    explicit operator bool() const { return ok; }
    static ConfigResult Fail(std::string why) { return {false, std::move(why)}; }
};

class LoadConfig {
public:
    // The text of a packaged resource by path ("Config/MonsterTable"), or none when
    // the resource is missing. The game plugs the engine's resources in here.
    using TextSource = std::function<std::optional<std::string>(std::string_view path)>;

    explicit LoadConfig(TextSource source);
    ~LoadConfig();
    LoadConfig(const LoadConfig&) = delete;
    LoadConfig& operator=(const LoadConfig&) = delete;

    // Monster id to its whole raw row; a fight parses the row through GetMonster.
    std::map<std::string, std::string, std::less<>> monster;
    // Per-level costs keyed by the level as text ("120").
    std::map<std::string, core::LevelUp, std::less<>> levelup;
    // The item catalogue keyed by item id.
    std::map<std::string, core::Item, std::less<>> library;
    // The catalogue's ids in table order: a look-up by name takes the first row that
    // matches, as the table lists them.
    std::vector<std::string> libraryOrder;
    // All stages in table order.
    std::vector<core::Map> map;
    // The partner's item catalogue in table order.
    std::vector<core::Item2> itemlist;
    // Partner growth tables as raw rows; their users cut a row at "^" themselves and
    // index equiplist by equipment level / 10, ratelist by enhancement step, explist
    // by partner level and joblist by official rank.
    std::vector<std::string> equiplist;
    std::vector<std::string> ratelist;
    std::vector<std::string> explist;
    std::vector<std::string> joblist;
    // The partner's fight tables in table order (LoadPartnerFight).
    std::vector<core::Monster2> monster2list;
    std::vector<core::MapNormal> mapnormallist;
    // Never filled; kept because other code may look into it.
    std::map<std::string, core::Skill, std::less<>> skilllist;
    // The main canvas node, taken by the new-character screen.
    engine::Node* tran = nullptr;

    // Loads the monster table, the level table, the item catalogue, the stage table
    // and the four raw partner tables, then makes this the current loader, then loads
    // the partner catalogue. Stops at the first table that fails.
    ConfigResult Init();
    // Makes this the loader of the current services context (the tables its catalogue
    // serves) until the loader goes or another is made current.
    void MakeCurrent() { services::Services().Attach(live_, this); }

    ConfigResult LoadMonster();
    ConfigResult LoadLeveUp();
    ConfigResult LoadLibrary();
    ConfigResult LoadMap();
    ConfigResult LoadProp();
    ConfigResult LoadPartnerTables();
    // The partner's monster and map tables, read by the partner's battle screen when it
    // starts (not by Init): rows "&", columns "^", a row of fewer than two columns
    // skipped. Both are read and checked before either is kept; a reload replaces them.
    ConfigResult LoadPartnerFight();
    // The spirit-beast tower's floors, row i floor i + 1: rows "&", columns "^", an empty
    // row skipped, a row short of any of its ten columns refused with the table, row and
    // column named (and nothing kept).
    ConfigResult LoadLingShouTa(std::vector<core::TowerFloor>& floors) const;

    // A newly parsed monster of that id, or none when the table has no such id. Each
    // call parses anew, so a fight may change the record freely.
    std::optional<core::Monster> GetMonster(std::string_view id) const;
    // The drop entries of the monster of that id as its table row lists them (the
    // droplist GetMonster gives it), split when the table was loaded; none for an id the
    // table did not load.
    const std::vector<DropEntry>* Drops(std::string_view id) const;
    // The first catalogue item of that name in table order, where the catalogue holds
    // it, or null.
    const core::Item* FirstItemNamed(std::string_view name) const;
    // A deep copy of the first partner catalogue entry with that id, or none.
    std::optional<core::Item2> GetItem(std::string_view id) const;

    // Rebuilds heart1 to heart9 of the live role from "Config/Skill": with load 1 (a
    // new character) as new manuals at level 0, otherwise from deep copies of the
    // stored manuals that keep their levels and learned flags. Then names the manual
    // skill of heaven's punishment by the role's VIP level. The role is unchanged when
    // the table does not load or no live role is set.
    ConfigResult LoadSkill(int load);

    // The packaged text of a table this loader does not hold (a rule that reads its own
    // table when it runs), from the loader's source; none when it is missing.
    std::optional<std::string> Text(std::string_view path) const {
        return source_ ? source_(path) : std::nullopt;
    }

private:
    struct IdHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view id) const {
            return std::hash<std::string_view>{}(id);
        }
    };
    TextSource source_;
    services::LiveAttachment<LoadConfig> live_;
    // By monster id, for the rows LoadMonster loaded.
    std::unordered_map<std::string, std::vector<DropEntry>, IdHash, std::equal_to<>> drops_;
    // Item name to the id of its first row in libraryOrder, for the rows LoadLibrary
    // loaded.
    std::unordered_map<std::string, std::string, IdHash, std::equal_to<>> firstNamed_;
};

}  // namespace data
