/*
 * Holds the guild's rules as free functions over the guild document: who is a master, which post a
 * member has, what buildings cost and give, what donations count for, and the texts that show
 * these. Getgangdata and Setgangdata turn the document into text and back, and GetPost uses the
 * former to read the earlier snapshot kept inside the document. GetPost fills the post lists, and
 * PostOf, the profile line and the member list's identity label then depend on them, so it has to
 * run first. Posts and buildings are driven by tables, so a changed number there reaches both the
 * rule and its text. Capacities are stored in the document and must be set again whenever the
 * levels behind them change.
 */
#include "guild/gang_rules.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "core/codec/encryption_code.hpp"
#include "core/json/fields.hpp"
#include "core/text/text.hpp"
#include "ui/panel_kit.hpp"
#include "ui/ui_manager.hpp"

namespace guild {

namespace {

// A float as the game prints it: the shortest digits that read back ("1.5", "15").
std::string FloatText(float value) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

bool Contains(const std::vector<std::string>& ids, std::string_view id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// One post per row: list points to the member of Posts that holds its ids, room is the most ids
// that list takes, and factor multiplies the member's attributes. The percentage also stands in
// the text of line, so change factor and line together.
struct PostRow {
    Post post;
    std::vector<std::string> Posts::*list;
    std::size_t room;
    float factor;
    const char* colour;
    const char* line;   // after the guild name in the profile line
    const char* label;  // the member list's identity
};

// In the order a post is looked up and filled.
constexpr PostRow kPosts[] = {
    {Post::Guardian, &Posts::hf, 2, 1.08f, "<color=#ee0099>", "护法:全属性+8%",
     "<color=#ee0099>护法</color>"},
    {Post::Elder, &Posts::zl, 5, 1.06f, "<color=#ff00ff>", "长老:全属性+6%",
     "<color=#ff00ff>长老</color>"},
    {Post::HallMaster, &Posts::tz, 7, 1.04f, "<color=#FFFF00>", "堂主:全属性+4%",
     "<color=#FFFF00>堂主</color>"},
    {Post::Elite, &Posts::jy, 12, 1.02f, "<color=#1e90ff>", "精英:全属性+2%",
     "<color=#1e90ff>精英</color>"},
    {Post::Inner, &Posts::nm, 20, 1.01f, "<color=#66ccff>", "内门弟子:全属性+1%",
     "<color=#66ccff>内门</color>"},
};

// Gives null for a post without a table row, Post::None among them. The callers turn that into a
// neutral factor, an empty line or the plain member label.
const PostRow* RowOf(Post post) {
    for (const PostRow& r : kPosts)
        if (r.post == post) return &r;
    return nullptr;
}

}  // namespace

// --- Masters ------------------------------------------------------------------------

std::string MasterId(std::string_view entry) {
    // The id is what follows the last underscore and the name is what precedes the first, so
    // "A_B_42" has id "42" and name "A". An entry without an underscore serves as both.
    const std::size_t cut = entry.rfind('_');
    return std::string(cut == std::string_view::npos ? entry : entry.substr(cut + 1));
}

std::string MasterName(std::string_view entry) {
    return std::string(entry.substr(0, entry.find('_')));
}

std::vector<std::string> MasterIds(const core::Gang& gang) {
    std::vector<std::string> ids;
    // Entries with an empty id, such as "A_", are skipped, so positions here need not match those
    // in Master. The order is kept, which IdentityLabel relies on when it takes the first id as
    // the leader.
    for (const std::string& entry : gang.Master)
        if (std::string id = MasterId(entry); !id.empty()) ids.push_back(std::move(id));
    return ids;
}

bool IsMaster(const core::Gang* gang, std::string_view roleId) {
    if (!gang || gang->Master.empty() || roleId.empty()) return false;
    const std::vector<std::string> ids = MasterIds(*gang);
    if (!Contains(ids, roleId)) return false;
    // Being in the master list is not enough: at least one master, not necessarily this role, must
    // also have a row among the members.
    return std::any_of(gang->gangNumberList.begin(), gang->gangNumberList.end(),
                       [&](const core::GangGroup& m) { return Contains(ids, m.id); });
}

// --- Posts ----------------------------------------------------------------------------

void GetPost(const core::Gang& gang, Posts& posts) {
    // With no snapshot the lists are left as they are; with one that cannot be read they are
    // emptied. Only the first case keeps posts assigned earlier.
    if (gang.old.empty()) return;
    std::optional<core::Gang> snapshot = Getgangdata(gang.old);
    posts = Posts{};
    if (!snapshot) return;
    // These pointers go into snapshot, which therefore has to live until the loop below is done.
    // The lists receive copies of the ids, so nothing refers to the snapshot afterwards.
    std::vector<const core::GangGroup*> ranked;
    for (const core::GangGroup& m : snapshot->gangNumberList) ranked.push_back(&m);
    // Most cycleHit comes first. The sort is stable, so members with equal hits keep their order
    // in the snapshot and the posts do not shift between calls.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const core::GangGroup* a, const core::GangGroup* b) {
                         return a->cycleHit > b->cycleHit;
                     });
    // Ranking comes from the snapshot but masters come from the current document, so a newly made
    // master gives up his post place at once and the next in rank moves up.
    const std::vector<std::string> masters = MasterIds(gang);
    for (const core::GangGroup* m : ranked) {
        if (Contains(masters, m->id)) continue;
        // Each member takes the first post that still has room. Masters aside, ranks 1 to 2 become
        // Guardian, 3 to 7 Elder, 8 to 14 HallMaster, 15 to 26 Elite and 27 to 46 Inner; later
        // ranks get no post.
        for (const PostRow& r : kPosts) {
            std::vector<std::string>& list = posts.*r.list;
            if (list.size() < r.room) {
                list.push_back(m->id);
                break;
            }
        }
    }
}

Post PostOf(const Posts& posts, std::string_view id) {
    // Searches in table order, so an id found in two lists gets the higher post.
    for (const PostRow& r : kPosts)
        if (Contains(posts.*r.list, id)) return r.post;
    return Post::None;
}

float PostFactor(Post post) {
    const PostRow* r = RowOf(post);
    return r ? r->factor : 1.0f;
}

std::string PostLine(Post post, const std::string& guildName) {
    const PostRow* r = RowOf(post);
    if (!r) return {};
    return std::string("\n帮派职务:") + r->colour + guildName + "</color>" + r->line;
}

std::string IdentityLabel(const core::Gang& gang, const Posts& posts, std::string_view id) {
    // Mastership is tested before posts, so a master whose id is still in an older post list is
    // labelled as a master.
    const std::vector<std::string> masters = MasterIds(gang);
    if (!masters.empty() && masters.front() == id) return "<color=red>帮主</color>";
    if (Contains(masters, id)) return "<color=orange>副帮主</color>";
    if (const PostRow* r = RowOf(PostOf(posts, id))) return r->label;
    return "帮众";
}

// --- Capacities -----------------------------------------------------------------------

int32_t MemberCap(int32_t level) {
    // The cap grows with the square of the level: level 10 gives 9999 + 10 * 11 * 5 = 10549. The
    // 64-bit sum and the clamp prevent wrapping, so level 30000, at about 4.5 billion, is stored
    // as INT32_MAX.
    const int64_t l = level;
    const int64_t cap = 9999 + l * (l + 1) * 10 / 2;
    return static_cast<int32_t>(std::clamp<int64_t>(cap, INT32_MIN, INT32_MAX));
}

double TreasuryCap(int32_t gold) {
    // Doubles a part of the cap with each gold level on top of a fixed 1e14: level 0 gives 1.01e14
    // and level 10 gives 1.124e15. The sum is made in float, so it has about seven exact digits,
    // and from level 89 it becomes infinity.
    const float power = std::pow(2.0f, static_cast<float>(gold));
    const float cap = power * 1e12f + 1e14f;
    return static_cast<double>(cap);
}

// Both limits are stored values, not computed on reading. Call this after any change to Level or
// Gold, or the document keeps the old limits.
void SetCapacities(core::Gang& gang) {
    gang.gangMaxNumber = MemberCap(gang.gangBuild.Level);
    gang.gangGoldMax = TreasuryCap(gang.gangBuild.Gold);
}

void StatisticsPopulation(core::Gang& gang, bool add) {
    if (!add) return;
    core::GangBuild& b = gang.gangBuild;
    // Raises thirteen levels by one each; Shop, NoDie, GreenFire and BattleCry are not among them.
    // The capacities are set afterwards because they are derived from the new Level and Gold.
    for (int32_t* level : {&b.Level, &b.Gold, &b.Attack, &b.Defence, &b.HP, &b.Money, &b.Hitrate,
                           &b.Dodge, &b.Crit, &b.EXP, &b.Reduce, &b.CritValue, &b.FinalValue})
        *level += 1;
    SetCapacities(gang);
}

// --- Texts ------------------------------------------------------------------------------

std::string OverviewText(const core::Gang& gang) {
    if (gang.Master.empty()) return {};
    std::string text = "帮主：" + MasterName(gang.Master[0]);
    // The second master opens the deputy line and later ones are joined to it, so masters A, B and
    // C give "帮主：A" and "副帮主：B、C". With a single master there is no deputy line.
    for (std::size_t i = 1; i < gang.Master.size(); ++i)
        text += (i == 1 ? "\n副帮主：" : "、") + MasterName(gang.Master[i]);
    text += "\n等级：" + std::to_string(gang.gangBuild.Level);
    text += "\n人数：" + std::to_string(gang.gangNumberList.size());
    text += "\n资金：" + ui::UIManager::ConvertNum2(gang.gangGoldCurrent);
    // The notice is a master's free text: its tags would restyle the whole panel.
    text += "\n公告：" + StripRichText(gang.gangNotice);
    return text;
}

std::string StripRichText(std::string_view text) {
    static constexpr std::string_view kTags[] = {"color", "size", "b", "i", "material", "quad"};
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '<') {
            const std::size_t close = text.find('>', i);
            if (close != std::string_view::npos) {
                // The tag name is what stands before the first "=" or space, without a leading
                // slash, so "<color=red>" and "</color>" both count as color. Matching is
                // case-sensitive, and only the tags are dropped while the text between them stays.
                std::string_view inner = text.substr(i + 1, close - i - 1);
                if (!inner.empty() && inner.front() == '/') inner.remove_prefix(1);
                const std::string_view name = inner.substr(0, inner.find_first_of("= "));
                if (std::find(std::begin(kTags), std::end(kTags), name) != std::end(kTags)) {
                    i = close + 1;
                    continue;
                }
            }
        }
        // Anything not recognised is copied one character at a time, so an ordinary "<" as in
        // "1<2" survives and a known tag right after it is still found.
        out += text[i++];
    }
    return out;
}

bool IsWebLink(std::string_view address) {
    address = core::Trim(address);
    for (std::string_view scheme : {std::string_view("http://"), std::string_view("https://")}) {
        if (address.size() <= scheme.size()) continue;
        bool same = true;
        for (std::size_t k = 0; k < scheme.size(); ++k)
            if (std::tolower(static_cast<unsigned char>(address[k])) != scheme[k]) same = false;
        if (!same) continue;
        const char host = address[scheme.size()];
        // A host must follow; no spaces or control characters anywhere.
        if (host == '/' || host == '?' || host == '#' || host == '@') return false;
        // The ends are trimmed already, so this finds blanks inside the address. The cast to
        // unsigned matters: without it, bytes of non-ASCII letters could be negative and would
        // pass for control characters.
        return std::none_of(address.begin(), address.end(),
                            [](char c) { return static_cast<unsigned char>(c) <= ' '; });
    }
    return false;
}

// --- The document's text -----------------------------------------------------------------

std::optional<core::Gang> Getgangdata(std::string_view js) {
    std::string text(js);
    // Accepts both forms: text carrying the mark is decompressed first, anything else is read as
    // plain JSON. A failure in either step gives nullopt, never a partly filled document.
    if (js.find(core::EncryptionCode::kSaveStringMark) != std::string_view::npos) {
        core::CodecResult<std::string> plain = core::EncryptionCode::TryDecompressString(js);
        if (!plain.ok) return std::nullopt;
        text = std::move(plain.value);
    }
    core::Gang gang;
    if (!core::FromJson(std::string_view(text), gang).ok) return std::nullopt;
    return gang;
}

std::string Setgangdata(const core::Gang& gang) {
    return core::EncryptionCode::CompressString(core::ToJson(gang));
}

// --- Member list --------------------------------------------------------------------------

std::vector<const core::GangGroup*> MemberOrder(const core::Gang& gang, std::string_view roleId) {
    // The rows are pointers into the given document and are valid only while its member list stays
    // unchanged.
    std::vector<const core::GangGroup*> rows;
    for (const core::GangGroup& m : gang.gangNumberList) rows.push_back(&m);
    std::stable_sort(
        rows.begin(), rows.end(),
        [](const core::GangGroup* a, const core::GangGroup* b) { return a->aAttack > b->aAttack; });
    auto own = std::find_if(rows.begin(), rows.end(),
                            [&](const core::GangGroup* m) { return m->id == roleId; });
    // Moves the player's own row to the top and shifts those before it down by one, so a, b, own,
    // c becomes own, a, b, c. This must precede the cut to kMaxMemberRows, or a player far down
    // the list would not see his own row.
    if (own != rows.end()) std::rotate(rows.begin(), own, own + 1);
    if (rows.size() > kMaxMemberRows) rows.resize(kMaxMemberRows);
    return rows;
}

std::string SinceText(std::chrono::local_seconds now, std::string_view aAttack) {
    std::string text(aAttack);
    // Dates may be written with slashes or dashes; they are brought to dashes before reading. A
    // date that cannot be read counts as zero minutes ago.
    std::replace(text.begin(), text.end(), '/', '-');
    const std::optional<std::chrono::local_seconds> at = ui::kit::ReadDate(text);
    if (!at) return "0分钟前";
    const auto since = now - *at;
    const int64_t hours = std::chrono::duration_cast<std::chrono::hours>(since).count();
    if (hours < 1) {
        const int64_t minutes = std::chrono::duration_cast<std::chrono::minutes>(since).count();
        // A time ahead of now gives negative minutes, shown as 0. From one hour on, whole hours
        // are shown with the rest cut off, so 90 minutes reads as 1 hour and three days as 72
        // hours.
        return std::to_string(std::max<int64_t>(minutes, 0)) + "分钟前";
    }
    return std::to_string(hours) + "小时前";
}

// --- Buildings -----------------------------------------------------------------------------

const std::array<Building, 17> kBuildings = {{
    {"Level", "LevelEvent", &core::GangBuild::Level,
     "其他建筑等级不可超过帮会等级。\n\n\n当前等级：", 0, 2},
    {"Gold", "GoldEvent", &core::GangBuild::Gold,
     "金库，捐献的金币都会放在这里，但是不能超过上限，金库的资金用于提升帮会和其他建筑的等级。\n\n"
     "\n"
     "当前等级：",
     0, 1.61f},
    {"Shop", "ShopEvent", &core::GangBuild::Shop,
     "商店会产出珍贵的道具，等级越高东西越多也就越珍贵\n\n\n当前等级：", 0, 1.61f},
    {"Attack", "AttackEvent", &core::GangBuild::Attack,
     "攻击，可提升成员的基础物理攻击，每级5%\n\n\n当前等级：", 5, 1.61f},
    {"Defence", "DefenceEvent", &core::GangBuild::Defence,
     "防御，可提升成员的基础物理防御，每级5%\n\n\n当前等级：", 5, 1.61f},
    {"HP", "HPEvent", &core::GangBuild::HP, "生命，可提升成员的生命上限，每级5%\n\n\n当前等级：", 5,
     1.61f},
    {"Money", "MoneyEvent", &core::GangBuild::Money,
     "金币，可提升成员获取金币的收益，每级25%\n\n\n当前等级：", 25, 1.61f},
    {"Hitrate", "HitrateEvent", &core::GangBuild::Hitrate,
     "命中，可提升成员的命中概率，每级1%，角色的总命中率上限为95%\n\n\n当前等级：", 1, 1.61f},
    {"Dodge", "DodgeEvent", &core::GangBuild::Dodge,
     "闪避，可提升成员的闪避概率，每级1%，角色的总闪避率上限为95%\n\n\n当前等级：", 1, 1.61f},
    {"Crit", "CritEvent", &core::GangBuild::Crit,
     "暴击，可提升成员的暴击概率，每级1%，角色的总暴击率上限为95%\n\n\n当前等级：", 1, 1.61f},
    {"Exp", "ExpEvent", &core::GangBuild::EXP,
     "经验，可提升成员获取经验的收益，每级15%\n\n\n当前等级：", 15, 1.61f},
    {"Reduce", "ReduceEvent", &core::GangBuild::Reduce,
     "减伤，可提升成员的减免伤害，每级1.5%\n\n\n当前等级：", 1.5f, 1.61f},
    {"CritValue", "CritValueEvent", &core::GangBuild::CritValue,
     "暴伤，可提升成员的暴击伤害，每级10%\n\n\n当前等级：", 10, 1.61f},
    {"FinalValue", "FinalValueEvent", &core::GangBuild::FinalValue,
     "最终，可提升成员的最终伤害，每级5%\n\n\n当前等级：", 5, 1.61f},
    {"NoDie", "NoDieEvent", &core::GangBuild::NoDie,
     "不死，可提升成员的不死之身技能触发概率，每级1%"
     "，此加成不受技能本身的限制且无上限\n\n\n当前等级：",
     1, 1.61f},
    {"GreenFire", "GreenFireEvent", &core::GangBuild::GreenFire,
     "青炎，可提升成员的复活青炎技能触发概率，每级1%"
     "，此加成不受技能本身的限制且无上限\n\n\n当前等级：",
     1, 1.61f},
    {"BattleCry", "BattleCryEvent", &core::GangBuild::BattleCry,
     "战吼，可降低襄阳活动的精力消耗，每级降低1点精力消耗，无上限\n\n\n当前等级：", 1, 1.61f},
}};

const Building* BuildingByHandler(std::string_view handler) {
    for (const Building& b : kBuildings)
        if (handler == b.handler) return &b;
    return nullptr;
}

double UpgradeGold(const core::GangBuild& build, const Building& building) {
    // The price of the next level is the building's base raised to its present level, times 1e12.
    // Level 0 costs 1e12 for any base; at level 3 a base of 2 costs 8e12 and one of 1.61 about
    // 4.17e12.
    const float power = std::pow(building.base, static_cast<float>(build.*building.field));
    return static_cast<double>(power * 1e12f);
}

std::string BuildingText(const core::Gang& gang, const Building& building) {
    const int32_t level = gang.gangBuild.*building.field;
    const std::string l = std::to_string(level);
    const std::string button = building.button;
    std::string body = building.description + l;
    // The shop has no bonus to state, so its text goes straight from the level to the upgrade
    // price. The empty branch keeps it out of the percentage case at the end.
    if (button == "Shop") {
    } else if (button == "Gold") {
        body += "\n当前金库可存放" + ui::UIManager::ConvertNum2(TreasuryCap(level)) +
                "金币\n下级可存放：" + ui::UIManager::ConvertNum2(TreasuryCap(level + 1)) + "金币";
    } else if (button == "Level") {
        body += "\n当前总人数为：" + std::to_string(MemberCap(level)) + "\n下级总人数为：" +
                std::to_string(MemberCap(level + 1));
    } else if (button == "BattleCry") {
        body += "\n当前加成：" + l + "\n下级加成：" + std::to_string(level + 1);
    } else {
        // The bonus is linear in the level: a step of 1.5 at level 3 gives 4.5 now and 6 next.
        // FloatText prints both without trailing zeros.
        const float now = building.step * static_cast<float>(level);
        const float next = now + building.step;
        body += (button == "Defence" ? "\n当前防御加成：" : "\n当前加成：") + FloatText(now);
        body += (button == "HP" ? "\n下级生命加成：" : "%\n下级加成：") + FloatText(next) + "%";
    }
    return body +
           "\n升级需要:" + ui::UIManager::ConvertNum2(UpgradeGold(gang.gangBuild, building)) +
           "金币\n帮会资金:" + ui::UIManager::ConvertNum2(gang.gangGoldCurrent) + "金币";
}

// --- Donations -------------------------------------------------------------------------------

const std::array<DonationTier, 5> kDonationTiers = {{
    {"3", 30, 3000, 200, "3000兆"},
    {"10", 100, 10000, 220, "1京"},
    {"50", 500, 50000, 230, "5京"},
    {"100", 1000, 100000, 248, "10京"},
    {"500", 5000, 500000, 258, "50京"},
}};

int32_t TierUnits(const DonationTier& tier, float level, float ce) {
    // Both conditions are needed and both are strict: at exactly levelAbove, or at exactly 1e14
    // ce, the ordinary units still apply.
    return level > tier.levelAbove && ce > 1e14f ? tier.raised : tier.units;
}

int32_t TopTierUnits(bool cardB) { return cardB ? 1000000 : 20000; }

// With the flag the gate and its refusal agree on level 499 and 2e15: the gate is the
// rule, and the refusal names it.
bool TopTierOpen(float level, float ce, bool cardB) {
    return cardB ? level > 498 && ce > 2e15f : level > 398 && ce > 1e13f;
}

std::string TopTierRefusal(bool cardB) {
    // These texts repeat the limits of TopTierOpen, with 兆 standing for 1e12: 2000兆 is 2e15 and
    // 10兆 is 1e13. Change the gate and the wording together.
    return cardB ? "需要等级大于等于499级，并且战力大于2000兆"
                 : "需要等级大于等于399级，并且战力大于10兆";
}

int32_t DonationContribution(float all) {
    // One point for every 1e8, with the fraction dropped, so 1.257e10 gives 125.
    const float g = std::trunc(all * 1e-8f);
    // Written as a negated comparison so that NaN is caught along with values too large for the
    // counter. Both give the maximum, since converting them to an integer would be undefined.
    if (!(g < 2147483647.0f)) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(g);
}

int32_t AddCapped(int32_t counter, int32_t g) {
    // Adds in 64 bits and clamps, so a full counter stays at its limit instead of turning
    // negative: 2147483000 plus 1000 gives 2147483647.
    const int64_t sum = static_cast<int64_t>(counter) + g;
    return static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

// --- Settings ---------------------------------------------------------------------------------

void RemoveDuplicateRows(core::Gang& gang) {
    std::vector<core::GangGroup>& rows = gang.gangNumberList;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        for (std::size_t j = 0; j < rows.size(); ++j) {
            if (j != i && rows[j].id == rows[i].id) {
                rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(j));
                break;
            }
        }
    }
}

int32_t ReadLevel(std::string_view text) {
    text = core::Trim(text);
    int32_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole trimmed text has to be a number. Empty text, "12a" and a value too large for 32
    // bits all give 0, so a caller cannot tell them from a typed "0". A minus sign is accepted,
    // and "-5" gives -5.
    if (ec != std::errc() || end != text.data() + text.size()) return 0;
    return value;
}

bool TransferTargetOk(std::string_view clip) {
    if (clip.empty()) return false;
    const std::vector<std::string> fields = core::SplitCopies(clip, '_');
    // The role id is expected as the second field between underscores and must be exactly 10 bytes
    // long, as in "x_0123456789". Further fields are ignored, and the characters of the id are not
    // checked.
    return fields.size() >= 2 && fields[1].size() == 10;
}

}  // namespace guild
