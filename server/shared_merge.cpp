#include "server/shared_merge.hpp"

#include <algorithm>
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
    std::set<std::string> logs;            // lists that only grow
    std::set<std::string> operatorOnly;    // top-level fields no client may change
    // Row fields anyone may set back to 0 in another player's row: the counters of a
    // fight cycle or a day, which the first client of the next one clears for everybody.
    std::set<std::string> resettable;
    std::set<std::string> mayEmpty;  // player lists a weekly rollover may clear whole
    bool mastersSetPosts = false;    // guild masters may change other members' "idt"
    bool oneOwnRow = false;          // an upload changes at most its uploader's one row
    bool keyedByShape = false;       // unknown type: any list of objects with "id" is keyed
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

const Rules& RulesOf(SharedRecordKind kind) {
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
        return r;
    }();
    static const Rules unknown = [] {
        Rules r;
        r.keyedByShape = true;
        return r;
    }();
    switch (kind) {
        case SharedRecordKind::Gang:
            return gang;
        case SharedRecordKind::WorldBoss:
            return worldBoss;
        case SharedRecordKind::Deify:
            return deify;
        case SharedRecordKind::SuoNa:
            return suona;
        case SharedRecordKind::Brawl:
            return brawl;
        default:
            return unknown;
    }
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

// The key of a row: its "id", as text whether the record keeps it as text or number.
std::optional<std::string> RowKey(const json& row) {
    if (!row.is_object()) return std::nullopt;
    auto it = row.find("id");
    if (it == row.end()) return std::nullopt;
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number_integer()) return std::to_string(it->get<int64_t>());
    if (it->is_number()) return it->dump();
    return std::nullopt;
}

bool AllKeyed(const json& list) {
    if (!list.is_array() || list.empty()) return list.is_array();
    return std::all_of(list.begin(), list.end(),
                       [](const json& r) { return RowKey(r).has_value(); });
}

bool IsKeyed(const Rules& rules, const std::string& path, const json* a, const json* b) {
    if (rules.playerRows.count(path)) return true;
    if (!rules.keyedByShape) return false;
    return a && b && a->is_array() && b->is_array() && AllKeyed(*a) && AllKeyed(*b) &&
           !(a->empty() && b->empty());
}

// Rows by key, first occurrence of each key; the keys in list order.
struct Rows {
    std::map<std::string, const json*> byKey;
    std::vector<std::string> order;
    explicit Rows(const json* list) {
        if (!list || !list->is_array()) return;
        for (const json& row : *list) {
            std::optional<std::string> key = RowKey(row);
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
        if (SameValue(*u, *c)) return *c;
        if (u->is_array() && c->is_array() && IsKeyed(rules_, path, u, c))
            return MergeRows(b, *u, *c, path);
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
        Rows base(b), up(&u), cur(&c);
        const std::string rowPath = path + "[]";
        json out = json::array();
        for (const std::string& key : cur.order) {
            const json* rb = base.Find(key);
            const json* ru = up.Find(key);
            std::optional<json> v = Merge(rb, ru, cur.Find(key), rowPath);
            if (!ru && !rb) v = *cur.Find(key);  // a row the uploader never saw
            if (v) out.push_back(std::move(*v));
        }
        for (const std::string& key : up.order) {
            if (cur.Find(key)) continue;
            std::optional<json> v = Merge(base.Find(key), up.Find(key), nullptr, rowPath);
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
    if (a->is_array() && b->is_array() && IsKeyed(rules, path, a, b)) {
        Rows ra(a), rb(b);
        std::size_t n = 0;
        for (const std::string& key : ra.order) {
            const json* other = rb.Find(key);
            if (!other || !SameValue(*ra.Find(key), *other)) ++n;
        }
        for (const std::string& key : rb.order)
            if (!ra.Find(key)) ++n;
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

// Checks that the upload changes only what a client may change; "" when it does.
std::string CheckRights(const Rules& rules, const json& base, const json& upload,
                        const json& current, const Uploaders& uploaders) {
    for (const std::string& field : rules.operatorOnly) {
        const json* u = Member(&upload, field);
        const json* b = Member(&base, field);
        const json* c = Member(&current, field);
        auto same = [](const json* x, const json* y) {
            return x && y ? SameValue(*x, *y) : x == y;
        };
        if (!same(u, c) && !same(u, b)) return "\"" + field + "\" is set by the operator only";
    }
    auto mine = [&](const std::string& key) {
        return std::find(uploaders.begin(), uploaders.end(), key) != uploaders.end();
    };
    bool master = false;
    if (rules.mastersSetPosts)
        if (const json* masters = Member(&current, "Master"); masters && masters->is_array())
            for (const json& m : *masters) {
                if (!m.is_string()) continue;
                const std::string text = m.get<std::string>();
                std::size_t cut = text.rfind('_');
                if (cut != std::string::npos && mine(text.substr(cut + 1))) master = true;
            }
    for (const std::string& path : rules.playerRows) {
        const json* bl = AtPath(base, path);
        const json* ul = AtPath(upload, path);
        if (!ul || SameValue(ul ? *ul : json(), bl ? *bl : json())) continue;
        if (!ul->is_array()) return "\"" + path + "\" must be a list";
        Rows rb(bl), ru(ul);
        const json* cl = AtPath(current, path);
        Rows rc(cl);
        if (ru.order.size() != ul->size())
            return "\"" + path + "\": every row needs an id of its own";
        std::size_t changedRows = 0;
        bool ownRowAdded = false;
        for (const std::string& key : ru.order) {
            const json* before = rb.Find(key);
            const json* after = ru.Find(key);
            if (before && SameValue(*before, *after)) continue;
            // A row that already stands so in the current value changes nothing.
            if (const json* now = rc.Find(key); now && SameValue(*now, *after)) continue;
            ++changedRows;
            if (mine(key)) {
                ownRowAdded = ownRowAdded || !before;
                continue;
            }
            if (!before)
                return "\"" + path + "\": a row may be added only for the uploading player";
            bool allowed = true;
            for (const std::string& f : ChangedFields(*before, *after)) {
                const json* v = Member(after, f);
                if (rules.resettable.count(path + "[]." + f) && v && IsZero(*v)) continue;
                if (master && f == "idt") continue;
                allowed = false;
            }
            if (!allowed)
                return "\"" + path + "\": the row of " + key + " belongs to another player";
        }
        std::vector<std::string> removed;
        for (const std::string& key : rb.order)
            if (!ru.Find(key)) removed.push_back(key);
        if (rules.oneOwnRow && (changedRows > 1 || !removed.empty()))
            return "\"" + path + "\": an upload changes only its own row";
        if (!removed.empty() && !(ul->empty() && rules.mayEmpty.count(path))) {
            for (const std::string& key : removed) {
                if (mine(key)) continue;
                // A row kept under a former id moves to the player's current role id.
                if (!IsRoleId(key) && ownRowAdded) continue;
                return "\"" + path + "\": the row of " + key + " belongs to another player";
            }
        }
    }
    return {};
}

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

std::size_t FindBase(SharedRecordKind kind, const json& upload,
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
            Rows ru(AtPath(upload, path)), rc(AtPath(*c.value, path));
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

MergeResult MergeUpload(SharedRecordKind kind, const json& base, const json& upload,
                        const json& current, const Uploaders& uploaders) {
    const Rules& rules = RulesOf(kind);
    MergeResult out;
    if (!upload.is_object()) {
        out.refusal = "expected an object";
        return out;
    }
    out.refusal = CheckRights(rules, base, upload, current, uploaders);
    if (!out.refusal.empty()) return out;
    Merger merger(rules);
    std::optional<json> merged = merger.Merge(&base, &upload, &current, "");
    out.merged = merged ? std::move(*merged) : json::object();
    // The operator's fields keep the operator's value, whatever the upload carried.
    for (const std::string& field : rules.operatorOnly) {
        if (const json* c = Member(&current, field)) out.merged[field] = *c;
    }
    out.conflicts = merger.conflicts;
    return out;
}

}  // namespace server
