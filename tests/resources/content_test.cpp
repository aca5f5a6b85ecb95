// The item catalogue ("Config/BaseProp") against the rules that use it: every item a rule
// grants, sells, draws, recycles or takes exists, every good a shop lists has a price its
// buyer's currency can hold, and every name the item use gives an effect to is usable.
// A rule naming an item the catalogue lacks fails quietly in the game ("不存在的物品", a
// list shorter than it should be, a claim that pays nothing), so only this check sees it.
//
// The names come from the code, not from a list kept beside it:
//   - Calls. Every source file of the game's folders (any folder but the engine, the
//     server and the tooling, so a subsystem added later is scanned too) is read for
//     the item helpers called with a literal first argument: the catalogue's and the
//     bag's lookups (GetItem, GetBagItem, FindItem) and the rules' own grant, take and
//     count helpers (kItemHelpers). A literal of digits is an item id, any other an
//     item name. A first argument that glues a literal to a run-time value, or an id
//     computed from a number, must be covered by a generator in BuiltNames or BuiltIds,
//     which lists every value the rule produces (the generators are keyed by file, so
//     a new computation elsewhere fails until it has its own).
//   - Tables. A file that calls an item helper, or whose tables hold a catalogue name,
//     is a rule file; its tables hold the names the helpers get through a variable
//     (ladders, pools, merchant lists, sweep lines). Every text that looks like a name (no spaces,
//     markup or sentence marks) in a row "{"name", count" or in a list of texts "{"a", "b"}" is
//     required, except the labels of kLabels (captions and keys that share those tables).
//   - Tests by name. Anywhere, a comparison `name == "..."` or `nickName != "..."`
//     names an item the rule acts on (a purchase, a use, a refusal).
//   - Effects. The item use publishes the names it acts on (Knapsack::EffectNames,
//     Knapsack::HasEffect); the shop its tabs, sub-types and the lists of its black
//     market and god shop (the latter read from their functions' bodies).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/text/text.hpp"
#include "items/knapsack.hpp"
#include "items/shop.hpp"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// One row of the catalogue, with the columns the rules and the shop read.
struct Row {
    std::string id, name;
    bool use = false;
    double shop = -1, price = 0, bigtype = 0, madeType = 0;
};

struct Catalogue {
    std::map<std::string, Row> byName;
    std::map<std::string, Row> byId;
};

const Catalogue& Items() {
    static const Catalogue c = [] {
        Catalogue out;
        const std::string text =
            ReadFile(fs::path(XIUXIAN_RESOURCE_DIR) / "Config" / "BaseProp.txt");
        const std::vector<std::string> rows = core::SplitCopies(text, '#');
        for (std::size_t i = 3; i < rows.size(); ++i) {
            std::string line = rows[i];
            while (!line.empty() && (line.front() == '\n' || line.front() == '\r'))
                line.erase(line.begin());
            if (line.empty()) continue;
            const std::vector<std::string> c = core::SplitCopies(line, ',');
            if (c.size() < 16) continue;
            Row r;
            r.id = c[1];
            r.name = c[2];
            r.use = c[9] == "1";
            r.shop = std::stod(c[10]);
            r.price = std::stod(c[11]);
            r.bigtype = std::stod(c[14]);
            r.madeType = std::stod(c[15]);
            out.byName[r.name] = r;
            out.byId[r.id] = r;
        }
        return out;
    }();
    return c;
}

// --- The source scan ---------------------------------------------------------------------

// The helpers whose first argument is an item's name (or its id).
const std::set<std::string> kItemHelpers = {
    "GetItem",  "GetBagItem", "FindItem", "Grant",       "grant",       "Give",
    "Take",     "Stack",      "BagStack", "Amount",      "Bag",         "Held",
    "Material", "InBag",      "absent",   "ColoredName", "RecoveryProp"};

// Folders that hold no game rule.
const std::set<std::string> kNotScanned = {"tests", "bench",  "fuzz",   "scripts", "resources",
                                           "docs",  "server", "engine", "build",   "cmake"};

enum class Tok { Text, Word, Punct };
struct Token {
    Tok kind;
    std::string text;
    int line;
};

// The tokens of a C++ file: string literals (their contents), words and numbers, and
// single punctuation characters; comments and character literals are dropped.
std::vector<Token> Tokens(const std::string& s) {
    std::vector<Token> out;
    int line = 1;
    for (std::size_t i = 0; i < s.size();) {
        const char c = s[i];
        if (c == '\n') {
            ++line;
            ++i;
        } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '/') {
            while (i < s.size() && s[i] != '\n') ++i;
        } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
            i += 2;
            while (i + 1 < s.size() && !(s[i] == '*' && s[i + 1] == '/')) {
                if (s[i] == '\n') ++line;
                ++i;
            }
            i += 2;
        } else if (c == 'R' && i + 2 < s.size() && s[i + 1] == '"') {
            // A raw literal R"d(...)d": kept whole, never a name.
            const std::size_t open = s.find('(', i);
            const std::string close = ")" + s.substr(i + 2, open - i - 2) + "\"";
            const std::size_t end = s.find(close, open);
            for (std::size_t k = i; k < end && k < s.size(); ++k) line += s[k] == '\n';
            out.push_back({Tok::Punct, "R", line});
            i = end == std::string::npos ? s.size() : end + close.size();
        } else if (c == '"' || c == '\'') {
            std::string text;
            std::size_t k = i + 1;
            while (k < s.size() && s[k] != c && s[k] != '\n') {
                if (s[k] == '\\' && k + 1 < s.size()) text += s[k++];
                text += s[k++];
            }
            if (c == '"') out.push_back({Tok::Text, text, line});
            i = k + 1;
        } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {
            // A word, or a number with its point and exponent.
            const bool number = std::isdigit(static_cast<unsigned char>(c)) != 0;
            std::size_t k = i;
            while (k < s.size() && (std::isalnum(static_cast<unsigned char>(s[k])) || s[k] == '_' ||
                                    (number && s[k] == '.')))
                ++k;
            out.push_back({Tok::Word, s.substr(i, k - i), line});
            i = k;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else {
            out.push_back({Tok::Punct, std::string(1, c), line});
            ++i;
        }
    }
    return out;
}

bool AllDigits(const std::string& s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

// A text that reads as an item name: not ASCII only, and no spaces, escapes, markup or
// sentence marks (those are tips and captions).
bool NameLike(const std::string& s) {
    bool wide = false;
    for (unsigned char ch : s) wide = wide || ch >= 0x80;
    if (!wide) return false;
    if (s.find_first_of(" \t\\<>%=:()") != std::string::npos) return false;
    for (const char* mark :
         {"，", "。", "！", "？", "：", "；", "、", "（", "）", "【", "】", "　"})
        if (s.find(mark) != std::string::npos) return false;
    return true;
}

struct Use {
    std::string key;    // a name, or an id when `id`
    std::string where;  // file:line
    bool id = false;
    bool built = false;  // the literal is glued to a run-time value
};

// Captions and keys that stand in the rule files' tables beside item names, by what they
// are (a label anywhere is no item; the rule files move between folders).
const std::map<std::string, std::vector<std::string>> kLabels = {
    {"god-gear grades of the collection ladder and realm names",
     {"星光", "沧溟", "神舞", "霸王", "咸鱼", "天仙", "金仙", "玄仙", "仙王",
      "仙帝", "超圣", "绝圣", "霸圣", "帝圣", "神圣", "神帝", "至尊", "主宰",
      "天道", "轮回", "往生", "混沌", "虚无", "远古", "神魔", "本源", "神罚",
      "永恒", "砚川", "浮舟", "三",   "四",   "五",   "六",   "七"}},
    {"member grades and the kill ladder's tier captions",
     {"白金会员", "铂金会员", "王者会员", "荣耀会员", "冠名大佬", "击杀小怪20w", "击杀小怪50w",
      "击杀小怪125w"}},
    {"ranking names", {"等级榜", "战力榜", "通天塔", "幻境", "无尽榜"}},
    {"gold amounts of the monthly hub's tiers",
     {"2000万", "3000万", "5000万", "1亿", "2亿", "5亿"}},
    {"VIP privileges", {"黄金特权", "VIP12特权", "钻石特权"}},
    {"makers' marks of generated gear", {"魔法宝箱", "砚川福洲"}},
    {"gem grades of the workshop's gem pages",
     {"1级宝石", "2级宝石", "3级宝石", "4级宝石", "5级宝石", "6级宝石", "7级宝石", "8级宝石",
      "9级宝石", "洪荒宝石", "混沌宝石", "鸿蒙宝石"}},
    {"equipment slots and the cloth exchange's captions",
     {"戒指", "护符", "武器", "项链", "裤子", "衣服", "头盔", "鞋子", "棉布1级兑换玄星石",
      "棉布2级兑换玄星石", "棉布3级兑换玄星石", "棉布4级兑换玄星石", "棉布5级兑换玄星石"}},
    {"gem grades whose marks the forge's gem points read in a gem's name",
     {"宝石[鸿蒙]", "宝石[神]", "宝石[皇]", "宝石[帝]"}},
    {"the cheat panel's stat captions", {"攻击", "防御", "精力", "等级", "经验"}},
    {"skills and the empty slot, tested by name like items", {"浮舟一掷", "空"}},
    {"refusals of the skill rules",
     {"无法使用其他门派的技能", "技能列表已经有这个技能了", "此技能书暂未开放",
      "你还没有学会这个技能", "不能装备相同的技能", "不能装备同类型的技能"}},
    {"an item of old versions that the detail view still calls obsolete", {"卷轴·强化转移"}},
    {"the immortal-realm dungeon's locations",
     {"乱云涧", "抚仙湖", "盘龙峡", "观澜湖", "爱晚亭", "雁荡山"}},
    {"the guild shop's bundle entry, which sells its pages by the hundred", {"100个天罚残页"}},
    {"the sects tagged in the Dusk ranking", {"少林", "星宿", "天山", "明教", "慕容", "丐帮"}},
    {"lines of the Dusk fight's playback", {"每天可以攻打2次", "第一次随便打"}},
    {"the divine dragon's wishes and the repair tools' buy-back titles",
     {"1500兆经验", "700兆金币", "皇级宝石精华*7", "精力上限增加100万", "回收BOSS刷新卡",
      "回收副本重置卡"}},
};

bool IsLabel(const std::string& s) {
    for (const auto& [what, labels] : kLabels)
        if (std::find(labels.begin(), labels.end(), s) != labels.end()) return true;
    return false;
}

// Names glued at run time, by the file and the literal they start or end with: every
// value the rule can produce.
struct Built {
    const char* file;
    const char* literal;
    std::function<std::vector<std::string>()> names;
};
const std::vector<Built>& BuiltNames() {
    static const std::vector<Built> built = {
        // VIP levels 1 to 13 have a gift of their own.
        {"activities/vip.cpp", "VIP",
         [] {
             std::vector<std::string> n;
             for (int level = 1; level <= 13; ++level)
                 n.push_back("VIP" + std::to_string(level) + "礼包");
             return n;
         }},
        // The numbered enhancement scrolls.
        {"items/equipment_upgrade.cpp", "卷轴·强化",
         [] {
             std::vector<std::string> n;
             for (int level = 10; level <= 15; ++level)
                 n.push_back("卷轴·强化" + std::to_string(level));
             return n;
         }},
    };
    return built;
}

// Ids computed at run time, by the file and the number the computation starts from.
struct BuiltId {
    const char* file;
    const char* base;
    std::function<std::vector<std::string>()> ids;
};
// The gem of kind k (1 to 25) and level L (1 to 15) is 9000000 + 1000 k + L.
std::vector<std::string> GemIds() {
    std::vector<std::string> out;
    for (int k = 1; k <= 25; ++k)
        for (int level = 1; level <= 15; ++level)
            out.push_back(std::to_string(9000000 + 1000 * k + level));
    return out;
}
const std::vector<BuiltId>& BuiltIds() {
    static const std::vector<BuiltId> built = {
        // The gem merchant's options of a level.
        {"items/cave_workshop_event.cpp", "9000000", GemIds},
        // The gem a raw stone opens into.
        {"items/item_use.cpp", "9000000", GemIds},
    };
    return built;
}

struct Scan {
    std::vector<Use> uses;
    std::vector<std::string> ruleFiles;
    std::set<std::string> labelsSeen;
};

const Scan& Scanned() {
    static const Scan scan = [] {
        Scan out;
        const fs::path root = fs::path(XIUXIAN_RESOURCE_DIR).parent_path();
        std::vector<fs::path> files;
        for (const auto& dir : fs::directory_iterator(root)) {
            const std::string name = dir.path().filename().string();
            if (!dir.is_directory() || name.empty() || name[0] == '.' || kNotScanned.count(name) ||
                name.rfind("build", 0) == 0)
                continue;
            for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
                const std::string ext = entry.path().extension().string();
                if (ext == ".cpp" || ext == ".hpp") files.push_back(entry.path());
            }
        }
        std::sort(files.begin(), files.end());
        for (const fs::path& path : files) {
            const std::string file = fs::relative(path, root).generic_string();
            const std::vector<Token> t = Tokens(ReadFile(path));
            auto at = [&](std::size_t i) { return file + ":" + std::to_string(t[i].line); };
            auto punct = [&](std::size_t i, const char* p) {
                return i < t.size() && t[i].kind == Tok::Punct && t[i].text == p;
            };
            bool ruleFile = false;
            // Calls of the item helpers.
            for (std::size_t i = 0; i + 2 < t.size(); ++i) {
                if (t[i].kind != Tok::Word || !kItemHelpers.count(t[i].text) || !punct(i + 1, "("))
                    continue;
                // An id computed by std::to_string(number + ...): its base number.
                if (i + 6 < t.size() && t[i + 2].text == "std" && t[i + 5].text == "to_string") {
                    for (std::size_t k = i + 6; k < t.size() && k < i + 12; ++k) {
                        if (t[k].kind == Tok::Word && AllDigits(t[k].text)) {
                            ruleFile = true;
                            out.uses.push_back({t[k].text, at(k), true, true});
                            break;
                        }
                    }
                    continue;
                }
                if (t[i + 2].kind != Tok::Text) continue;
                const std::string& lit = t[i + 2].text;
                const bool glued = punct(i + 3, "+");
                if (!glued && !AllDigits(lit) && !NameLike(lit)) continue;
                ruleFile = true;
                out.uses.push_back({lit, at(i + 2), AllDigits(lit), glued});
            }
            // A rule that tests an item by name: name == "..." or nickName != "...".
            for (std::size_t i = 0; i + 3 < t.size(); ++i) {
                if (t[i].kind != Tok::Word || (t[i].text != "name" && t[i].text != "nickName") ||
                    !(punct(i + 1, "=") || punct(i + 1, "!")) || !punct(i + 2, "=") ||
                    t[i + 3].kind != Tok::Text)
                    continue;
                const std::string& lit = t[i + 3].text;
                const bool glued = punct(i + 4, "+");
                if (!NameLike(lit) || (!glued && IsLabel(lit))) {
                    if (IsLabel(lit)) out.labelsSeen.insert(lit);
                    continue;
                }
                out.uses.push_back({lit, at(i + 3), false, glued});
            }
            // The file's tables: rows and text lists.
            std::vector<std::size_t> tableTexts;
            auto add = [&](std::size_t i) {
                if (NameLike(t[i].text)) tableTexts.push_back(i);
            };
            // After `"name",`: a count, a plain expression of words, numbers and
            // arithmetic up to the next "," or "}" (not a call, a scope or a lambda).
            auto countFollows = [&](std::size_t k) {
                std::size_t n = 0;
                for (; k < t.size(); ++k, ++n) {
                    if (t[k].kind == Tok::Word) continue;
                    if (t[k].kind != Tok::Punct) return false;
                    const std::string& p = t[k].text;
                    if (p == "," || p == "}") return n > 0;
                    if (p != "." && p != "*" && p != "+" && p != "-" && p != "(" && p != ")")
                        return false;
                }
                return false;
            };
            for (std::size_t i = 1; i + 2 < t.size(); ++i) {
                // A row: {"name", count ...  or  ..., "name", count ...
                if (t[i].kind == Tok::Text && (punct(i - 1, "{") || punct(i - 1, ",")) &&
                    punct(i + 1, ",") && countFollows(i + 2))
                    add(i);
                // A list of texts: {"a", "b", ...}
                if (punct(i - 1, "{") && t[i].kind == Tok::Text) {
                    std::size_t k = i;
                    std::vector<std::size_t> texts;
                    while (k < t.size() && t[k].kind == Tok::Text) {
                        texts.push_back(k);
                        if (punct(k + 1, ",") && k + 2 < t.size() && t[k + 2].kind == Tok::Text)
                            k += 2;
                        else
                            break;
                    }
                    const std::size_t after = texts.back() + 1;
                    const bool closes =
                        punct(after, "}") || (punct(after, ",") && punct(after + 1, "}"));
                    if (texts.size() >= 2 && closes)
                        for (std::size_t x : texts) add(x);
                }
            }
            // A rule file calls an item helper, or its tables hold a catalogue name (the
            // pools and lists that other code hands to the helpers).
            const Catalogue& items = Items();
            ruleFile =
                ruleFile || std::any_of(tableTexts.begin(), tableTexts.end(), [&](std::size_t i) {
                    return items.byName.count(t[i].text) > 0;
                });
            if (!ruleFile) continue;
            out.ruleFiles.push_back(file);
            for (std::size_t i : tableTexts) {
                if (IsLabel(t[i].text))
                    out.labelsSeen.insert(t[i].text);
                else
                    out.uses.push_back({t[i].text, at(i), false, false});
            }
        }
        return out;
    }();
    return scan;
}

// The texts of a function body: from `anchor` to the brace that closes its first "{".
std::vector<std::string> BodyTexts(const std::string& file, const std::string& anchor) {
    const fs::path root = fs::path(XIUXIAN_RESOURCE_DIR).parent_path();
    const std::string text = ReadFile(root / file);
    const std::size_t at = text.find(anchor);
    if (at == std::string::npos) return {};
    const std::vector<Token> t = Tokens(text.substr(at));
    std::vector<std::string> out;
    int depth = 0;
    bool opened = false;
    for (const Token& tok : t) {
        if (tok.kind == Tok::Punct && tok.text == "{") {
            ++depth;
            opened = true;
        } else if (tok.kind == Tok::Punct && tok.text == "}") {
            if (--depth == 0 && opened) break;
        } else if (tok.kind == Tok::Text && opened && NameLike(tok.text)) {
            out.push_back(tok.text);
        }
    }
    return out;
}

std::string List(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += "\n  " + l;
    return out;
}

TEST(Content, TheScanFindsTheRules) {
    // A scan that found nothing would pass everything below.
    const Scan& scan = Scanned();
    // How often a key was found, in any file.
    auto found = [&](const std::string& key) {
        return std::count_if(scan.uses.begin(), scan.uses.end(),
                             [&](const Use& u) { return u.key == key; });
    };
    EXPECT_GT(scan.uses.size(), 300u);
    EXPECT_GT(scan.ruleFiles.size(), 15u);
    EXPECT_GE(found("玄铁重剑"), 1);    // a sweep's line
    EXPECT_GE(found("发光的石头"), 3);  // the hall's ladders and the rock recycler
    EXPECT_GE(found("天罚残页"), 3);    // grant calls and tables
    EXPECT_GE(found("6001336"), 2);     // grants by id
    EXPECT_GE(found("圣装碎片"), 2);    // the god shop's list and the hall's welfare
    EXPECT_GE(found("精金石"), 3);      // breakthrough costs
    EXPECT_GE(found("9000000"), 2);     // gem ids computed at run time
}

TEST(Content, EveryItemTheRulesNameExists) {
    const Catalogue& items = Items();
    std::vector<std::string> missing, unbuilt;
    std::set<std::string> coveredBuilt;
    for (const Use& u : Scanned().uses) {
        if (u.built) {
            const std::string file = u.where.substr(0, u.where.find(':'));
            bool covered = false;
            for (const Built& b : BuiltNames()) {
                if (u.id || file != b.file || u.key != b.literal) continue;
                covered = true;
                coveredBuilt.insert(std::string(b.file) + " " + b.literal);
            }
            for (const BuiltId& b : BuiltIds()) {
                if (!u.id || file != b.file || u.key != b.base) continue;
                covered = true;
                coveredBuilt.insert(std::string(b.file) + " " + b.base);
            }
            if (!covered) unbuilt.push_back(u.where + " \"" + u.key + "\" + ...");
            continue;
        }
        if (u.id ? !items.byId.count(u.key) : !items.byName.count(u.key))
            missing.push_back(u.where + (u.id ? " id " : " ") + u.key);
    }
    for (const Built& b : BuiltNames()) {
        EXPECT_TRUE(coveredBuilt.count(std::string(b.file) + " " + b.literal))
            << "generator for \"" << b.literal << "\" in " << b.file << " matches no call";
        for (const std::string& name : b.names())
            if (!items.byName.count(name)) missing.push_back(std::string(b.file) + " " + name);
    }
    for (const BuiltId& b : BuiltIds()) {
        EXPECT_TRUE(coveredBuilt.count(std::string(b.file) + " " + b.base))
            << "generator for ids from " << b.base << " in " << b.file << " matches no call";
        for (const std::string& id : b.ids())
            if (!items.byId.count(id)) missing.push_back(std::string(b.file) + " id " + id);
    }
    for (const std::string& name : items::Knapsack::EffectNames())
        if (!items.byName.count(name)) missing.push_back("items/item_use.cpp " + name);
    EXPECT_TRUE(missing.empty()) << missing.size()
                                 << " item(s) not in the catalogue:" << List(missing);
    EXPECT_TRUE(unbuilt.empty()) << "names built at run time without a generator in "
                                    "BuiltNames:"
                                 << List(unbuilt);
}

TEST(Content, EveryLabelOfTheTablesIsStillThere) {
    // A label that no table holds any more must leave kLabels, or it hides a name.
    std::vector<std::string> stale;
    for (const auto& [what, labels] : kLabels)
        for (const std::string& l : labels)
            if (!Scanned().labelsSeen.count(l)) stale.push_back(l + " (" + what + ")");
    EXPECT_TRUE(stale.empty()) << "labels no table holds:" << List(stale);
}

TEST(Content, EveryNamedEffectIsUsable) {
    std::vector<std::string> unusable;
    for (const auto& [name, row] : Items().byName)
        if (items::Knapsack::HasEffect(name) && !row.use) unusable.push_back(row.id + " " + name);
    EXPECT_TRUE(unusable.empty()) << "items with an effect whose use flag is 0:" << List(unusable);
    // The blind box was the case that the bag refused with "该物品不能直接使用".
    ASSERT_TRUE(Items().byName.count("龙珠盲盒"));
    EXPECT_TRUE(Items().byName.at("龙珠盲盒").use);
}

// What one purchase may cost: the ordinary shop's cap of one purchase in ingots, the
// black market's in magic coins, and the god shop's spirit stones, a 32-bit count.
constexpr double kIngotCap = 1e9;
constexpr double kCoinCap = 1e10;
constexpr double kStoneCap = std::numeric_limits<int32_t>::max();

TEST(Content, EveryOrdinaryShopGoodIsPricedAndEveryTabSells) {
    const Catalogue& items = Items();
    std::vector<std::string> badPrice;
    std::map<int, int> perCategory, perSubType;
    for (const auto& [name, row] : items.byName) {
        if (row.shop == -1) continue;
        if (!(row.price > 0) || row.price > kIngotCap)
            badPrice.push_back(row.id + " " + name + " " + std::to_string(row.price));
        ++perCategory[static_cast<int>(row.bigtype)];
        ++perSubType[static_cast<int>(row.madeType)];
    }
    EXPECT_TRUE(badPrice.empty()) << "shop goods priced 0 or above one purchase's cap:"
                                  << List(badPrice);
    // Sub-types that no item of the game belongs to: no pet is hatched from an egg (the
    // summons are paid in spirit stones) and nothing is a collection card or plain junk
    // worth selling.
    const std::set<int> kNothingToSell = {76, 87, 63};
    std::vector<std::string> empty;
    for (int category = 2; category <= 7; ++category) {
        if (!perCategory[category]) empty.push_back("tab " + std::to_string(category));
        for (int vip : {0, 6}) {
            for (bool male : {true, false}) {
                for (int code : items::Shop::SubTypesFor(category, vip, male))
                    if (!perSubType[code] && !kNothingToSell.count(code))
                        empty.push_back("sub-type " + std::to_string(code) + " (" +
                                        items::Shop::SubTypeCaption(code) + ")");
                const int opening = items::Shop::OpeningSubType(category, vip, male);
                if (opening >= 0 && !perSubType[opening])
                    empty.push_back("tab " + std::to_string(category) + " opens on empty " +
                                    std::to_string(opening));
            }
        }
    }
    std::sort(empty.begin(), empty.end());
    empty.erase(std::unique(empty.begin(), empty.end()), empty.end());
    EXPECT_TRUE(empty.empty()) << "shop lists that sell nothing:" << List(empty);
    // The gem tab opens on level five (VIP 5 and below) or six, and shows three to seven.
    EXPECT_GT(perSubType[56], 0);
    EXPECT_GT(perSubType[58], 0);
    // The pet tab sells what the pet panel consumes: the raw stones feed-all opens and
    // the assists' crystal.
    for (const char* name :
         {"五级原石", "六级原石", "七级原石", "八级原石", "九级原石", "天晶石"}) {
        ASSERT_TRUE(items.byName.count(name)) << name;
        EXPECT_EQ(items.byName.at(name).bigtype, 4) << name;
        EXPECT_NE(items.byName.at(name).shop, -1) << name;
    }
}

TEST(Content, EveryBlackMarketAndGodShopGoodIsPricedForItsCurrency) {
    const Catalogue& items = Items();
    struct Market {
        const char* function;
        double cap;
    };
    for (const Market& list : {Market{"Shop::GodShopNames()", kStoneCap},
                               Market{"Shop::BlackMarketNames()", kCoinCap}}) {
        const std::vector<std::string> names =
            BodyTexts("items/shop.cpp", std::string("std::vector<std::string> ") + list.function);
        SCOPED_TRACE(list.function);
        EXPECT_GT(names.size(), 10u);
        std::vector<std::string> bad;
        for (const std::string& name : names) {
            const auto row = items.byName.find(name);
            if (row == items.byName.end())
                bad.push_back(name + " missing");
            else if (!(row->second.price > 0) || row->second.price > list.cap)
                bad.push_back(name + " priced " + std::to_string(row->second.price));
        }
        EXPECT_TRUE(bad.empty()) << List(bad);
    }
}

}  // namespace
