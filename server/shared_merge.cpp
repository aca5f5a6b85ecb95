#include "server/shared_merge.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cmath>
#include <map>
#include <set>

namespace server {
namespace {

using nlohmann::json;

// What the server knows of one record type. Paths name object keys joined by "."; the
// rows of a list are "<list>[]", so "gangNumberList[].dayHit" is a member's damage today.
struct Rules {
    std::set<std::string> additive;        // counters: differences add up
    std::set<std::string> additivePrefix;  // every number below these paths is a counter
    std::set<std::string> playerRows;      // lists of rows keyed by the player's role id
    // Lists of rows that belong to no one player (the raid copies): anyone adds a row,
    // nobody removes one, and the fields of a row follow the rules at "<list>[].<field>".
    std::set<std::string> sharedRows;
    std::map<std::string, std::string> rowKey;  // the key of a list's rows, "id" if not named
    std::set<std::string> logs;                 // lists that only grow
    std::set<std::string> operatorOnly;         // fields no client may change
    std::set<std::string> fixedOnceMade;        // row fields set when the row is made, then kept
    std::set<std::string> setOnce;              // fields a client may set only while empty
    // Row fields anyone may set back to 0 in another player's row: the counters of a
    // fight cycle or a day, which the first client of the next one clears for everybody.
    std::set<std::string> resettable;
    std::set<std::string> mayEmpty;  // row lists a periodic reset may clear whole
    bool mastersSetPosts = false;    // guild masters may change other members' "idt"
    bool oneOwnRow = false;          // an upload changes at most its uploader's one row
    bool readOnly = false;           // a record without rules: no client changes it
    // Rows of this list whose stamp (the text at "<list>[].<stampField>", the game
    // clock's "yyyy-MM-dd HH:mm:ss") is lifeSeconds old or more leave the record at the
    // next upload, and any client may leave them out.
    std::string expiringRows;
    std::string stampField;
    int64_t lifeSeconds = 0;
    // A list that starts over with a fresh boss: when the value the upload was made from
    // holds exactly 1 at freshField (the boss untouched), the upload may leave out the
    // other players' rows of freshList, as the first attacker of a new boss does.
    std::string freshList;
    std::string freshField;
    // The contest's counter (countField) names one match per entry of countedLog: an
    // upload raises it only by the entries it appends, and only while no other upload
    // has stored a match since its value was read.
    std::string countField;
    std::string countedLog;
    // A list whose rows each hold one fight a day (the sea boss): an upload changes its
    // player's row only to record today's fight, appending the server's today to
    // "<list>[].<dayLog>" while that row holds no mark of today, with the damage at
    // "<list>[].<boundField>" from 0 to bound, the fields of keptFields as stored.
    std::string dailyRows;
    std::string dayLog;
    std::string boundField;
    int64_t bound = 0;
    std::set<std::string> keptFields;
};

std::set<std::string> RowCounters(const std::string& list) {
    std::set<std::string> out;
    for (const char* f : {"contribution", "allCon", "kill", "k2", "k3", "allCount", "cycleCount",
                          "dayCount", "allHit", "cycleHit", "dayHit"})
        out.insert(list + "[]." + f);
    return out;
}

std::set<std::string> RowResets(const std::string& list) {
    std::set<std::string> out;
    for (const char* f : {"kill", "k2", "k3", "cycleCount", "dayCount", "cycleHit", "dayHit"})
        out.insert(list + "[]." + f);
    return out;
}

const Rules& RulesOf(core::SharedRecordKind kind) {
    static const Rules gang = [] {
        Rules r;
        r.additive = RowCounters("gangNumberList");
        r.additive.insert({"gangGoldCurrent", "mIndex"});
        // Two players who pay for the same building at once have both paid.
        r.additivePrefix = {"gangBuild"};
        r.playerRows = {"gangNumberList"};
        r.logs = {"numberOfWIN", "loger", "openBoss"};
        r.resettable = RowResets("gangNumberList");
        r.mastersSetPosts = true;
        return r;
    }();
    static const Rules worldBoss = [] {
        Rules r;
        r.additive = RowCounters("gangNumberList");
        r.additive.insert("mIndex");
        r.playerRows = {"gangNumberList"};
        r.logs = {"numberOfWIN", "timer"};
        r.operatorOnly = {"sw"};
        r.resettable = RowResets("gangNumberList");
        r.mayEmpty = {"gangNumberList"};
        r.freshList = "gangNumberList";
        r.freshField = "mIndex";
        return r;
    }();
    // The city boss: each fighter's row holds its damage; the boss's level, the switch
    // and the carried fields are the record creator's; the weekly reset empties the rows.
    static const Rules cityBoss = [] {
        Rules r;
        r.playerRows = {"numberlist"};
        r.additive = {"numberlist[].hit", "numberlist[].cNum", "numberlist[].cANum"};
        r.logs = {"timer"};
        r.operatorOnly = {"lv", "error", "maxHp", "winNum"};
        r.mayEmpty = {"numberlist"};
        return r;
    }();
    // Team raids: copies keyed by their captain, never removed; a copy's make-up is
    // fixed when it is made, its members' rows are theirs, the damage share adds up and
    // the clearing fight names its killer once.
    static const Rules teamBoss = [] {
        Rules r;
        r.sharedRows = {"boss"};
        r.rowKey = {{"boss", "captain.id"}};
        r.playerRows = {"boss[].lsp"};
        r.additive = {"boss[].mIndex", "boss[].lsp[].hit"};
        r.fixedOnceMade = {"boss[].nickname",  "boss[].id",      "boss[].title", "boss[].maxPeople",
                           "boss[].minPeople", "boss[].captain", "boss[].cTime"};
        r.operatorOnly = {"boss[].error"};
        r.setOnce = {"boss[].kill"};
        // A copy nobody may join or claim any longer (25 hours on) would only take a
        // place of the list from the new ones.
        r.expiringRows = "boss";
        r.stampField = "cTime";
        r.lifeSeconds = 25 * 3600;
        return r;
    }();
    static const Rules deify = [] {
        Rules r;
        r.playerRows = {"numberlist"};
        r.oneOwnRow = true;
        return r;
    }();
    static const Rules suona = [] {
        Rules r;
        r.operatorOnly = {"error", "prefix", "suffix", "numberlist"};
        return r;
    }();
    static const Rules brawl = [] {
        Rules r;
        r.playerRows = {"zha.numberlist", "yun.numberlist", "tang.numberlist"};
        r.mayEmpty = r.playerRows;
        r.logs = {"FirstStr", "SecondStr", "ThirdStr"};
        r.operatorOnly = {"error"};
        r.countField = "num";
        r.countedLog = "FirstStr";
        return r;
    }();
    // The faction war: players sign up with a row of their own; the first client after
    // the day's hour resolves the war for everybody (log, top three, winner, the list
    // emptied); the contest's number and the switch are the operator's.
    static const Rules fengYun = [] {
        Rules r;
        r.playerRows = {"player"};
        r.mayEmpty = {"player"};
        r.logs = {"logWin"};
        r.operatorOnly = {"lv", "erro"};
        return r;
    }();
    // The sea boss: clients change only their own rows, once a day, by one fight's
    // damage at most (30 strikes of at most 36); the rest goes back as read.
    static const Rules niHong = [] {
        Rules r;
        r.playerRows = {"player"};
        r.operatorOnly = {"lv", "hp", "nick", "maxhp", "erro"};
        r.oneOwnRow = true;
        r.dailyRows = "player";
        r.dayLog = "time";
        r.boundField = "Whit";
        r.bound = 1080;
        r.keptFields = {"score", "round"};
        return r;
    }();
    static const Rules unknown = [] {
        Rules r;
        r.readOnly = true;
        return r;
    }();
    switch (kind) {
        case core::SharedRecordKind::Gang:
            return gang;
        case core::SharedRecordKind::WorldBoss:
            return worldBoss;
        case core::SharedRecordKind::CityBoss:
            return cityBoss;
        case core::SharedRecordKind::TeamBoss:
            return teamBoss;
        case core::SharedRecordKind::Deify:
            return deify;
        case core::SharedRecordKind::SuoNa:
            return suona;
        case core::SharedRecordKind::Brawl:
            return brawl;
        case core::SharedRecordKind::FengYun:
            return fengYun;
        case core::SharedRecordKind::NiHongBOSS:
            return niHong;
        default:
            return unknown;
    }
}

// The game clock's "yyyy-MM-dd HH:mm:ss" (the server's seconds read as the wall clock of
// UTC+8) as the server's seconds; none for another text.
std::optional<int64_t> StampSeconds(const std::string& text) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, se = 0;
    char tail = 0;
    if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d%c", &y, &mo, &d, &h, &mi, &se, &tail) != 6)
        return std::nullopt;
    const std::chrono::year_month_day day{std::chrono::year{y},
                                          std::chrono::month{static_cast<unsigned>(mo)},
                                          std::chrono::day{static_cast<unsigned>(d)}};
    if (!day.ok() || h < 0 || h > 23 || mi < 0 || mi > 59 || se < 0 || se > 59) return std::nullopt;
    const int64_t days = std::chrono::sys_days{day}.time_since_epoch().count();
    return days * 86400 + h * 3600 + mi * 60 + se - 8 * 3600;
}

// The server's today as the day mark the game writes: "yyyy/MM/dd" of the wall clock
// of UTC+8.
std::string DayMark(int64_t now) {
    const int64_t local = now + 8 * 3600;
    const int64_t days = local >= 0 ? local / 86400 : (local - 86399) / 86400;
    const std::chrono::year_month_day day{std::chrono::sys_days{std::chrono::days{days}}};
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d/%02u/%02u", static_cast<int>(day.year()),
                  static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()));
    return buf;
}

bool Expired(const Rules& rules, const json& row, int64_t now) {
    if (rules.lifeSeconds <= 0 || now <= 0 || !row.is_object()) return false;
    auto it = row.find(rules.stampField);
    if (it == row.end() || !it->is_string()) return false;
    std::optional<int64_t> made = StampSeconds(it->get<std::string>());
    return made && now - *made >= rules.lifeSeconds;
}

std::string Child(const std::string& path, const std::string& key) {
    return path.empty() ? key : path + "." + key;
}

bool IsAdditive(const Rules& rules, const std::string& path) {
    if (rules.additive.count(path)) return true;
    for (const std::string& p : rules.additivePrefix)
        if (path.size() > p.size() && path.compare(0, p.size(), p) == 0 && path[p.size()] == '.')
            return true;
    return false;
}

const json* Member(const json* object, const std::string& key) {
    if (!object || !object->is_object()) return nullptr;
    auto it = object->find(key);
    return it == object->end() ? nullptr : &*it;
}

// The value at a dotted path of object keys.
const json* AtPath(const json& root, const std::string& path) {
    const json* at = &root;
    std::size_t start = 0;
    while (at) {
        std::size_t dot = path.find('.', start);
        at = Member(at,
                    path.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return at;
}

const std::string& KeyOf(const Rules& rules, const std::string& list) {
    static const std::string id = "id";
    auto it = rules.rowKey.find(list);
    return it == rules.rowKey.end() ? id : it->second;
}

// The key of a row: the value at keyPath ("id" for player rows), as text whether the
// record keeps it as text or number.
std::optional<std::string> RowKey(const json& row, const std::string& keyPath) {
    if (!row.is_object()) return std::nullopt;
    const json* key = AtPath(row, keyPath);
    if (!key) return std::nullopt;
    if (key->is_string()) return key->get<std::string>();
    if (key->is_number_integer()) return std::to_string(key->get<int64_t>());
    if (key->is_number()) return key->dump();
    return std::nullopt;
}

bool IsKeyed(const Rules& rules, const std::string& path) {
    return rules.playerRows.count(path) || rules.sharedRows.count(path);
}

// Rows by key, first occurrence of each key; the keys in list order.
struct Rows {
    std::map<std::string, const json*> byKey;
    std::vector<std::string> order;
    Rows(const json* list, const std::string& keyPath) {
        if (!list || !list->is_array()) return;
        for (const json& row : *list) {
            std::optional<std::string> key = RowKey(row, keyPath);
            if (!key || byKey.count(*key)) continue;
            byKey[*key] = &row;
            order.push_back(*key);
        }
    }
    const json* Find(const std::string& key) const {
        auto it = byKey.find(key);
        return it == byKey.end() ? nullptr : it->second;
    }
};

json Added(const json& current, const json& upload, const json& base) {
    if (current.is_number_integer() && upload.is_number_integer() && base.is_number_integer())
        return current.get<int64_t>() + (upload.get<int64_t>() - base.get<int64_t>());
    double v = current.get<double>() + (upload.get<double>() - base.get<double>());
    return std::isfinite(v) ? json(v) : upload;
}

bool IsPrefix(const json& prefix, const json& list) {
    if (!prefix.is_array() || !list.is_array() || prefix.size() > list.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (!SameValue(prefix[i], list[i])) return false;
    return true;
}

class Merger {
public:
    explicit Merger(const Rules& rules) : rules_(rules) {}
    bool conflicts = false;

    // The merged value at path, or nothing when the field is to be absent.
    std::optional<json> Merge(const json* b, const json* u, const json* c,
                              const std::string& path) {
        if (!u) {
            // The uploader's record lacks the field: it removed it, unless it never had it.
            if (!b || !c) return c ? std::optional<json>(*c) : std::nullopt;
            if (SameValue(*c, *b)) return std::nullopt;
            conflicts = true;
            return *c;
        }
        if (b && SameValue(*u, *b)) return c ? std::optional<json>(*c) : std::nullopt;
        if (!c) {
            if (b) conflicts = true;  // removed meanwhile, changed by the uploader
            return *u;
        }
        if (b && SameValue(*c, *b)) return *u;
        // Both sides changed the field. Two equal changes of a counter are two changes.
        if (b && IsAdditive(rules_, path) && u->is_number() && c->is_number() && b->is_number())
            return Added(*c, *u, *b);
        // An upload equal to the current value may still hold changes of its own: two
        // players who each add the same amount to the funds upload equal records, and
        // both amounts count. So objects and rows are always merged field by field, and
        // only what holds no counter below it is taken as already there.
        if (u->is_array() && c->is_array() && IsKeyed(rules_, path))
            return MergeRows(b, *u, *c, path);
        if (!(u->is_object() && c->is_object()) && SameValue(*u, *c)) return *c;
        if (rules_.logs.count(path) && b && IsPrefix(*b, *u) && IsPrefix(*b, *c)) {
            json out = *c;
            for (std::size_t i = b->size(); i < u->size(); ++i) out.push_back((*u)[i]);
            return out;
        }
        if (u->is_object() && c->is_object()) {
            json out = json::object();
            for (auto it = c->begin(); it != c->end(); ++it) {
                std::optional<json> v = Merge(Member(b, it.key()), Member(u, it.key()), &it.value(),
                                              Child(path, it.key()));
                if (v) out[it.key()] = std::move(*v);
            }
            for (auto it = u->begin(); it != u->end(); ++it) {
                if (c->contains(it.key())) continue;
                std::optional<json> v =
                    Merge(Member(b, it.key()), &it.value(), nullptr, Child(path, it.key()));
                if (v) out[it.key()] = std::move(*v);
            }
            return out;
        }
        conflicts = true;
        return *u;
    }

private:
    json MergeRows(const json* b, const json& u, const json& c, const std::string& path) {
        const std::string& key = KeyOf(rules_, path);
        Rows base(b, key), up(&u, key), cur(&c, key);
        const std::string rowPath = path + "[]";
        json out = json::array();
        for (const std::string& k : cur.order) {
            const json* rb = base.Find(k);
            const json* ru = up.Find(k);
            std::optional<json> v = Merge(rb, ru, cur.Find(k), rowPath);
            if (!ru && !rb) v = *cur.Find(k);  // a row the uploader never saw
            if (v) out.push_back(std::move(*v));
        }
        for (const std::string& k : up.order) {
            if (cur.Find(k)) continue;
            std::optional<json> v = Merge(base.Find(k), up.Find(k), nullptr, rowPath);
            if (v) out.push_back(std::move(*v));
        }
        return out;
    }

    const Rules& rules_;
};

// How many fields and rows differ between the two values; rows of keyed lists count one
// each however much of them differs.
std::size_t Distance(const Rules& rules, const json* a, const json* b, const std::string& path) {
    if (!a || !b) return a || b ? 1 : 0;
    if (SameValue(*a, *b)) return 0;
    if (a->is_array() && b->is_array() && IsKeyed(rules, path)) {
        const std::string& key = KeyOf(rules, path);
        Rows ra(a, key), rb(b, key);
        std::size_t n = 0;
        for (const std::string& k : ra.order) {
            const json* other = rb.Find(k);
            if (!other || !SameValue(*ra.Find(k), *other)) ++n;
        }
        for (const std::string& k : rb.order)
            if (!ra.Find(k)) ++n;
        return n;
    }
    if (a->is_object() && b->is_object()) {
        std::size_t n = 0;
        for (auto it = a->begin(); it != a->end(); ++it)
            n += Distance(rules, &it.value(), Member(b, it.key()), Child(path, it.key()));
        for (auto it = b->begin(); it != b->end(); ++it)
            if (!a->contains(it.key())) ++n;
        return n;
    }
    return 1;
}

bool IsRoleId(const std::string& key) {
    return !key.empty() && key.size() <= 19 &&
           std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The row fields whose values differ.
std::vector<std::string> ChangedFields(const json& before, const json& after) {
    std::vector<std::string> out;
    for (auto it = after.begin(); it != after.end(); ++it) {
        const json* old = Member(&before, it.key());
        if (!old || !SameValue(*old, it.value())) out.push_back(it.key());
    }
    for (auto it = before.begin(); it != before.end(); ++it)
        if (!after.contains(it.key())) out.push_back(it.key());
    return out;
}

bool IsZero(const json& v) { return v.is_number() && v.get<double>() == 0; }

bool IsEmptyValue(const json& v) {
    return v.is_null() || (v.is_string() && v.get<std::string>().empty()) ||
           (v.is_array() && v.empty()) || (v.is_object() && v.empty());
}

bool IsUnset(const json& v) { return IsEmptyValue(v) || v == false || IsZero(v); }

// The role ids a guild's master list names: each entry ends in "_" and the id.
std::set<std::string> MasterIds(const json* masters) {
    std::set<std::string> out;
    if (!masters || !masters->is_array()) return out;
    for (const json& m : *masters) {
        if (!m.is_string()) continue;
        const std::string text = m.get<std::string>();
        std::size_t cut = text.rfind('_');
        if (cut != std::string::npos && cut + 1 < text.size()) out.insert(text.substr(cut + 1));
    }
    return out;
}

// Whether an upload changes only what a client may change, walked from the root: the
// rules of a path decide, and a path without one follows its parent's.
class RightsCheck {
public:
    RightsCheck(const Rules& rules, const Uploaders& uploaders,
                const std::vector<std::string>& namedMasters, const json& base, const json& current,
                int64_t now)
        : rules_(rules), uploaders_(uploaders), namedMasters_(namedMasters), now_(now) {
        if (rules_.mastersSetPosts)
            for (const std::string& id : MasterIds(Member(&current, "Master")))
                master_ = master_ || Mine(id);
        if (!rules_.freshField.empty())
            if (const json* v = Member(&base, rules_.freshField); v && v->is_number())
                fresh_ = v->get<double>() == 1.0;
    }

    // The contest counter's rule over the whole upload (see Rules::countField).
    std::string Count(const json& base, const json& upload, const json& current) const {
        if (rules_.countField.empty()) return {};
        auto number = [&](const json& v) -> int64_t {
            const json* n = Member(&v, rules_.countField);
            return n && n->is_number_integer() ? n->get<int64_t>() : 0;
        };
        auto entries = [&](const json& v) -> int64_t {
            const json* l = Member(&v, rules_.countedLog);
            return l && l->is_array() ? static_cast<int64_t>(l->size()) : 0;
        };
        const int64_t raised = number(upload) - number(base);
        if (raised == 0) return {};
        if (raised != entries(upload) - entries(base))
            return Quote(rules_.countField) + " counts the entries of " + Quote(rules_.countedLog) +
                   ": it grows only with them";
        if (number(current) != number(base))
            return Quote(rules_.countField) + ": this match is stored already";
        return {};
    }

    std::string Node(const json* b, const json* u, const json* c, const std::string& path) {
        static const json kEmptyList = json::array();
        if (!u && b && IsKeyed(rules_, path)) u = &kEmptyList;  // a row list left out: emptied
        if (!u) {
            if (!b) return {};
            if (rules_.operatorOnly.count(path))
                return Quote(path) + " is set by the operator only";
            if (rules_.fixedOnceMade.count(path)) return Quote(path) + " is kept as it was made";
            return {};
        }
        if (b && SameValue(*u, *b)) return {};
        // What already stands so changes nothing, except where counters add: there an
        // upload equal to the current value still adds its own difference.
        const bool standsSo = c && SameValue(*u, *c);
        if (rules_.readOnly)
            return standsSo ? std::string() : "this record is written by the operator only";
        // A row a client makes carries the operator's fields at their defaults.
        const bool madeNow = !b && path.find("[]") != std::string::npos;
        if (rules_.operatorOnly.count(path) && !(madeNow && IsUnset(*u)))
            return standsSo ? std::string() : Quote(path) + " is set by the operator only";
        if (rules_.fixedOnceMade.count(path) && b)
            return standsSo ? std::string() : Quote(path) + " is kept as it was made";
        if (rules_.setOnce.count(path) && b && !IsEmptyValue(*b))
            return standsSo ? std::string() : Quote(path) + " is set only once";
        if (rules_.mastersSetPosts && path == "Master") return Masters(b, *u, c);
        if (rules_.playerRows.count(path)) return PlayerRows(b, *u, c, path);
        if (rules_.sharedRows.count(path)) return SharedRows(b, *u, c, path);
        if (u->is_object()) {
            for (auto it = u->begin(); it != u->end(); ++it)
                if (std::string e = Node(Member(b, it.key()), &it.value(), Member(c, it.key()),
                                         Child(path, it.key()));
                    !e.empty())
                    return e;
            if (b && b->is_object())
                for (auto it = b->begin(); it != b->end(); ++it)
                    if (!u->contains(it.key()))
                        if (std::string e = Node(&it.value(), nullptr, Member(c, it.key()),
                                                 Child(path, it.key()));
                            !e.empty())
                            return e;
        }
        return {};
    }

private:
    static std::string Quote(const std::string& path) { return "\"" + path + "\""; }

    bool Mine(const std::string& key) const {
        return std::find(uploaders_.begin(), uploaders_.end(), key) != uploaders_.end();
    }

    // A master is made only by a master, by the operator (the notice names the masters,
    // and every client writes the list from it), or by the founder of a guild that has
    // none. Rewriting the entries of the same masters (their names, their colours) is
    // anyone's: every client does it at each read.
    std::string Masters(const json* b, const json& u, const json* c) const {
        const std::set<std::string> now = MasterIds(c);
        const std::set<std::string> wanted = MasterIds(&u);
        if (wanted == now || (b && wanted == MasterIds(b)) || master_) return {};
        const bool named = std::all_of(wanted.begin(), wanted.end(), [&](const std::string& id) {
            return std::find(namedMasters_.begin(), namedMasters_.end(), id) != namedMasters_.end();
        });
        if (named) return {};
        if (now.empty() && wanted.size() == 1 && Mine(*wanted.begin())) return {};
        return "\"Master\": only a master names the masters";
    }

    bool CountersChanged(const json* before, const json& after, const std::string& path) const {
        if (!before) return false;
        for (const std::string& f : ChangedFields(*before, after))
            if (IsAdditive(rules_, path + "[]." + f)) return true;
        return false;
    }

    std::string PlayerRows(const json* bl, const json& ul, const json* cl,
                           const std::string& path) const {
        if (!ul.is_array()) return Quote(path) + " must be a list";
        const std::string& keyPath = KeyOf(rules_, path);
        Rows rb(bl, keyPath), ru(&ul, keyPath), rc(cl, keyPath);
        if (ru.order.size() != ul.size()) return Quote(path) + ": every row needs an id of its own";
        std::size_t changedRows = 0;
        bool ownRowAdded = false;
        for (const std::string& key : ru.order) {
            const json* before = rb.Find(key);
            const json* after = ru.Find(key);
            if (before && SameValue(*before, *after)) continue;
            // A row that already stands so in the current value changes nothing.
            if (const json* now = rc.Find(key);
                now && SameValue(*now, *after) && !CountersChanged(before, *after, path))
                continue;
            ++changedRows;
            if (Mine(key)) {
                if (path == rules_.dailyRows)
                    if (std::string e = DailyRow(rc.Find(key), *after, path); !e.empty()) return e;
                ownRowAdded = ownRowAdded || !before;
                continue;
            }
            if (!before) return Quote(path) + ": a row may be added only for the uploading player";
            bool allowed = true;
            for (const std::string& f : ChangedFields(*before, *after)) {
                const json* v = Member(after, f);
                if (rules_.resettable.count(path + "[]." + f) && v && IsZero(*v)) continue;
                if (master_ && f == "idt") continue;
                allowed = false;
            }
            if (!allowed) return Quote(path) + ": the row of " + key + " belongs to another player";
        }
        std::vector<std::string> removed;
        for (const std::string& key : rb.order)
            if (!ru.Find(key) && rc.Find(key)) removed.push_back(key);
        if (rules_.oneOwnRow && (changedRows > 1 || !removed.empty()))
            return Quote(path) + ": an upload changes only its own row";
        // A fresh boss's first attacker starts the list over with its own row.
        const bool startsOver = fresh_ && path == rules_.freshList &&
                                std::all_of(ru.order.begin(), ru.order.end(),
                                            [&](const std::string& key) { return Mine(key); });
        if (!removed.empty() && !(ul.empty() && rules_.mayEmpty.count(path)) && !startsOver) {
            for (const std::string& key : removed) {
                if (Mine(key)) continue;
                // A row kept under a former id moves to the player's current role id.
                if (!IsRoleId(key) && ownRowAdded) continue;
                return Quote(path) + ": the row of " + key + " belongs to another player";
            }
        }
        return {};
    }

    // An own row of a once-a-day list against the row as stored (none: a new row).
    std::string DailyRow(const json* stored, const json& after, const std::string& path) const {
        if (!after.is_object()) return Quote(path) + ": a row must be an object";
        const std::string today = DayMark(now_);
        static const json kNone = json::array();
        const json* had = Member(stored, rules_.dayLog);
        if (!had || !had->is_array()) had = &kNone;
        for (const json& mark : *had)
            if (mark.is_string() && mark.get<std::string>() == today)
                return Quote(path) + ": today's fight (" + today + ") is recorded already";
        const json* marks = Member(&after, rules_.dayLog);
        json expected = *had;
        expected.push_back(today);
        if (!marks || !SameValue(*marks, expected))
            return Quote(path + "[]." + rules_.dayLog) + ": a fight appends the server's today (" +
                   today + ") and nothing else";
        // A row without the damage reads as 0.
        const json* hit = Member(&after, rules_.boundField);
        if (hit && (!hit->is_number_integer() || hit->get<int64_t>() < 0 ||
                    hit->get<int64_t>() > rules_.bound))
            return Quote(path + "[]." + rules_.boundField) + ": one fight deals 0 to " +
                   std::to_string(rules_.bound);
        for (const std::string& field : rules_.keptFields) {
            const json* now = Member(&after, field);
            const json* was = Member(stored, field);
            const bool same = was ? now && SameValue(*now, *was) : !now || IsZero(*now);
            if (!same) return Quote(path + "[]." + field) + " is not written by the game";
        }
        return {};
    }

    std::string SharedRows(const json* bl, const json& ul, const json* cl,
                           const std::string& path) {
        if (!ul.is_array()) return Quote(path) + " must be a list";
        const std::string& keyPath = KeyOf(rules_, path);
        Rows rb(bl, keyPath), ru(&ul, keyPath), rc(cl, keyPath);
        if (ru.order.size() != ul.size()) return Quote(path) + ": every row needs a key of its own";
        const std::string rowPath = path + "[]";
        for (const std::string& key : ru.order)
            if (std::string e = Node(rb.Find(key), ru.Find(key), rc.Find(key), rowPath); !e.empty())
                return e;
        for (const std::string& key : rb.order)
            if (!ru.Find(key) && rc.Find(key) && !(ul.empty() && rules_.mayEmpty.count(path)) &&
                !(path == rules_.expiringRows && Expired(rules_, *rc.Find(key), now_)))
                return Quote(path) + ": the row " + key + " is never removed";
        return {};
    }

    const Rules& rules_;
    const Uploaders& uploaders_;
    const std::vector<std::string>& namedMasters_;
    int64_t now_ = 0;
    bool master_ = false;
    bool fresh_ = false;  // the upload's base holds a fresh boss
};

}  // namespace

bool SameValue(const json& a, const json& b) {
    if (a.is_number() && b.is_number()) {
        if (a.is_number_integer() && b.is_number_integer())
            return a.get<int64_t>() == b.get<int64_t>();
        double x = a.get<double>(), y = b.get<double>();
        if (x == y) return true;
        return std::fabs(x - y) <= 1e-6 * std::max({1.0, std::fabs(x), std::fabs(y)});
    }
    if (a.type() != b.type()) return false;
    if (a.is_object()) {
        // Objects keep their keys sorted, so the two are walked side by side.
        if (a.size() != b.size()) return false;
        for (auto x = a.begin(), y = b.begin(); x != a.end(); ++x, ++y)
            if (x.key() != y.key() || !SameValue(x.value(), y.value())) return false;
        return true;
    }
    if (a.is_array()) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!SameValue(a[i], b[i])) return false;
        return true;
    }
    return a == b;
}

std::size_t FindBase(core::SharedRecordKind kind, const json& upload,
                     const std::vector<BaseCandidate>& candidates) {
    const Rules& rules = RulesOf(kind);
    const bool anyServed =
        std::any_of(candidates.begin(), candidates.end(),
                    [](const BaseCandidate& c) { return !c.servedTo.empty() || c.servedAtLogin; });
    // Lower is better: distance, then whom the value was handed to.
    std::size_t best = 0;
    std::pair<std::size_t, int> bestScore{static_cast<std::size_t>(-1), 3};
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const BaseCandidate& c = candidates[i];
        if (!c.value || (anyServed && c.servedTo.empty() && !c.servedAtLogin)) continue;
        std::size_t d = Distance(rules, &upload, c.value, "");
        int handed = c.servedAtLogin ? 1 : 2;
        for (const std::string& path : rules.playerRows) {
            Rows ru(AtPath(upload, path), KeyOf(rules, path)),
                rc(AtPath(*c.value, path), KeyOf(rules, path));
            for (const std::string& player : c.servedTo) {
                const json* a = ru.Find(player);
                const json* b = rc.Find(player);
                if ((a || b) && !(a && b && SameValue(*a, *b))) handed = 0;
            }
        }
        std::pair<std::size_t, int> score{d, handed};
        if (score <= bestScore) {
            best = i;
            bestScore = score;
        }
    }
    return best;
}

MergeResult MergeUpload(core::SharedRecordKind kind, const json& base, const json& upload,
                        const json& current, const Uploaders& uploaders,
                        const std::vector<std::string>& namedMasters, int64_t now) {
    const Rules& rules = RulesOf(kind);
    MergeResult out;
    if (!upload.is_object()) {
        out.refusal = "expected an object";
        return out;
    }
    RightsCheck rights(rules, uploaders, namedMasters, base, current, now);
    out.refusal = rights.Node(&base, &upload, &current, "");
    if (out.refusal.empty()) out.refusal = rights.Count(base, upload, current);
    if (!out.refusal.empty()) return out;
    Merger merger(rules);
    std::optional<json> merged = merger.Merge(&base, &upload, &current, "");
    out.merged = merged ? std::move(*merged) : json::object();
    // The operator's fields keep the operator's value, whatever the upload carried.
    for (const std::string& field : rules.operatorOnly) {
        if (field.find_first_of(".[") != std::string::npos) continue;  // inside rows: checked
        if (const json* c = Member(&current, field)) out.merged[field] = *c;
    }
    if (!rules.expiringRows.empty() && out.merged.contains(rules.expiringRows) &&
        out.merged[rules.expiringRows].is_array()) {
        json& rows = out.merged[rules.expiringRows];
        json kept = json::array();
        for (json& row : rows)
            if (!Expired(rules, row, now)) kept.push_back(std::move(row));
        rows = std::move(kept);
    }
    out.conflicts = merger.conflicts;
    return out;
}

}  // namespace server
