// The configuration tables: the packaged tables load and hold everything the game's
// rules name; the loader reads each column into its field and names the table, row
// and column of anything broken.
#include "data/config/load_config.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/codec/encryption_code.hpp"
#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "core/text/text.hpp"
#include "engine/services/resources.hpp"

namespace {

// ---------------------------------------------------------------------------
// Helpers
// ---------------------------------------------------------------------------

std::string Join(const std::vector<std::string>& parts, const std::string& sep) {
    // The separator goes before each part but the first, so an empty list gives an empty string
    // and empty parts keep their place: {"a", "", "b"} with "," gives "a,,b".
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) out += sep;
        out += parts[i];
    }
    return out;
}

// Tables held in memory, keyed by resource path.
struct Tables {
    // A path with no entry stands for a resource that does not exist, which is different from an
    // entry holding an empty text. The missing-table case erases its entry for this reason.
    std::map<std::string, std::string> texts;
    // The returned function captures this object by pointer, so the Tables must outlive the
    // loader's reads and must not be moved meanwhile. Each test declares its Tables before the
    // loader, or keeps them in the same scope.
    data::LoadConfig::TextSource Source() {
        return [this](std::string_view path) -> std::optional<std::string> {
            // The map compares plain strings, so the view is copied into a string before the
            // search.
            auto it = texts.find(std::string(path));
            if (it == texts.end()) return std::nullopt;
            return it->second;
        };
    }
};

// A monster row of `columns` columns: zeros, with the given cells set.
std::string MonsterLine(const std::string& id, std::map<int, std::string> cells = {},
                        int columns = 39) {
    // The row is built with at least 39 cells even when fewer are wanted, because the defaults
    // below write up to column 37. The cut to the wanted width comes last.
    std::vector<std::string> c(std::max(columns, 39), "0");
    c[1] = id;
    c[2] = "怪物" + id;
    // The drop column has to be empty and not "0": a lone "0" would be read as a drop entry
    // without a chance, and the table would be refused.
    c[36] = "";
    c[37] = "撕咬";
    // Overrides come after the defaults and so win over them, the id included. The index is not
    // checked, so a key must be below the built width.
    for (auto& [k, v] : cells) c[k] = v;
    // Cutting after the overrides lets a test ask for a short row with the same cells: with 29
    // columns the row ends at column 28 and anything set past that is dropped.
    c.resize(columns);
    return Join(c, ",");
}

// An item row of `columns` columns, built wide and cut last like a monster row. Column 14 stays
// "0", so the item is no gem unless a test sets it to 3; the default width reaches column 20, the
// second gem value.
std::string ItemLine(std::map<int, std::string> cells, int columns = 21) {
    std::vector<std::string> c(std::max(columns, 21), "0");
    c[1] = "100";
    c[2] = "物品";
    c[5] = "介绍";
    c[16] = "道具";
    for (auto& [k, v] : cells) c[k] = v;
    c.resize(columns);
    return Join(c, ",");
}

// A level row of 15 columns, the key in column 0 and "1" in the others, so that a row with no
// overrides is valid whatever column a test looks at.
std::string LevelLine(const std::string& key, std::map<int, std::string> cells = {}) {
    std::vector<std::string> c(15, "1");
    c[0] = key;
    for (auto& [k, v] : cells) c[k] = v;
    return Join(c, ",");
}

// A stage row of ten columns for one stage of kind 1 with a single monster, "1000001/1". Overrides
// may only name columns 0 to 9.
std::string MapLine(std::map<int, std::string> cells = {}) {
    std::vector<std::string> c = {"1",         "5010001", "新手村", "1",    "1",
                                  "1000001/1", "0",       "1",      "介绍", "0"};
    for (auto& [k, v] : cells) c[k] = v;
    return Join(c, ",");
}

// A partner item row of 16 columns. The partner tables separate cells by "^" and rows by "&",
// unlike the "," and "#" of the other tables, and have no header row.
std::string PropLine(const std::string& id, std::map<int, std::string> cells = {}) {
    std::vector<std::string> c = {id,  "强化石", "介绍", "100",      "0",    "0", "0", "1",
                                  "2", "0",      "材料", "强化材料", "商店", "5", "0", "1"};
    for (auto& [k, v] : cells) c[k] = v;
    return Join(c, "^");
}

// The skill table: nine manuals of four skills from row 2, each row 11 columns.
std::string SkillTable(int rows = 38) {
    // With two header rows, skill j of manual k stands in row 2 + 4(k - 1) + (j - 1): manual 3
    // starts at row 10, and manual 9 fills rows 34 to 37, the last of the 38.
    std::vector<std::string> lines = {"header", "header"};
    for (int k = 1; k <= 9; ++k) {
        for (int j = 1; j <= 4; ++j) {
            std::vector<std::string> c(11, "");
            // The manual's own id, name, text and learn level stand only in the row of its first
            // skill; the three rows after it leave those cells empty.
            if (j == 1) {
                c[1] = std::to_string(2000 + k);
                c[2] = "心法" + std::to_string(k);
                c[3] = "介绍" + std::to_string(k);
                c[4] = std::to_string(10 * k);
            }
            // The id carries both numbers: manual 3, skill 2 gives 2000 + 30 + 2 = 2032.
            c[6] = std::to_string(2000 + 10 * k + j);
            c[7] = "技能" + std::to_string(k) + "-" + std::to_string(j);
            // The cell holds a backslash and the letter n, not a line break; the loader is
            // expected to turn the pair into one.
            c[8] = "第一行\\n第二行";
            // Only the second skill gets a sect number, manual 3 giving 3 and manual 6 giving 0;
            // the others hold -1, no sect.
            c[9] = std::to_string(j == 2 ? k % 6 : -1);
            c[10] = j == 1 ? "1" : "0";
            lines.push_back(Join(c, ","));
        }
    }
    // A smaller count cuts from the end: 37 rows leave manual 9 without its fourth skill.
    lines.resize(rows);
    return Join(lines, "#");
}

// A complete, minimal set of tables that loads.
Tables MinimalTables() {
    // The header count differs by table: three rows for monsters and items, two for stages, one
    // for levels, none for the partner tables. A test that replaces a text has to keep that count,
    // or its first data row is skipped.
    Tables t;
    t.texts["Config/MonsterTable"] = "h#h#h#" + MonsterLine("1000001");
    t.texts["Config/LevelUp"] = "h#" + LevelLine("1") + "#" + LevelLine("2");
    t.texts["Config/BaseProp"] = "h#h#h#" + ItemLine({});
    t.texts["Config/BaseMap"] = "h#h#" + MapLine();
    t.texts["Config/Skill"] = SkillTable();
    t.texts["A_New_Config/Prop"] = PropLine("50101") + "&" + PropLine("90101");
    t.texts["A_New_Config/Equipment"] = "0^0.01^1^布衣^5^5^5^2^30^15^150^0.01^0.005^0^0^1";
    t.texts["A_New_Config/EquipmentStrengthen"] = "0^10000^1^1^0^0&1^9600^1^1.1^0.01^0.02";
    t.texts["A_New_Config/Exp"] = "0^0^0&1^50^5";
    t.texts["A_New_Config/JobPanel"] = "0^平民^0^0&1^从九品^0.025^1000";
    return t;
}

// A services context of the test's own while it runs Init: the loader Init makes current
// is seen there alone, and none is current before.
struct OwnContext {
    services::GameServices::Scope context;
};

// The folder comes from a macro, so it is fixed when the tests are compiled.
std::string ResourceDir() { return XIUXIAN_RESOURCE_DIR; }

// The resources are opened on the first call and shared by every later one, so tests that do not
// touch the packaged files never open them.
engine::Resources& RealResources() {
    static engine::Resources resources(ResourceDir());
    return resources;
}

// The function captures nothing and reaches the resources through RealResources, so it can be kept
// by a loader that lives as long as the process.
data::LoadConfig::TextSource RealSource() {
    return [](std::string_view path) { return RealResources().LoadText(path); };
}

// The real tables, loaded once for the content tests.
data::LoadConfig& RealConfig() {
    // The lambda runs once, on the first call. The loader is on the heap and is not deleted, so
    // the reference stays valid to the end of the process. Tests share this one object: a change
    // made to its tables would be seen by the tests that run later.
    static data::LoadConfig* config = [] {
        auto* c = new data::LoadConfig(RealSource());
        // The context ends with the lambda, so this loader is current only while Init runs and the
        // tests that use it reach it by reference alone.
        OwnContext own;
        data::ConfigResult r = c->Init();
        // A fatal assertion needs a function that returns nothing, and this lambda returns a
        // pointer. A failed load is therefore recorded in whichever test calls first, and the
        // caller still gets the loader.
        EXPECT_TRUE(r.ok) << r.error;
        return c;
    }();
    return *config;
}

// The role is returned as a shared pointer so that a test can make it the live role and still read
// it after LoadSkill has written to it.
std::shared_ptr<core::Player> NewRole(float level = 1, int vip = 0) {
    auto p = std::make_shared<core::Player>();
    p->level = level;
    p->Vip(vip);
    return p;
}

// The order of the list is the manual number: position 0 is manual 1. The pointers lead into the
// player, so they hold across a load, which writes the manuals in place, but not past the player's
// life.
std::vector<core::Heart*> Hearts(core::Player& p) {
    return {&p.heart1, &p.heart2, &p.heart3, &p.heart4, &p.heart5,
            &p.heart6, &p.heart7, &p.heart8, &p.heart9};
}

// ---------------------------------------------------------------------------
// The packaged tables
// ---------------------------------------------------------------------------

TEST(PackagedTables, EveryTableLoadsFromTheResourceFolder) {
    // The context is declared before the loader, so it is destroyed after it and is still there
    // when the loader goes away.
    OwnContext own;
    data::LoadConfig config(RealSource());
    data::ConfigResult r = config.Init();
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(services::Services().Live<data::LoadConfig>(), &config);
    // The count follows from the two floor ranges: 31 stages from 5070103 to 5070133 and 39 from
    // 5070191 to 5070229, with 102 monsters each, make 70 * 102 = 7140.
    EXPECT_GT(config.monster.size(), 7000u);  // the floor maps alone hold 7140
    EXPECT_GE(config.levelup.size(), 1026u);
    EXPECT_GT(config.library.size(), 400u);
    EXPECT_GT(config.map.size(), 150u);
    EXPECT_GT(config.itemlist.size(), 50u);
    EXPECT_EQ(config.equiplist.size(), 101u);  // wear levels 0 to 1000
    EXPECT_EQ(config.ratelist.size(), 31u);    // enhancement 0 to 30
    EXPECT_EQ(config.explist.size(), 1001u);   // partner levels 0 to 1000
    EXPECT_GE(config.joblist.size(), 2u);
    // Init leaves the manuals alone: they belong to a role, and LoadSkill fills them once one is
    // live.
    EXPECT_TRUE(config.skilllist.empty());

    // The role has to be live before LoadSkill is called; without one it returns an error.
    core::LiveRole::Scope role(NewRole());
    data::ConfigResult s = config.LoadSkill(1);
    EXPECT_TRUE(s.ok) << s.error;
}

// One row per name or id that a rule of the game uses literally.
TEST(PackagedTables, EveryLiterallyNamedThingExists) {
    data::LoadConfig& config = RealConfig();
    auto role = NewRole();
    core::LiveRole::Scope scope(role);
    // Manual and skill names exist only on the role, so the load has to succeed before the names
    // are gathered below.
    ASSERT_TRUE(config.LoadSkill(1).ok);

    std::set<std::string> itemNames, stageNames, stageIds, skillNames, manualNames;
    for (auto& [id, item] : config.library) itemNames.insert(item.nickName);
    for (const core::Map& m : config.map) {
        stageNames.insert(m.nickName);
        stageIds.insert(m.id);
    }
    for (core::Heart* h : Hearts(*role)) {
        manualNames.insert(h->nickName);
        for (core::Skill* s : {&h->skill1, &h->skill2, &h->skill3, &h->skill4})
            skillNames.insert(s->nickName);
    }
    // The sect table is read straight from the resources, not from the loader. Row 0 is its
    // header, hence the loop from 1, and the name stands in column 1.
    std::vector<std::string> sectRows =
        core::SplitCopies(*RealResources().LoadText("Config/PlayerArt"), '#');
    std::set<std::string> sectNames;
    for (std::size_t i = 1; i < sectRows.size(); ++i) {
        auto cols = core::SplitCopies(sectRows[i], ',');
        // A piece with a single column, such as the one a closing separator leaves, has no name to
        // take.
        if (cols.size() > 1) sectNames.insert(cols[1]);
    }

    // Each line of the list holds a kind, a key and a third column, separated by tabs. Empty lines
    // and lines that begin with "#" are passed over.
    std::ifstream file(ResourceDir() + "/Config/required_names.txt");
    ASSERT_TRUE(file) << "required_names.txt missing";
    std::string line;
    int checked = 0;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#') continue;
        auto cols = core::SplitCopies(line, '\t');
        // A line with the wrong number of columns stops the test, since its kind and key could not
        // be relied on. The third column is only counted and shown in the message.
        ASSERT_EQ(cols.size(), 3u) << line;
        const std::string& kind = cols[0];
        const std::string& key = cols[1];
        // The trace lasts for this pass of the loop, so any failure below prints the whole line it
        // came from.
        SCOPED_TRACE(line);
        ++checked;
        if (kind == "item") {
            EXPECT_TRUE(itemNames.count(key)) << "no catalogue item named " << key;
        } else if (kind == "item-id") {
            EXPECT_TRUE(config.library.count(key)) << "no catalogue item with id " << key;
        } else if (kind == "stage") {
            EXPECT_TRUE(stageNames.count(key)) << "no stage named " << key;
        } else if (kind == "stage-id") {
            EXPECT_TRUE(stageIds.count(key)) << "no stage with id " << key;
        } else if (kind == "monster-id") {
            // Monsters and partner items are looked up through the loader's own getters, so a
            // monster row must also parse and not just be present.
            EXPECT_TRUE(config.GetMonster(key).has_value()) << "no monster with id " << key;
        } else if (kind == "partner-item") {
            EXPECT_TRUE(config.GetItem(key).has_value()) << "no partner item with id " << key;
        } else if (kind == "skill") {
            EXPECT_TRUE(skillNames.count(key)) << "no manual skill named " << key;
        } else if (kind == "manual") {
            EXPECT_TRUE(manualNames.count(key)) << "no manual named " << key;
        } else if (kind == "sect") {
            EXPECT_TRUE(sectNames.count(key)) << "no sect row named " << key;
        } else if (kind == "levelup-row") {
            EXPECT_TRUE(config.levelup.count(key)) << "no level row " << key;
        } else {
            // A misspelt kind fails here; otherwise its line would count as checked without
            // anything being looked up.
            ADD_FAILURE() << "unknown kind " << kind;
        }
    }
    // An empty or shortened list would pass every check above, so the number of lines checked has
    // a floor of its own.
    EXPECT_GT(checked, 150);
}

// Every stage resolves to monsters, and every drop names an item or a special id.
TEST(PackagedTables, EveryStageMonsterAndDropResolves) {
    data::LoadConfig& config = RealConfig();
    std::set<int> kinds;
    // The first floor stage. Both id formulas below count their floors from it.
    const int startfloor = 5070103;
    for (const core::Map& m : config.map) {
        SCOPED_TRACE(m.id + " " + m.nickName);
        kinds.insert(m.maptype);
        EXPECT_TRUE(m.maptype >= 1 && m.maptype <= 5);
        // The monster ids this stage can bring up, gathered by one of the five ways below and then
        // checked together.
        std::vector<std::string> ids;
        // A stage id has to be a number, because some ranges of ids choose the monsters by
        // arithmetic and ignore the monster column.
        int f = std::stoi(m.id);
        if (m.monsterID.find('+') != std::string::npos) {
            // A wave list joins "id/count" parts by "+": "2000001/3+2000002/1" gives the ids
            // 2000001 and 2000002, with the counts 3 and 1.
            for (auto& part : core::SplitCopies(m.monsterID, '+')) {
                auto pc = core::SplitCopies(part, '/');
                ASSERT_EQ(pc.size(), 2u) << part;
                EXPECT_GE(std::stoi(pc[1]), 1);
                ids.push_back(pc[0]);
            }
        } else if (f == 5070095) {
            // This one stage draws on 101 monsters in a row, ids 5020179 to 5020279.
            for (int k = 0; k <= 100; ++k) ids.push_back(std::to_string(5020179 + k));
        } else if (f >= startfloor && f <= 5070133) {
            // Each floor owns a block of 102 ids. Stage 5070104 is one floor up, so its block
            // starts at 5025000 + 102 = 5025102 and ends at 5025203; the last floor of this range,
            // 5070133, ends at 5028161.
            for (int k = 0; k <= 101; ++k)
                ids.push_back(std::to_string((f - startfloor) * 102 + 5025000 + k));
        } else if (f >= 5070191 && f <= 5070229) {
            // The stage ids jump but the monster ids do not, hence the other base: 5070191 lies 88
            // above the first floor, and 88 * 102 + 5019186 = 5028162, the id right after the last
            // block of the range above.
            for (int k = 0; k <= 101; ++k)
                ids.push_back(std::to_string((f - startfloor) * 102 + 5019186 + k));
        } else {
            // A stage with one part takes the id before the slash; without a slash the whole text
            // is the id.
            ids.push_back(core::SplitCopies(m.monsterID, '/')[0]);
        }
        // Dungeons are fought as waves; a single-part list would be one monster only.
        if (m.maptype == 2) {
            EXPECT_NE(m.monsterID.find('+'), std::string::npos);
            EXPECT_EQ(m.LimitCount(), 3);
            // A cleared dungeon id at most 5070229 would move the floor-map progress.
            EXPECT_LT(f, startfloor);
        }
        for (const std::string& id : ids) {
            std::optional<core::Monster> mon = config.GetMonster(id);
            ASSERT_TRUE(mon.has_value()) << "monster " << id;
            EXPECT_GT(mon->maxHp2, 0) << id;
            for (const std::string& drop : mon->droplist) {
                auto dc = core::SplitCopies(drop, '*');
                // A drop is written as id, star, chance, so the split must give exactly two
                // pieces.
                ASSERT_EQ(dc.size(), 2u) << drop;
                const std::string& item = dc[0];
                // These ids need no catalogue row: 9001001, and the five-character ids that begin
                // with 7000, such as 70002.
                bool special =
                    item == "9001001" || (item.size() == 5 && item.rfind("7000", 0) == 0);
                EXPECT_TRUE(special || config.library.count(item))
                    << "monster " << id << " drops " << item;
                // Monsters below level 10 produce no equipment piece.
                if (item.rfind("7000", 0) == 0) {
                    EXPECT_GE(mon->level, 10) << id;
                }
            }
        }
    }
    // Each of the five kinds must occur at least once, so that no rule above passes for want of a
    // stage. The extra parentheses keep the macro from splitting the set at its commas.
    EXPECT_EQ(kinds, (std::set<int>{1, 2, 3, 4, 5}));
}

// Each stage kind opens at a level the player reaches in order.
TEST(PackagedTables, StageKindsHaveSensibleEntryLevels) {
    data::LoadConfig& config = RealConfig();
    std::map<int, float> lowest;
    for (const core::Map& m : config.map) {
        if (m.id == "5070000") continue;  // the free training dummy is level 1 by design
        // emplace leaves an entry that is already there untouched and hands it back, so only a
        // kind seen before needs the comparison on the next line.
        auto [it, fresh] = lowest.emplace(m.maptype, m.level);
        if (!fresh) it->second = std::min(it->second, m.level);
    }
    EXPECT_EQ(lowest[1], 1);    // normal stages from the start
    EXPECT_LE(lowest[2], 15);   // the first dungeon the guide sends the player to at 12
    EXPECT_GE(lowest[4], 20);   // BOSS stages open at 20
    EXPECT_GE(lowest[3], 65);   // secret realms open at 65
    EXPECT_GE(lowest[5], 105);  // the battlefield opens at 105
}

// The level rows serve several rules with different key ranges: experience for levels 2 to 750,
// manual costs for keys 2 to 1026, and enhancement for keys 2 to 17.
TEST(PackagedTables, LevelTableCoversEveryLevelAndManualCost) {
    data::LoadConfig& config = RealConfig();
    float previous = 0;
    for (int level = 2; level <= 750; ++level) {
        auto it = config.levelup.find(std::to_string(level));
        ASSERT_NE(it, config.levelup.end()) << level;
        // Two levels may cost the same, but none may cost less than the one before. The check
        // above zero is separate, because 0 would pass against the starting value.
        EXPECT_GE(it->second.level, previous) << "experience falls at level " << level;
        EXPECT_GT(it->second.level, 0) << level;
        previous = it->second.level;
    }
    // A new character levels quickly: the first steps cost a handful of fights.
    auto first = config.GetMonster("1000001");
    ASSERT_TRUE(first);
    // The quotient is the number of wins over the first monster that level 2 costs: at 10
    // experience a win, the row may ask for 30 at most.
    EXPECT_LE(config.levelup.at("2").level / first->Exp(), 3.0f);
    for (int key = 2; key <= 1026; ++key) {
        const core::LevelUp& lu = config.levelup.at(std::to_string(key));
        EXPECT_GT(lu.book789, 0) << key;
        EXPECT_GT(lu.book9gold, 0) << key;
    }
    // Enhancement +0 to +14 read rows 2 to 16: falling success, rising multiplier.
    for (int key = 2; key <= 16; ++key) {
        // Each row is compared with the next, so key 16 also reads row 17. The success rate may
        // stay level between two rows; the multiplier has to rise strictly.
        const core::LevelUp& a = config.levelup.at(std::to_string(key));
        const core::LevelUp& b = config.levelup.at(std::to_string(key + 1));
        EXPECT_GE(a.intensifyRate, b.intensifyRate) << key;
        EXPECT_LT(a.intensifyValue, b.intensifyValue) << key;
        EXPECT_GT(a.intensifyRate, 0) << key;
    }
    // A piece at +0 keeps the base stats it was made with: the first enhancement never
    // lowers them.
    EXPECT_EQ(config.levelup.at("2").intensifyValue, 1.0f);
}

TEST(PackagedTables, SectTableHasSixRowsOfGrowthFactors) {
    std::vector<std::string> rows =
        core::SplitCopies(*RealResources().LoadText("Config/PlayerArt"), '#');
    // One header row and six sects are needed before the rows can be indexed below.
    ASSERT_GE(rows.size(), 7u);
    const char* names[] = {"少林", "星宿", "天山", "明教", "慕容", "丐帮"};
    for (int art = 0; art < 6; ++art) {
        // The sect number counts from 0 and the header takes row 0, so sect 0 stands in row 1 and
        // sect 5 in row 6.
        auto cols = core::SplitCopies(rows[1 + art], ',');
        ASSERT_GE(cols.size(), 17u) << art;
        EXPECT_EQ(cols[1], names[art]);
        // Columns 10 to 16 must all be above zero; three of them also have an upper bound, checked
        // after the loop.
        for (int c = 10; c <= 16; ++c) {
            float v = std::stof(cols[c]);
            EXPECT_GT(v, 0) << art << " column " << c;
        }
        // The sect panel fills its bars by these divisors; a full bar is the most.
        EXPECT_LE(std::stof(cols[10]), 30);
        EXPECT_LE(std::stof(cols[12]), 80);
        EXPECT_LE(std::stof(cols[15]), 0.1);
    }
}

// Both lists are stored compressed and split differently once unpacked: banned words by "+", names
// by "^".
TEST(PackagedTables, NameListsDecompressAndNoDefaultNameIsBanned) {
    std::string banned = *RealResources().LoadText("Config/Names2");
    std::string names = *RealResources().LoadText("Config/Names");
    // rfind with start 0 can only match at the very beginning, so a result of 0 means that the
    // text starts with the prefix.
    EXPECT_EQ(banned.rfind(core::EncryptionCode::kCompressedPrefix, 0), 0u);
    EXPECT_EQ(names.rfind(core::EncryptionCode::kCompressedPrefix, 0), 0u);
    auto words = core::SplitCopies(core::EncryptionCode::DecompressString(banned), '+');
    auto list = core::SplitCopies(core::EncryptionCode::DecompressString(names), '^');
    // Without these floors an empty list, or one split by the wrong character, would let the loops
    // below pass with next to nothing to check.
    ASSERT_GT(words.size(), 10u);
    ASSERT_GT(list.size(), 50u);
    for (const std::string& w : words)
        EXPECT_FALSE(w.empty()) << "an empty banned word matches every name";
    for (const std::string& n : list) {
        // The naming panel allows one to seven characters.
        std::size_t chars = 0;
        // In UTF-8 the bytes after the first of a character have the form 10xxxxxx. Counting the
        // others counts characters: "慕容" is six bytes and gives 2.
        for (unsigned char c : n) chars += (c & 0xC0) != 0x80;
        EXPECT_GE(chars, 1u);
        EXPECT_LE(chars, 7u) << n;
        // A banned word counts wherever it stands in the name, not just when the two are equal.
        for (const std::string& w : words)
            EXPECT_EQ(n.find(w), std::string::npos) << n << " holds " << w;
    }
}

// The names here are fixed points that must hold in the packaged table at the stated manual and
// skill position, so moving a skill to another row fails even if its name is kept.
TEST(PackagedTables, ManualsCarryTheSkillsTheRulesName) {
    data::LoadConfig& config = RealConfig();
    auto role = NewRole();
    core::LiveRole::Scope scope(role);
    ASSERT_TRUE(config.LoadSkill(1).ok);
    core::Player& p = *role;
    EXPECT_NE(p.heart8.nickName.find("阴阳"), std::string::npos);
    // The role has VIP level 0, and the name in this place depends on it: from VIP 8 on it would
    // be "真·天罚".
    EXPECT_EQ(p.heart8.skill1.nickName, "天罚");
    EXPECT_EQ(p.heart9.skill1.nickName, "不死之身");
    EXPECT_EQ(p.heart6.skill2.nickName, "复活青炎");
    EXPECT_EQ(p.heart7.skill4.nickName, "浮舟一掷");
    EXPECT_NE(p.heart9.skill1.introduce.find("被动"), std::string::npos);
    EXPECT_NE(p.heart6.skill2.introduce.find("被动"), std::string::npos);
    // The sect skills of the skill page: three per sect, marked for disciples.
    struct SectSkill {
        // The sect number from 0 to 5, as the skill row stores it in targetCount.
        int art;
        const core::Skill* skill;
    } sect[] = {
        {0, &p.heart2.skill1}, {0, &p.heart3.skill3}, {0, &p.heart5.skill1}, {1, &p.heart2.skill2},
        {1, &p.heart8.skill2}, {1, &p.heart3.skill4}, {2, &p.heart7.skill1}, {2, &p.heart4.skill1},
        {2, &p.heart2.skill3}, {3, &p.heart2.skill4}, {3, &p.heart4.skill2}, {3, &p.heart6.skill1},
        {4, &p.heart3.skill1}, {4, &p.heart4.skill3}, {4, &p.heart8.skill3}, {5, &p.heart4.skill4},
        {5, &p.heart3.skill2}, {5, &p.heart8.skill4},
    };
    // Skills are remembered by address, so the second loop can tell these 18 places from the other
    // 18 of the 36 even if two skills shared a name.
    std::set<const core::Skill*> sectSet;
    for (auto& s : sect) {
        SCOPED_TRACE(s.skill->nickName);
        sectSet.insert(s.skill);
        EXPECT_EQ(s.skill->targetCount, s.art);
        EXPECT_NE(s.skill->introduce.find("弟子可以学习"), std::string::npos);
    }
    // Counts along with the list of manuals, which is in manual order.
    int k = 0;
    for (core::Heart* h : Hearts(p)) {
        ++k;
        EXPECT_EQ(h->heartIndex, k);
        for (core::Skill* s : {&h->skill1, &h->skill2, &h->skill3, &h->skill4}) {
            EXPECT_EQ(s->heartIndex, k) << s->nickName;
            // The rule is checked from the other side too: a skill outside the table above must
            // hold -1 and must not carry the disciple phrase, or it would be marked for a sect by
            // mistake.
            if (!sectSet.count(s)) {
                EXPECT_EQ(s->targetCount, -1) << s->nickName;
                EXPECT_EQ(s->introduce.find("弟子可以学习"), std::string::npos) << s->nickName;
            }
        }
    }
    // The drop groups of the stage panel name one book per sect and group.
    for (const char* book : {"技能·不败佛指", "技能·金光乍现", "技能·摩诃无量"}) {
        bool found = false;
        // Catalogue keys are ids, so finding a name means going through the items; one match is
        // enough.
        for (auto& [id, item] : config.library) found |= item.nickName == book;
        EXPECT_TRUE(found) << book;
    }
}

TEST(PackagedTables, FoodsMatchTheQuickEatFilter) {
    data::LoadConfig& config = RealConfig();
    // The names the plan offers. The comparison below runs both ways: a level 20 food not listed
    // here fails, and so does a listed food of another level.
    std::set<std::string> quick = {"面包", "汉堡",   "炒面",   "煎饼",     "烧鸡",
                                   "牛排", "蛋炒饭", "咖喱饭", "青椒肉丝", "鱼香肉丝"};
    int foods = 0;
    for (auto& [id, item] : config.library) {
        // A made type of 26 marks a food; the other items have no part in this rule.
        if (item.madeType != 26) continue;
        ++foods;
        EXPECT_NE(item.introduce.find("恢复精力"), std::string::npos) << item.nickName;
        // The quick-eat plan offers exactly the foods of its table (level 20).
        EXPECT_EQ(item.level == 20, quick.count(item.nickName) == 1) << item.nickName;
    }
    // The exact count makes an added or removed food show up here, where the list above can be
    // brought in line with it.
    EXPECT_EQ(foods, 12);
}

TEST(PackagedTables, GemsFollowTheIdRuleAndShowTheirValues) {
    data::LoadConfig& config = RealConfig();
    for (int kind = 1; kind <= 25; ++kind) {
        for (int level = 1; level <= 15; ++level) {
            // The id is built from kind and level: kind 7 at level 7 gives 9000000 + 7000 + 7 =
            // 9007007, the gem checked by name at the end.
            std::string id = std::to_string(9000000 + 1000 * kind + level);
            auto it = config.library.find(id);
            ASSERT_NE(it, config.library.end()) << id;
            const core::Item& gem = it->second;
            EXPECT_EQ(gem.bigtype, 3) << id;
            EXPECT_EQ(gem.quality, level) << id;
            // An item without a gem value holds -1 here, so a positive number shows that the value
            // column was read.
            EXPECT_GT(gem.hole1, 0) << id;
            // The loader replaces a placeholder only when the gem has that value. One left in the
            // text means a row that mentions a value it does not have.
            EXPECT_EQ(gem.introduce.find("ef1"), std::string::npos) << id;
            EXPECT_EQ(gem.introduce.find("ef2"), std::string::npos) << id;
            EXPECT_TRUE(gem.smalltype >= 1 && gem.smalltype <= 11) << id;
            // The element conversion writes codes 08-12, or 18-22 for crystals ("晶石").
            bool crystal = gem.nickName.find("晶石") != std::string::npos;
            EXPECT_EQ(crystal, kind >= 18 && kind <= 22) << id;
        }
    }
    EXPECT_EQ(config.library.at("9007007").nickName, "七级体力宝石");
    EXPECT_EQ(config.library.at("9003001").nickName, "一级生命宝石");
}

// ---------------------------------------------------------------------------
// Monster table
// ---------------------------------------------------------------------------

TEST(MonsterTable, RowsBelowThirtyColumnsAreSkipped) {
    Tables t;
    // The first row ends at column 28, the second has the full 39 columns, and the closing "#"
    // leaves an empty piece that must not count as a row.
    t.texts["Config/MonsterTable"] =
        "h#h#h#" + MonsterLine("1", {}, 29) + "#" + MonsterLine("2") + "#";
    data::LoadConfig config(t.Source());
    ASSERT_TRUE(config.LoadMonster().ok);
    EXPECT_FALSE(config.GetMonster("1").has_value());
    EXPECT_TRUE(config.GetMonster("2").has_value());
    EXPECT_FALSE(config.GetMonster("3").has_value());
    EXPECT_EQ(config.monster.size(), 1u);
}

// All four rows are valid monsters, so only their position can keep the first three out: rows 0 to
// 2 are headers whatever they hold.
TEST(MonsterTable, HeaderRowsAreNotData) {
    Tables t;
    t.texts["Config/MonsterTable"] =
        MonsterLine("1") + "#" + MonsterLine("2") + "#" + MonsterLine("3") + "#" + MonsterLine("4");
    data::LoadConfig config(t.Source());
    ASSERT_TRUE(config.LoadMonster().ok);
    EXPECT_EQ(config.monster.size(), 1u);
    EXPECT_TRUE(config.GetMonster("4").has_value());
}

// The bound itself belongs to the bosses: 4.95 is one and 4.94 is not.
TEST(MonsterTable, BossFromQuality495) {
    struct Case {
        const char* quality;
        bool boss;
    } cases[] = {{"4.95", true}, {"4.94", false}, {"5", true}, {"1", false}};
    for (const Case& c : cases) {
        // Each case gets its own tables and loader, because loading the same id twice into one
        // loader is an error.
        Tables t;
        t.texts["Config/MonsterTable"] = "h#h#h#" + MonsterLine("1", {{5, c.quality}});
        data::LoadConfig config(t.Source());
        ASSERT_TRUE(config.LoadMonster().ok);
        EXPECT_EQ(config.GetMonster("1")->boss, c.boss) << "quality " << c.quality;
    }
}

// Columns 1 to 6 name the sects in order. Anything outside that range, below or above, gives no
// sect and is not an error.
TEST(MonsterTable, SectColumnCountsFromOne) {
    struct Case {
        const char* column;
        core::Art art;
    } cases[] = {{"0", core::Art::NONE},
                 {"7", core::Art::NONE},
                 {"-1", core::Art::NONE},
                 {"1", core::Art::ShaoLin},
                 {"6", core::Art::GaiBang}};
    for (const Case& c : cases) {
        Tables t;
        t.texts["Config/MonsterTable"] = "h#h#h#" + MonsterLine("1", {{33, c.column}});
        data::LoadConfig config(t.Source());
        ASSERT_TRUE(config.LoadMonster().ok);
        EXPECT_EQ(config.GetMonster("1")->art, c.art) << "sect column " << c.column;
    }
}

TEST(MonsterTable, GetMonsterReadsEachColumnIntoItsField) {
    std::map<int, std::string> cells;
    // Each cell holds 100 plus its column, so an expected value tells which column it came from:
    // attack2 is 108, from column 8. The special cells are set after the loop, or it would
    // overwrite them.
    for (int c = 3; c <= 34; ++c) cells[c] = std::to_string(100 + c);
    cells[1] = " 77 ";  // the id is stored without its surrounding spaces
    cells[2] = "赤炎狼";
    cells[6] = "凶兽";
    cells[33] = "3";
    cells[36] = "6000101*500000^9001001*20^^70002*1000000";
    cells[37] = "烈焰吐息";
    Tables t;
    t.texts["Config/MonsterTable"] = "h#h#h#" + MonsterLine("x", cells);
    data::LoadConfig config(t.Source());
    ASSERT_TRUE(config.LoadMonster().ok);
    // The spaces around the stored id are gone, so the lookup uses the bare number.
    std::optional<core::Monster> m = config.GetMonster("77");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->id, "77");
    EXPECT_EQ(m->nickName, "赤炎狼");
    EXPECT_EQ(m->ce, 103);
    EXPECT_EQ(m->level, 104);
    EXPECT_EQ(m->quality, 105);
    EXPECT_EQ(m->introduce, "凶兽");
    EXPECT_EQ(m->attack2, 108);
    EXPECT_EQ(m->defence2, 109);
    EXPECT_EQ(m->maxHp2, 110);
    EXPECT_EQ(m->hp, 110);  // column 11 is read, then set to the maximum
    EXPECT_EQ(m->hitRate, 112);
    EXPECT_EQ(m->dodge, 113);
    EXPECT_EQ(m->crit, 114);
    EXPECT_EQ(m->critRisistance, 115);
    EXPECT_EQ(m->hpReply, 116);
    EXPECT_EQ(m->luck, 117);
    EXPECT_EQ(m->notAttack, 128);
    EXPECT_EQ(m->Gold(), 129);
    EXPECT_EQ(m->yB(), 130);
    EXPECT_EQ(m->MB, 131);
    EXPECT_EQ(m->friendValue, 132);
    EXPECT_EQ(m->art, core::Art::TianShan);
    EXPECT_EQ(m->Exp(), 134);
    // No cell of the row holds 1.5, so this is a value the record gets without the table.
    EXPECT_EQ(m->critTime, 1.5f);
    // Follows from the quality of 105, well above the bound of 4.95.
    EXPECT_TRUE(m->boss);
    // An empty piece between separators is no drop entry.
    EXPECT_EQ(m->droplist,
              (std::vector<std::string>{"6000101*500000", "9001001*20", "70002*1000000"}));
    EXPECT_EQ(m->skill, "烈焰吐息");
}

// Drops gives the entries already split, while GetMonster gives them as text. The two views have
// to agree entry by entry, with the empty piece between "^^" left out of both.
TEST(MonsterTable, DropEntriesAreSplitOnceAtLoadAsGetMonsterListsThem) {
    Tables t;
    t.texts["Config/MonsterTable"] =
        "h#h#h#" + MonsterLine("7", {{36, "6000101*500000^^9001001*+20^70002*1000000"}});
    data::LoadConfig config(t.Source());
    ASSERT_TRUE(config.LoadMonster().ok);
    // The result is a pointer to the entries, and null means that no monster has the id.
    const std::vector<data::DropEntry>* drops = config.Drops("7");
    ASSERT_NE(drops, nullptr);
    std::vector<std::string> texts;
    for (const data::DropEntry& e : *drops) texts.push_back(e.text);
    EXPECT_EQ(texts, config.GetMonster("7")->droplist) << "the same entries in the same order";
    ASSERT_EQ(drops->size(), 3u);
    EXPECT_EQ((*drops)[1].id, "9001001");
    EXPECT_EQ((*drops)[1].chance, 20) << "a leading + is allowed, as a fight reads it";
    EXPECT_EQ((*drops)[2].id, "70002");
    EXPECT_EQ((*drops)[2].chance, 1000000);
    EXPECT_EQ(config.Drops("8"), nullptr) << "no row, no entries";
}

// The chance must be a whole number right after the star, and the id must not be empty. An entry
// that does not split makes the load of its table fail, so this rule decides which tables are
// accepted.
TEST(MonsterTable, ADropEntryIsAnIdAndAWholeChance) {
    struct Row {
        const char* entry;
        bool splits;
        const char* why;
    };
    const Row rows[] = {
        {"6000501*60000", true, "the usual entry"},
        {"6000501*+5", true, "a leading plus"},
        {"6000501", false, "no star"},
        {"*60000", false, "no id"},
        {"6000501*", false, "no chance"},
        {"6000501*6.5", false, "a chance that is not whole"},
        {"6000501* 5", false, "a space before the chance"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(data::SplitDropEntry(r.entry).has_value(), r.splits) << r.why;
}

// An empty cell is a valid drop column: the monster loads and its list is empty, where a text
// without a star would be refused.
TEST(MonsterTable, EmptyDropColumnGivesNoDrops) {
    Tables t;
    t.texts["Config/MonsterTable"] = "h#h#h#" + MonsterLine("1", {{36, ""}});
    data::LoadConfig config(t.Source());
    ASSERT_TRUE(config.LoadMonster().ok);
    EXPECT_TRUE(config.GetMonster("1")->droplist.empty());
}

// Each call gives the caller a record of its own. A fight may lower the health or add drops
// without changing what the next call returns: the second record is back at 500, the row's
// maximum.
TEST(MonsterTable, EachCallParsesAFreshRecord) {
    Tables t;
    t.texts["Config/MonsterTable"] = "h#h#h#" + MonsterLine("1", {{10, "500"}});
    data::LoadConfig config(t.Source());
    ASSERT_TRUE(config.LoadMonster().ok);
    core::Monster a = *config.GetMonster("1");
    a.hp = 1;
    a.defence2 = 99;
    a.droplist.push_back("x*1");
    core::Monster b = *config.GetMonster("1");
    EXPECT_EQ(b.hp, 500);
    EXPECT_EQ(b.defence2, 0);
    EXPECT_TRUE(b.droplist.empty());
}

// ---------------------------------------------------------------------------
// Item catalogue and stages
// ---------------------------------------------------------------------------

TEST(ItemTable, AnItemByNameIsTheFirstRowOfThatName) {
    Tables t;
    // The name occurs twice and the later row has the smaller id, so a search in id order would
    // find 6000100 and a search in table order finds 6000101.
    t.texts["Config/BaseProp"] = "h#h#h#" + ItemLine({{1, "6000102"}, {2, "回春丹"}}) + "#" +
                                 ItemLine({{1, "6000101"}, {2, "五行金刚符"}}) + "#" +
                                 ItemLine({{1, "6000100"}, {2, "五行金刚符"}}) + "#";
    data::LoadConfig config(t.Source());
    ASSERT_TRUE(config.LoadLibrary().ok);
    const core::Item* first = config.FirstItemNamed("五行金刚符");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->id, "6000101") << "table order, not id order";
    EXPECT_EQ(config.FirstItemNamed("无名"), nullptr);
    // A catalogue changed by hand is still searched by its rows.
    config.library.at("6000101").nickName = "破损的符";
    ASSERT_NE(config.FirstItemNamed("五行金刚符"), nullptr);
    EXPECT_EQ(config.FirstItemNamed("五行金刚符")->id, "6000100");
    ASSERT_NE(config.FirstItemNamed("破损的符"), nullptr);
    EXPECT_EQ(config.FirstItemNamed("破损的符")->id, "6000101");
}

// A row whose column 14 is 3 is a gem, and column 18 tells how many values it has. Each value is
// multiplied by 1.007235, and the text shows it without its fraction. The three rows cover two
// values, one value and no gem.
TEST(ItemTable, GemHoleValuesAndPlaceholders) {
    Tables t;
    t.texts["Config/BaseProp"] =
        "h#h#h#" +
        ItemLine({{1, "9002005"},
                  {5, "攻击ef1，防御ef2，再次ef1"},
                  {14, "3"},
                  {18, "2"},
                  {19, "100"},
                  {20, "200"}}) +
        "#" +
        ItemLine({{1, "9006005"}, {5, "攻击ef1 ef2"}, {14, "3"}, {18, "1"}, {19, "1000"}}, 20) +
        "#" + ItemLine({{1, "6000101"}, {5, "恢复ef1"}, {14, "2"}, {18, "2"}}, 19) + "#";
    data::LoadConfig config(t.Source());
    data::ConfigResult r = config.LoadLibrary();
    ASSERT_TRUE(r.ok) << r.error;

    const core::Item& two = config.library.at("9002005");
    EXPECT_FLOAT_EQ(two.hole1, 100 * 1.007235f);
    EXPECT_FLOAT_EQ(two.hole2, 200 * 1.007235f);
    EXPECT_NEAR(two.hole1, 100.7235, 1e-4);
    EXPECT_NEAR(two.hole2, 201.447, 1e-3);
    // The fraction is cut, not rounded: 100.7235 is shown as 100, though rounding would give 101.
    // Both places of ef1 are filled.
    EXPECT_EQ(two.introduce, "攻击100，防御201，再次100");

    // One value only: column 20 is not read and "ef2" stays as written.
    const core::Item& one = config.library.at("9006005");
    EXPECT_NEAR(one.hole1, 1007.235, 1e-3);
    // -1 stands for a value the gem does not have. This row ends at column 19, so reading a second
    // value would have failed the load.
    EXPECT_EQ(one.hole2, -1);
    EXPECT_EQ(one.introduce, "攻击1007 ef2");

    // Not a gem: no hole values, no replacement, column 19 not needed.
    const core::Item& food = config.library.at("6000101");
    EXPECT_EQ(food.hole1, -1);
    EXPECT_EQ(food.hole2, -1);
    EXPECT_EQ(food.introduce, "恢复ef1");
}

// The numeric cells mostly differ from one another, so a value read from a neighbouring column
// shows up as a wrong number.
TEST(ItemTable, ColumnsBecomeTheirFields) {
    Tables t;
    t.texts["Config/BaseProp"] = "h#h#h#" + ItemLine({{1, "6000301"},
                                                      {2, "神行の散"},
                                                      {3, "60"},
                                                      {4, "6"},
                                                      {5, "光速"},
                                                      {8, "7"},
                                                      {9, "1"},
                                                      {10, "-1"},
                                                      {11, "2000"},
                                                      {12, "30"},
                                                      {13, "40"},
                                                      {14, "2"},
                                                      {15, "25"},
                                                      {16, "特殊"},
                                                      {18, "12"}});
    data::LoadConfig config(t.Source());
    ASSERT_TRUE(config.LoadLibrary().ok);
    const core::Item& it = config.library.at("6000301");
    EXPECT_EQ(it.id, "6000301");
    EXPECT_EQ(it.nickName, "神行の散");
    EXPECT_EQ(it.level, 60);
    EXPECT_EQ(it.quality, 6);
    EXPECT_EQ(it.introduce, "光速");
    EXPECT_EQ(it.sale, 7);
    EXPECT_TRUE(it.use);
    EXPECT_EQ(it.getInShop, -1);
    EXPECT_EQ(it.yBprice, 2000);
    EXPECT_EQ(it.MBprice, 30);
    EXPECT_EQ(it.price, 40);
    EXPECT_EQ(it.bigtype, 2);
    EXPECT_EQ(it.madeType, 25);
    EXPECT_EQ(it.typeIntroduce, "特殊");
    EXPECT_EQ(it.smalltype, 12);
    EXPECT_EQ(it.count, 1);
}

TEST(MapTable, ReadsStagesInTableOrder) {
    Tables t;
    // The first stage has the larger id and comes first, a piece holding only a line break
    // follows, then a second stage. The result shows that order is kept and that the blank piece
    // is no stage.
    t.texts["Config/BaseMap"] = "h#h#" +
                                MapLine({{1, "5030001"},
                                         {2, "英雄墓园"},
                                         {3, "2"},
                                         {4, "12"},
                                         {5, "2000001//3+2000002//1"},
                                         {7, "5"},
                                         {8, "第一行\\n第二行"},
                                         {9, "3"}}) +
                                "#\n#" + MapLine({{1, "5010001"}});
    data::LoadConfig config(t.Source());
    ASSERT_TRUE(config.LoadMap().ok);
    ASSERT_EQ(config.map.size(), 2u);
    const core::Map& m = config.map[0];
    EXPECT_EQ(m.id, "5030001");
    EXPECT_EQ(m.nickName, "英雄墓园");
    EXPECT_EQ(m.maptype, 2);
    EXPECT_EQ(m.level, 12);
    // The doubled slashes in the table come out as single ones, the form in which a wave part is
    // split into id and count.
    EXPECT_EQ(m.monsterID, "2000001/3+2000002/1");
    EXPECT_EQ(m.plant, "5");
    EXPECT_EQ(m.introduce, "第一行\n第二行");
    EXPECT_EQ(m.LimitCount(), 3);
    EXPECT_EQ(config.map[1].id, "5010001");
}

// A key may have a line break and spaces around it. Numbers may have spaces, a plus sign, a
// fraction or an exponent: "1e3" is read as 1000 and " 5 " as 5.
TEST(LevelTable, KeysAreTrimmedAndNumbersReadLikeThePlatform) {
    Tables t;
    t.texts["Config/LevelUp"] =
        "h#\n 2 ," +
        Join({"1e3", " 5 ", "+7", "0.5", "-3", "1", "1", "1", "1", "1", "1", "1", "1", "1"}, ",") +
        "#\n";
    data::LoadConfig config(t.Source());
    data::ConfigResult r = config.LoadLeveUp();
    ASSERT_TRUE(r.ok) << r.error;
    const core::LevelUp& lu = config.levelup.at("2");
    EXPECT_EQ(lu.level, 1000);
    EXPECT_EQ(lu.book135, 5);
    EXPECT_EQ(lu.book246, 7);
    EXPECT_EQ(lu.book789, 0.5f);
    EXPECT_EQ(lu.pet, -3);
}

// ---------------------------------------------------------------------------
// Broken tables
// ---------------------------------------------------------------------------

TEST(LoadErrors, BrokenRowNamesTableRowAndColumn) {
    // Rows and columns in the messages count from 0, headers included. An item table has three
    // headers, so its first item is row 3 and its second row 4; a row of 12 columns ends at column
    // 11, so column 12 is the one reported missing.
    struct Case {
        const char* name;
        const char* path;
        // The whole text of the table. A table split by "#" may end in a blank piece, but one
        // split by "&" may not: there an empty piece is an error, at the end as well as in the
        // middle.
        std::string text;
        // A part of the message, not all of it, so a case can leave out what it does not test. The
        // value 1e39 is refused because it exceeds the largest float, about 3.4e38.
        std::string expected;
    } cases[] = {
        {"item price not a number", "Config/BaseProp",
         "h#h#h#" + ItemLine({}) + "#" + ItemLine({{1, "7"}, {11, "abc"}}),
         "Config/BaseProp row 4 column 11 (yBprice): \"abc\" is not a number"},
        {"item row too short", "Config/BaseProp", "h#h#h#" + ItemLine({}, 12),
         "Config/BaseProp row 3 column 12 (MBprice): missing, the row has 12 columns"},
        {"gem without its value", "Config/BaseProp", "h#h#h#" + ItemLine({{14, "3"}}, 19),
         "Config/BaseProp row 3 column 19 (hole1): missing"},
        {"small type not whole", "Config/BaseProp", "h#h#h#" + ItemLine({{18, "1.5"}}),
         "Config/BaseProp row 3 column 18 (smalltype): \"1.5\" is not a whole number"},
        {"monster of 35 columns", "Config/MonsterTable", "h#h#h#" + MonsterLine("1", {}, 35),
         "Config/MonsterTable row 3: 35 columns, a monster needs 38"},
        {"monster attack text", "Config/MonsterTable", "h#h#h#" + MonsterLine("1", {{8, "强"}}),
         "Config/MonsterTable row 3 column 8 (attack2): \"强\" is not a number"},
        {"monster drop without chance", "Config/MonsterTable",
         "h#h#h#" + MonsterLine("1", {{36, "6000101"}}),
         "Config/MonsterTable row 3 column 36 (droplist): drop entry \"6000101\""},
        {"monster infinite value", "Config/MonsterTable",
         "h#h#h#" + MonsterLine("1", {{10, "1e39"}}),
         "column 10 (maxHp2): \"1e39\" is not a number"},
        {"level number", "Config/LevelUp", "h#" + LevelLine("2", {{4, "五"}}),
         "Config/LevelUp row 1 column 4 (book789): \"五\" is not a number"},
        {"level empty number", "Config/LevelUp", "h#" + LevelLine("2", {{6, ""}}),
         "Config/LevelUp row 1 column 6 (gold): \"\" is not a number"},
        {"stage kind", "Config/BaseMap", "h#h#" + MapLine({{3, "boss"}}),
         "Config/BaseMap row 2 column 3 (maptype): \"boss\" is not a whole number"},
        {"partner empty row", "A_New_Config/Prop", PropLine("1") + "&&" + PropLine("2"),
         "A_New_Config/Prop row 1: empty row"},
        {"partner trailing separator", "A_New_Config/Prop", PropLine("1") + "&",
         "A_New_Config/Prop row 1: empty row"},
        {"partner price", "A_New_Config/Prop", PropLine("1", {{3, "1.5"}}),
         "A_New_Config/Prop row 0 column 3 (LSprice): \"1.5\" is not a whole number"},
        {"partner growth", "A_New_Config/Exp", "0^0^0&1^五十^5",
         "A_New_Config/Exp row 1 column 1 (experience)"},
        {"job prestige", "A_New_Config/JobPanel", "0^平民^0",
         "A_New_Config/JobPanel row 0 column 3 (prestige): missing"},
        {"missing table", "Config/BaseMap", "", "Config/BaseMap: resource not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OwnContext own;
        // Only one table is replaced in a set that otherwise loads, so the error can come from
        // that table alone.
        Tables t = MinimalTables();
        // The missing-table case is recognised by its expected message. It needs the entry
        // removed, since an empty text would still be a resource that was found.
        if (c.expected.find("resource not found") != std::string::npos)
            t.texts.erase(c.path);
        else
            t.texts[c.path] = c.text;
        data::LoadConfig config(t.Source());
        data::ConfigResult r = config.Init();
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find(c.expected), std::string::npos) << "error was: " << r.error;
    }
}

// Keys are compared after trimming, so " 5" repeats "5". The message names both places: with three
// header rows, the third monster is row 5 and the first is row 3.
TEST(LoadErrors, DuplicateIdsFail) {
    struct Case {
        const char* path;
        std::string text;
        std::string expected;
    } cases[] = {
        {"Config/MonsterTable",
         "h#h#h#" + MonsterLine("5") + "#" + MonsterLine("6") + "#" + MonsterLine(" 5"),
         "Config/MonsterTable row 5 column 1 (id): duplicate id \"5\", first in row 3"},
        {"Config/LevelUp", "h#" + LevelLine("2") + "#" + LevelLine(" 2 "),
         "Config/LevelUp row 2 column 0 (key): duplicate id \"2\", first in row 1"},
        {"Config/BaseProp", "h#h#h#" + ItemLine({{1, "9"}}) + "#" + ItemLine({{1, "9"}}),
         "Config/BaseProp row 4 column 1 (id): duplicate id \"9\", first in row 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        OwnContext own;
        Tables t = MinimalTables();
        t.texts[c.path] = c.text;
        data::LoadConfig config(t.Source());
        data::ConfigResult r = config.Init();
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find(c.expected), std::string::npos) << "error was: " << r.error;
    }
}

// A second Init adds to what the loader already holds and does not start afresh, so the first
// monster id clashes with itself. The message says "already loaded" because the earlier row
// belongs to another load.
TEST(LoadErrors, SecondInitFailsOnItsOwnKeys) {
    OwnContext own;
    Tables t = MinimalTables();
    data::LoadConfig config(t.Source());
    ASSERT_TRUE(config.Init().ok);
    data::ConfigResult again = config.Init();
    EXPECT_FALSE(again.ok);
    EXPECT_NE(again.error.find("duplicate id \"1000001\", already loaded"), std::string::npos)
        << again.error;
    EXPECT_EQ(config.monster.size(), 1u);
}

// The second item row has a bad quality cell. Tables before it in the load order stay, the broken
// one leaves nothing behind, and those after it are not read.
TEST(LoadErrors, FailedTableKeepsWhatTheLoaderHeld) {
    OwnContext own;
    Tables t = MinimalTables();
    t.texts["Config/BaseProp"] =
        "h#h#h#" + ItemLine({{1, "1"}}) + "#" + ItemLine({{1, "2"}, {4, "?"}});
    data::LoadConfig config(t.Source());
    EXPECT_FALSE(config.Init().ok);
    EXPECT_EQ(config.monster.size(), 1u);  // loaded before the catalogue
    EXPECT_TRUE(config.library.empty());   // the good first row is not kept either
    EXPECT_TRUE(config.map.empty());       // never reached
    // The failure came before the point at which Init makes the loader current, so none is.
    EXPECT_EQ(services::Services().Live<data::LoadConfig>(), nullptr);
}

// The partner table breaks at column 7, late in the load. By then the loader is already current
// and the job table is in, so even a failed Init can leave a current loader.
TEST(LoadErrors, InitMakesTheLoaderCurrentBeforeThePartnerCatalogue) {
    OwnContext own;
    Tables t = MinimalTables();
    // The inner block ends the loader's life before the last check, while the context goes on.
    t.texts["A_New_Config/Prop"] = PropLine("1", {{7, "x"}});
    {
        data::LoadConfig config(t.Source());
        EXPECT_FALSE(config.Init().ok);
        EXPECT_EQ(services::Services().Live<data::LoadConfig>(), &config);
        EXPECT_EQ(config.joblist.size(), 2u);
        EXPECT_TRUE(config.itemlist.empty());
    }
    // A loader that goes away is no longer the current one.
    EXPECT_EQ(services::Services().Live<data::LoadConfig>(), nullptr);
}

// ---------------------------------------------------------------------------
// Partner catalogue
// ---------------------------------------------------------------------------

TEST(PartnerCatalogue, GetItemReturnsIndependentCopies) {
    OwnContext own;
    Tables t = MinimalTables();
    // Two entries share an id here and the load still succeeds: the partner catalogue allows
    // repeats, unlike the monster, level and item tables.
    t.texts["A_New_Config/Prop"] = PropLine("50101") + "&" + PropLine("50101", {{1, "第二个"}});
    data::LoadConfig config(t.Source());
    ASSERT_TRUE(config.Init().ok);
    std::optional<core::Item2> a = config.GetItem("50101");
    std::optional<core::Item2> b = config.GetItem("50101");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->nick, "强化石");  // the first entry with the id
    // The first copy is changed so that the checks below can show that neither the second copy nor
    // the stored entry shares its data.
    a->count = 99;
    a->nick = "改";
    EXPECT_EQ(b->count, 0);
    EXPECT_EQ(b->nick, "强化石");
    EXPECT_EQ(config.itemlist[0].nick, "强化石");
    EXPECT_EQ(config.itemlist[0].count, 0);
    EXPECT_EQ(a->LSprice, 100);
    EXPECT_EQ(a->att, 5);
    EXPECT_EQ(a->shop, 1);
    EXPECT_FALSE(config.GetItem("404").has_value());
}

// ---------------------------------------------------------------------------
// Cultivation manuals
// ---------------------------------------------------------------------------

TEST(LoadSkill, MaxLevelFollowsTheRoleLevel) {
    // The limit changes between role levels 275 and 276: up to 275 it is 4096, and at 276 it is
    // 8192. It applies to all nine manuals alike.
    struct Case {
        float level;
        float maxLevel;
    } cases[] = {{275, 4096}, {276, 8192}, {1, 4096}};
    for (const Case& c : cases) {
        Tables t = MinimalTables();
        data::LoadConfig config(t.Source());
        auto role = NewRole(c.level);
        core::LiveRole::Scope scope(role);
        // The argument 0 keeps the progress stored on the role; 1 starts the manuals afresh, as
        // for a new character.
        ASSERT_TRUE(config.LoadSkill(0).ok);
        for (core::Heart* h : Hearts(*role))
            EXPECT_EQ(h->maxLevel, c.maxLevel) << "role level " << c.level;
    }
}

// Progress is the role's and wording is the table's: levels and learned flags survive the load,
// while names, ids, texts and learn levels are replaced.
TEST(LoadSkill, StoredManualsKeepLevelsAndLearnedFlags) {
    Tables t = MinimalTables();
    data::LoadConfig config(t.Source());
    auto role = NewRole(100);
    role->heart3.CurrentLevel(321);
    role->heart3.use = true;
    // An outdated name, set here to show that the load overwrites it.
    role->heart3.nickName = "旧名";
    role->heart3.skill2.level = 33;
    role->heart3.skill2.use = true;
    role->heart3.cMin = 1024;  // page state is not saved, so the deep copy drops it
    core::LiveRole::Scope scope(role);
    ASSERT_TRUE(config.LoadSkill(0).ok);
    const core::Heart& h = role->heart3;
    EXPECT_EQ(h.CurrentLevel(), 321);
    EXPECT_TRUE(h.use);
    EXPECT_EQ(h.nickName, "心法3");
    EXPECT_EQ(h.id, "2003");
    EXPECT_EQ(h.introduce, "介绍3");
    // The table gives 10 times the manual number, so 30 for manual 3.
    EXPECT_EQ(h.learnLevel, 30);
    EXPECT_EQ(h.cMin, 0);
    EXPECT_EQ(h.skill2.level, 33);
    EXPECT_TRUE(h.skill2.use);
    EXPECT_EQ(h.skill2.nickName, "技能3-2");
    EXPECT_EQ(h.skill2.id, "2032");
    EXPECT_EQ(h.skill2.introduce, "第一行\n第二行");
    EXPECT_EQ(h.skill2.targetCount, 3);
    EXPECT_FALSE(h.skill2.main);
    EXPECT_TRUE(h.skill1.main);
    EXPECT_EQ(h.skill1.heartIndex, 3);
    // A manual that was not learned stays so; the flag of manual 3 does not spread.
    EXPECT_FALSE(role->heart4.use);
}

// The progress set on manual 1 must be gone after a load with 1. Manuals go back to level 0 but
// their skills to level 1, and neither counts as learned.
TEST(LoadSkill, NewCharacterStartsEveryManualAtLevelZero) {
    Tables t = MinimalTables();
    data::LoadConfig config(t.Source());
    auto role = NewRole();
    role->heart1.CurrentLevel(50);
    role->heart1.use = true;
    role->heart1.skill1.level = 9;
    core::LiveRole::Scope scope(role);
    ASSERT_TRUE(config.LoadSkill(1).ok);
    int k = 0;
    for (core::Heart* h : Hearts(*role)) {
        ++k;
        EXPECT_EQ(h->CurrentLevel(), 0);
        EXPECT_FALSE(h->use);
        EXPECT_EQ(h->heartIndex, k);
        EXPECT_EQ(h->skill1.level, 1);
        EXPECT_FALSE(h->skill1.use);
        EXPECT_EQ(h->skill4.heartIndex, k);
    }
}

// The manual's first skill and the role's matching skill slot are renamed together. VIP 7 still
// has the plain name, VIP 8 the higher one.
TEST(LoadSkill, HeavenPunishmentIsNamedByVipLevel) {
    struct Case {
        int vip;
        const char* name;
        const char* introStart;
    } cases[] = {{7, "天罚", "天罚降临"}, {8, "真·天罚", "是天罚的升级版本"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vip);
        Tables t = MinimalTables();
        data::LoadConfig config(t.Source());
        auto role = NewRole(100, c.vip);
        // Slot 1 holds another skill, slots 2 and 4 both hold the one that is renamed. This shows
        // that slots are matched by name and that the search ends at the first match.
        role->skill[1].nickName = "技能1-1";
        role->skill[2].nickName = "天罚";
        role->skill[4].nickName = "天罚";
        core::LiveRole::Scope scope(role);
        ASSERT_TRUE(config.LoadSkill(0).ok);
        EXPECT_EQ(role->heart8.skill1.nickName, c.name);
        EXPECT_EQ(role->heart8.skill1.introduce.rfind(c.introStart, 0), 0u);
        EXPECT_EQ(role->skill[2].nickName, c.name);
        // The slot takes the text along with the name, so both places describe the same skill.
        EXPECT_EQ(role->skill[2].introduce, role->heart8.skill1.introduce);
        EXPECT_EQ(role->skill[4].nickName, "天罚");  // only the first slot is renamed
        EXPECT_EQ(role->skill[1].nickName, "技能1-1");
    }
}

// A manual's first skill that already has the higher name keeps it against the table. Other skills
// get no such exception, as the second skill here shows, and neither do manuals whose first skill
// has another name.
TEST(LoadSkill, FirstSkillNamedForHeavenKeepsItsName) {
    Tables t = MinimalTables();
    data::LoadConfig config(t.Source());
    auto role = NewRole();
    role->heart2.skill1.nickName = "真·天罚";
    role->heart2.skill2.nickName = "天罚";
    core::LiveRole::Scope scope(role);
    ASSERT_TRUE(config.LoadSkill(0).ok);
    EXPECT_EQ(role->heart2.skill1.nickName, "真·天罚");
    EXPECT_EQ(role->heart2.skill2.nickName, "技能2-2");  // only the first skill keeps it
    EXPECT_EQ(role->heart3.skill1.nickName, "技能3-1");
}

// The load is all or nothing: the role is written only once the whole table has been read without
// error.
TEST(LoadSkill, BrokenTableLeavesTheRoleUnchanged) {
    struct Case {
        const char* name;
        std::string table;
        std::string expected;
    } cases[] = {
        {"too few rows", SkillTable(37),
         "Config/Skill: manual 9 needs rows 34 to 37, the table has 37 rows"},
        {"learn level text",
         [] {
             // Row 10 is the first row of manual 3, 2 + 4 * 2, and so one of the rows in which the
             // learn level is read.
             auto rows = core::SplitCopies(SkillTable(), '#');
             auto cols = core::SplitCopies(rows[10], ',');
             cols[4] = "三十";
             rows[10] = Join(cols, ",");
             return Join(rows, "#");
         }(),
         "Config/Skill row 10 column 4 (learnLevel): \"三十\" is not a number"},
        {"sect not whole",
         [] {
             // The bad cell is in the very last row. A load that wrote each manual as it read it
             // would have changed the first eight by then.
             auto rows = core::SplitCopies(SkillTable(), '#');
             auto cols = core::SplitCopies(rows[37], ',');
             cols[9] = "x";
             rows[37] = Join(cols, ",");
             return Join(rows, "#");
         }(),
         "Config/Skill row 37 column 9 (targetCount)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tables t = MinimalTables();
        t.texts["Config/Skill"] = c.table;
        data::LoadConfig config(t.Source());
        // At level 300 a successful load would set the limit to 8192, so the 0 checked below shows
        // that not even the limit was written.
        auto role = NewRole(300);
        role->heart1.CurrentLevel(12);
        role->heart1.nickName = "旧";
        core::LiveRole::Scope scope(role);
        // The call asks for a fresh start, which would take manual 1 from level 12 to 0. The level
        // still being 12 shows that the reset waits for a good table too.
        data::ConfigResult r = config.LoadSkill(1);
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find(c.expected), std::string::npos) << r.error;
        EXPECT_EQ(role->heart1.CurrentLevel(), 12);
        EXPECT_EQ(role->heart1.nickName, "旧");
        EXPECT_EQ(role->heart1.maxLevel, 0);
    }
}

// The table itself is valid, so the missing role alone causes the error, and it comes back as a
// result like that of a broken table.
TEST(LoadSkill, NeedsALiveRole) {
    Tables t = MinimalTables();
    data::LoadConfig config(t.Source());
    // The scope with a null role makes sure that none is live here, whatever was live before.
    core::LiveRole::Scope scope(nullptr);
    data::ConfigResult r = config.LoadSkill(1);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("no live role"), std::string::npos);
}

}  // namespace
