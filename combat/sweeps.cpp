/*
 * Resolves many fights at once, for one stage or a whole list of stages. MoppingUp prices a sweep
 * and passes it to MoppingUp_1, which checks the limits, pays gold, experience and energy, and has
 * ClearUpLevel roll the drops. Drops travel as text lines that GrantLines counts and turns back
 * into goods. Instance drops are finished within the call, while normal-stage drops run in the
 * CollectDrops coroutine. BatchHold objects on the shared holds_ member span these steps, so that
 * saving waits for the work to end.
 */
#include "combat/sweeps.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <map>

#include "data/services/game_services.hpp"
#include "combat/batch_hold.hpp"
#include "combat/fight_ui.hpp"
#include "combat/start_battle.hpp"
#include "data/config/load_config.hpp"
#include "core/progression/number_text.hpp"
#include "core/records/player.hpp"
#include "engine/runtime.hpp"
#include "engine/services/random.hpp"
#include "engine/widgets.hpp"
#include "ui/screen_hub.hpp"
#include "ui/number_format.hpp"
#include "ui/ui_manager.hpp"

namespace combat {

namespace {

// Floors 5070103..5070133, then 5070191..5070228, in units of 10,000.
constexpr std::array<FloorReward, 31> kFirstTier{{
    {14155, 38107},    {40685, 113016},   {67215, 187925},   {93746, 262834},   {120276, 337742},
    {146806, 412651},  {173336, 487560},  {199866, 562469},  {226397, 637378},  {252927, 712286},
    {279457, 787195},  {305987, 862104},  {332517, 937013},  {359048, 1011922}, {385578, 1086830},
    {412108, 1161739}, {438638, 1236648}, {465168, 1311557}, {491699, 1386466}, {518229, 1461374},
    {544759, 1536283}, {571289, 1611192}, {597819, 1686101}, {624350, 1761010}, {650880, 1835918},
    {677410, 1910827}, {703940, 1985736}, {730470, 2060645}, {757001, 2135554}, {783531, 2210462},
    {810061, 2285371},
}};
// Indexed by map number minus 5070191, so a row's position is its key: inserting or removing a row
// shifts the rewards of the floors after it.
constexpr std::array<FloorReward, 38> kSecondTier{{
    {827465, 2331762},  {834039, 2344307},  {840594, 2356792},  {847148, 2369276},
    {853703, 2381761},  {860257, 2394246},  {866812, 2406731},  {873366, 2419216},
    {879921, 2431700},  {886475, 2444185},  {893030, 2456670},  {899584, 2469155},
    {906139, 2481640},  {912693, 2494124},  {919248, 2506609},  {925802, 2519094},
    {932357, 2531579},  {938912, 2544064},  {945466, 2556548},  {952021, 2569033},
    {958575, 2581518},  {965130, 2594003},  {971684, 2606488},  {978239, 2618972},
    {984793, 2631457},  {991348, 2643942},  {997902, 2656427},  {1004457, 2668912},
    {1011011, 2681396}, {1017557, 2693890}, {1024968, 2706356}, {1032379, 2718822},
    {1039790, 2731288}, {1047201, 2743754}, {1054612, 2756220}, {1062023, 2768686},
    {1069434, 2781152}, {1076845, 2793618},
}};

std::optional<int64_t> MapNumber(std::string_view id) { return combat::ParseWhole(id); }

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

}  // namespace

// Picks the floors that OneKeyMopping can settle in bulk. An id that is not a whole number is in
// no range, nor is the gap from 5070134 to 5070190.
bool InFloorRanges(std::string_view mapId) {
    const std::optional<int64_t> n = MapNumber(mapId);
    return n && ((*n >= 5070103 && *n <= 5070133) || (*n >= 5070191 && *n <= 5070229));
}

// 5070105 gives index 2 of the first tier, the pair 67215 and 187925. The range tests come before
// the subtraction, which keeps the index inside the array.
std::optional<FloorReward> FloorTable(std::string_view mapId) {
    const std::optional<int64_t> n = MapNumber(mapId);
    if (!n) return std::nullopt;
    if (*n >= 5070103 && *n <= 5070133) return kFirstTier[static_cast<std::size_t>(*n - 5070103)];
    if (*n >= 5070191 && *n <= 5070228) return kSecondTier[static_cast<std::size_t>(*n - 5070191)];
    return std::nullopt;
}

// Multiplied as floating point because the larger rows would overflow an int32_t: 2285371 stands
// for 22,853,710,000.
float FloorUnits(int32_t value) { return static_cast<float>(static_cast<double>(value) * 10000.0); }

// Multiplies each row's factor by the floors and drops the fraction. Three floors give 22 小魔石
// (22.59) and 0 六级原石 (0.9). Rows at 0 stay in the list, so the caller must skip them.
std::vector<FloorItem> FloorItems(int32_t floors) {
    struct Row {
        const char* name;
        float factor;
        int32_t source;
    };
    static const Row kRows[] = {
        {"小魔石", 7.53f, 211},  {"天罚残页", 12.04f, 212}, {"龙鳞", 1.26f, 213},
        {"龙血石", 1.26f, 214},  {"五级原石", 0.88f, 215},  {"六级原石", 0.3f, 216},
        {"500元宝", 5.73f, 217}, {"1000元宝", 0.65f, 218},
    };
    std::vector<FloorItem> out;
    for (const Row& r : kRows) {
        const float n = static_cast<float>(floors) * r.factor;
        out.push_back({r.name, static_cast<int32_t>(std::trunc(n)), r.source});
    }
    return out;
}

// A fight earns 0.4 plus steps for the hit points left: 95% passes three of the tests and gives
// 0.7, and anything above 99% gives 0.9.
float TrialScore(float hp, float maxHp) {
    const double r = static_cast<double>(hp / maxHp);
    float score = 0.4f;
    if (r > 0.7) score += 0.1f;
    if (r > 0.8) score += 0.1f;
    if (r > 0.9) score += 0.1f;
    if (r > 0.99) score += 0.2f;
    return score;
}

float NormalCost(float score) { return (1.0f - 0.056f * score) * 60.0f; }

// The last entry is the remainder and may be 0: 4500 fights by 2000 give 2000, 2000, 500, while
// 4000 give 2000, 2000, 0. Callers must accept a batch of zero.
std::vector<int64_t> Batches(int64_t fights, int64_t batch) {
    std::vector<int64_t> out;
    if (fights < 0 || batch < 1) return out;
    const int64_t last = fights / batch + 1;
    for (int64_t n = 1; n <= last; ++n) out.push_back(fights < batch * n ? fights % batch : batch);
    return out;
}

// The map remembers each line's index in out, so the result keeps the order of first appearance:
// a, b, a becomes a with 2 and b with 1.
std::vector<LineCount> CountLines(const std::vector<std::string>& lines) {
    std::vector<LineCount> out;
    std::map<std::string, std::size_t> at;
    for (const std::string& line : lines) {
        auto [it, fresh] = at.emplace(line, out.size());
        if (fresh) {
            out.push_back({line, 1});
        } else {
            out[it->second].count += 1;
        }
    }
    return out;
}

// Takes the text between the end of the first tag and the start of the next. If that text contains
// [神] it is not the item, and the first tagged text after 得到 is used instead. A line without tags
// gives an empty name.
std::string ItemNameOfLine(const std::string& line) {
    auto between = [&line](std::size_t from) -> std::string {
        const std::size_t open = line.find('>', from);
        if (open == std::string::npos) return {};
        const std::size_t close = line.find('<', open + 1);
        if (close == std::string::npos) return {};
        return line.substr(open + 1, close - open - 1);
    };
    std::string name = between(0);
    if (Contains(name, "[神]")) {
        const std::size_t got = line.find("得到");
        name = got == std::string::npos ? std::string() : between(got);
    }
    return name;
}

// --- The component ----------------------------------------------------------------------

namespace {

using combat::Dialog;
using combat::Toast;

core::Player* Role() { return core::LiveRole::Find(); }

void AddItemTo(const core::Item& item, int32_t count, int32_t source) {
    if (count < 1) return;
    services::Services().bag().AddItem(&item, true, count, source);
}

engine::Node* FightNode(StartBattle& b) { return b.node(); }

// The negated test also turns NaN into 0. Huge and infinite values are capped because casting a
// float outside the int64_t range is undefined.
int64_t WholeCount(float value) {
    if (!(value > 0)) return 0;
    if (value >= 9.2e18f) return INT64_MAX;
    return static_cast<int64_t>(value);
}

std::string TwoDecimals(float value) { return ui::FormatFixedFloat(value, 2); }

// The stages of a kind up to a level, by level; equal levels keep the table's order.
std::vector<core::Map> StagesOf(int32_t kind, float maxLevel) {
    // The stages are returned as copies, so a caller can assign one to b.cMap while still walking
    // the list.
    std::vector<core::Map> out;
    const data::LoadConfig* tables = services::Services().catalogue().tables();
    if (!tables) return out;
    for (const core::Map& m : tables->map) {
        if (m.maptype == kind && m.level <= maxLevel) out.push_back(m);
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const core::Map& a, const core::Map& b) { return a.level < b.level; });
    return out;
}

float Remaining(const core::LogCopy& lc) { return lc.LimitCount() - lc.AlreadyCount(); }

bool Cleared(const core::LogCopy* lc) { return lc && lc->die && lc->addcount >= 1; }

}  // namespace

// Reuses the component already on the fight node, so sweeps started there share holds_ and
// running_. Null when b has no node.
Sweeps* Sweeps::On(StartBattle& b) {
    engine::Node* fight = FightNode(b);
    if (!fight) return nullptr;
    Sweeps* s = fight->GetComponent<Sweeps>();
    return s ? s : fight->AddComponent<Sweeps>();
}

StartBattle* Sweeps::Battle() const {
    return node() ? node()->GetComponent<StartBattle>() : nullptr;
}

bool Sweeps::ToggleOn(const char* path) const {
    StartBattle* b = Battle();
    engine::Node* n = b ? b->Canvas(path) : nullptr;
    auto* t = n ? n->GetComponent<engine::Toggle>() : nullptr;
    return t && t->isOn();
}

// --- The stage sweep ---------------------------------------------------------------------

void Sweeps::MoppingUp(bool sure) {
    // Works out the energy price of a fight and how many fights are affordable, then either shows
    // the panel and waits for a confirming click (sure) or sweeps at once, as Continuous needs.
    StartBattle* battle = Battle();
    core::Player* role = Role();
    if (!battle || !role || !battle->cMap) return;
    StartBattle& b = *battle;
    core::Player& p = *role;
    core::Map& map = *b.cMap;

    if (map.level < 25) {
        combat::SetActive(b.At("ClearUp"), false);
        Dialog("25级以上地图才可进行扫荡");
        return;
    }
    if (p.Energy() < 1200) {
        Dialog("精力不足");
        return;
    }
    // The mark stays on the map while the trial fights run. Each way out below that still has a
    // map clears it again.
    map.clearup = true;
    float per = 0;
    switch (map.maptype) {
        case 1: {
            // Ten trial fights against the stage's first monster, computed whole and
            // paying nothing; the hit points left make the score.
            float score = 0;
            for (int i = 0; i < 10; ++i) {
                b.GetMonsters();
                if (b.monsterlist.empty() || !b.cMap) break;
                b.monster = b.monsterlist.front();
                b.StartFight(false);
                // A loss adds nothing. Three wins above 99% (2.7) pass the limit below, while four
                // wins at 70% or less (1.6) do not.
                if (b.thiswin) score += combat::TrialScore(p.hp, p.maxHp2);
            }
            // Guards the dereferences below, since the loop also stops when b.cMap has become
            // empty.
            if (!b.cMap) return;
            if (score < 2.0f) {
                Toast("你的战力不足以扫荡当前地图");
                b.cMap->clearup = false;
                return;
            }
            per = combat::NormalCost(score);
            break;
        }
        case 2:
            per = 1200;
            break;
        case 3:
            per = 0;
            break;
        case 4:
            Toast("BOSS暂不支持扫荡");
            map.clearup = false;
            return;
        default:
            // No other kind of stage offers a sweep.
            map.clearup = false;
            return;
    }
    core::Map& stage = *b.cMap;
    stage.clearup = false;
    // For kind 3 per is 0, so the division gives infinity; the cap of 10 below brings it back to a
    // real count.
    float count = p.Energy() / per;
    if (stage.maptype == 2 || stage.maptype == 3) {
        const core::LogCopy* lc = StartBattle::FindCopy(p, stage.id);
        if (!Cleared(lc)) {
            Toast("需要通关三次才可以进行扫荡");
            return;
        }
        const float remaining = Remaining(*lc);
        if (!(remaining > 0)) {
            Toast("挑战次数不足");
            return;
        }
        // With 5000 energy at 1200 a fight and 3 attempts left, the smallest of 4.17, 3 and 10
        // gives 3 fights.
        count = std::trunc(std::max(0.0f, std::min({count, remaining, 10.0f})));
    }

    combat::SetActive(b.At("ClearUp"), true);
    if (auto* field = combat::Widget<engine::InputField>(b.At("ClearUp/InputField"))) {
        // MoppingUp_1 reads its count from this field when copy is false, whatever mcc says, so
        // the field must be filled before either path below.
        field->SetText(std::to_string(WholeCount(count)));
    }
    combat::SetText(b.At("ClearUp/Text"), "预计每场战斗消耗" + TwoDecimals(per) + "点精力");
    if (sure) {
        // The field is read at the click, so the player's edits count and the 0 passed as mcc has
        // no effect. per is captured by value because this call has returned by then.
        combat::Rebind(b.At("ClearUp/Sure"),
                       [this, per] { MoppingUp_1(per, 0, false, nullptr, nullptr); });
    } else {
        MoppingUp_1(per, count, false, nullptr, nullptr);
    }
}

// Checks and pays one sweep of the current stage. With copy set, the count comes from mcc, the
// earnings are added to mg and me, and the dialog and the hold are left to the caller. The checks
// all come before the payments, so a refused sweep costs no energy and pays nothing.
void Sweeps::MoppingUp_1(float singleforce, float mcc, bool copy, float* mg, float* me) {
    StartBattle* battle = Battle();
    core::Player* role = Role();
    if (!battle || !role || !battle->cMap) return;
    StartBattle& b = *battle;
    core::Player& p = *role;
    // A stage sweep of its own is one batch; a one-key sweep holds its own.
    std::optional<BatchHold> hold;
    if (!copy) hold.emplace(holds_, false, true);

    b.GetMonsters();
    int64_t count = WholeCount(mcc);
    if (!copy) {
        count = 0;
        if (auto* field = combat::Widget<engine::InputField>(b.At("ClearUp/InputField"))) {
            // Text that does not parse becomes 0 and is refused below like a typed 0.
            count = combat::ParseInt32(field->text()).value_or(0);
        }
    }
    const core::Map map = *b.cMap;
    core::LogCopy* lc = StartBattle::FindCopy(p, map.id);
    const int kind = b.maptype;
    const bool instance = kind == 2 || kind == 3;
    if (count <= 0) {
        Toast("只能输入数字且必须大于0或者副本次数和精力不足");
        return;
    }
    if (kind == 1 && count <= 10) {
        Toast("只能输入数字且必须大于10或者副本次数和精力不足");
        return;
    }
    // All or nothing: 3000 energy at 1200 a fight allows 2.5 fights, so a request for 3 is
    // refused, not cut to 2. With energy left, a price of 0 divides to infinity and passes.
    if (p.Energy() / singleforce < static_cast<float>(count)) {
        Toast("次数或者精力不足或者副本次数和精力不足");
        return;
    }
    if (instance && !Cleared(lc)) {
        Toast("需要通关三次才可以进行扫荡");
        return;
    }
    if (instance && (!lc || !(Remaining(*lc) > 0) || Remaining(*lc) < static_cast<float>(count))) {
        Toast("挑战次数不足");
        return;
    }
    // Rewards are computed from this list and front() is called on it below, so an empty one must
    // stop here, before anything is charged.
    if (b.monsterlist.empty()) return;

    const float n = static_cast<float>(count);
    float gold = 0;
    float exp = 0;
    if (instance) {
        if (kind == 2) {
            const int r = StartBattle::Rng().Range(9, 14);
            // The whole-number division comes before the multiplication by count. With 25 monsters
            // and r = 10, 250 / 100 gives 2 per run, so 4 runs give 8; 7 monsters give 0 even at r
            // = 14.
            const int64_t k = count * ((static_cast<int64_t>(b.monsterlist.size()) * r) / 100);
            if (k >= 1) {
                if (std::optional<core::Item> item =
                        services::Services().catalogue().GetItem("6001565", 1)) {
                    const int32_t grant = static_cast<int32_t>(std::min<int64_t>(k, INT32_MAX));
                    AddItemTo(*item, grant, 190);
                    Toast("获得 " + ui::ScreenHub::GetQualityColor(*item) + "*" +
                          std::to_string(grant));
                }
            }
        }
        float goldEach = 0;
        float expEach = 0;
        for (const core::Monster& m : b.monsterlist) {
            goldEach += m.Gold();
            expEach += m.Exp();
        }
        gold = goldEach * n;
        exp = expEach * n;
        // Rolls and grants the drops before returning, so they are settled before the attempts are
        // counted.
        ClearUpLevel(n, true);
        if (lc) {
            lc->addcount += n;
            lc->AlreadyCount(lc->AlreadyCount() + n);
        }
    } else {
        const core::Monster& first = b.monsterlist.front();
        gold = first.Gold() * n;
        exp = first.Exp() * n;
        // Below 10,000 fights the drops are rolled one fight at a time in a coroutine and may
        // arrive after this method ends. From 10,000 on, a single GetReward call takes the count
        // itself.
        if (count < 10000) {
            ClearUpLevel(n, false);
        } else {
            b.GetReward(static_cast<int>(std::min<int64_t>(count, INT32_MAX)), &first);
        }
    }
    p.AddGold(gold, 142);
    p.AddEnergy(-n * singleforce, 125);
    p.AddExp(exp, 122);
    if (copy) {
        if (mg) *mg += gold;
        if (me) *me += exp;
        return;
    }
    services::Services().screen().UpdateTopUI(false, true);
    // The figures shown are multiplied by speExp and speGold, whereas AddExp and AddGold above
    // were given the plain totals.
    Dialog("扫荡结束。获得奖励:\n经验+" + ui::UIManager::ConvertNum2(exp * p.speExp) + "\n金币+" +
           ui::UIManager::ConvertNum2(gold * p.speGold));
    hold.reset();  // the one save, unless the drop collection still holds the batch
    p.NewPlayerTip();
}

// --- Drops --------------------------------------------------------------------------------

void Sweeps::RollFights(StartBattle& b, bool normal, int64_t fights,
                        std::vector<std::string>& lines) {
    // The monsters are read where the wave list holds them; a drop roll changes neither
    // them nor the list. A normal stage's fight is against its first monster.
    const std::size_t count =
        normal ? std::min<std::size_t>(1, b.monsterlist.size()) : b.monsterlist.size();
    if (count == 0 || fights <= 0) return;
    // Drop entries are looked up once per monster, not once per fight. own[i] is the buffer lent
    // to DropEntriesOf and drops keeps the address of what it returns, so own must keep its size
    // and outlive the loop.
    std::vector<std::vector<data::DropEntry>> own(count);
    std::vector<const std::vector<data::DropEntry>*> drops(count);
    for (std::size_t i = 0; i < count; ++i)
        drops[i] = &combat::DropEntriesOf(b.monsterlist[i], own[i]);
    for (int64_t f = 0; f < fights; ++f)
        for (std::size_t i = 0; i < count; ++i)
            b.GetReward(b.monsterlist[i], *drops[i], false, lines);
}

// Turns rolled lines into goods, granting equal lines together. A line whose name matches no
// catalogue item is skipped.
void Sweeps::GrantLines(const std::vector<std::string>& lines) {
    core::Player* role = Role();
    if (!role) return;
    // Read where the catalogue holds them: the bag takes its own copy.
    const data::LoadConfig* tables = services::Services().catalogue().tables();
    if (!tables) return;
    for (const combat::LineCount& c : combat::CountLines(lines)) {
        const std::string name = combat::ItemNameOfLine(c.line);
        const core::Item* item = tables->FirstItemNamed(name);
        if (!item) continue;
        if (role->log.autoyb && Contains(name, "元宝")) {
            // With autoyb on, 500元宝 is reduced to 500, and three such lines add 1500 through AddYB
            // instead of putting items in the bag. The erase length is counted in bytes, hence its
            // being taken from the literal.
            std::string digits = name;
            digits.erase(digits.find("元宝"), std::string_view("元宝").size());
            float each = 0;
            if (core::progression::ParseFloat(digits, each))
                role->AddYB(each * static_cast<float>(c.count), 107);
        } else {
            AddItemTo(*item, c.count, 11);
        }
        Toast(c.line + std::to_string(c.count) + "个");
    }
}

// Copy true rolls and grants everything before returning, which a one-key sweep needs because it
// moves straight on to the next stage. Copy false hands the work to a coroutine that pauses
// between batches.
void Sweeps::ClearUpLevel(float fc, bool Copy) {
    StartBattle* battle = Battle();
    if (!battle || !battle->cMap) return;
    const int64_t fights = WholeCount(fc);
    if (!Copy) {
        // The drop collection holds the sweep's batch until its last batch is granted.
        StartCoroutine(
            CollectDrops(fights, std::make_shared<BatchHold>(holds_, false, battle->sav)));
        return;
    }
    StartBattle& b = *battle;
    services::Services().screen().PanelState(true);
    const bool normal = b.cMap->maptype == 1;
    std::vector<std::string> lines;
    // A batch is 2000 fights against one monster on a normal stage, and one run through the whole
    // monster list elsewhere.
    for (int64_t size : combat::Batches(fights, normal ? 2000 : 1)) {
        RollFights(b, normal, size, lines);
        Toast("正在扫荡中。。。");
    }
    GrantLines(lines);
    services::Services().screen().PanelState(false);
    if (b.sav) combat::Save();
}

// hold is taken by value, so the coroutine frame owns a share of it through the waits and the
// batch outlasts the hold in MoppingUp_1.
engine::Task Sweeps::CollectDrops(int64_t fights, std::shared_ptr<BatchHold> hold) {
    ++running_;
    // The destructor lowers running_ at the normal end, at an early co_return and when the frame
    // is destroyed, so the counter cannot stay raised.
    struct Count {
        int& n;
        ~Count() { --n; }
    } counted{running_};
    StartBattle* battle = Battle();
    if (!battle || !battle->cMap) co_return;
    // The input cover comes down however the collection ends.
    struct Cover {
        Cover() { services::Services().screen().PanelState(true); }
        ~Cover() { services::Services().screen().PanelState(false); }
    };
    // The optional lets the cover be taken down by hand at the end, before the batch is released.
    std::optional<Cover> cover;
    cover.emplace();
    const bool normal = battle->cMap->maptype == 1;
    std::vector<std::string> lines;
    int64_t n = 0;
    for (int64_t size : combat::Batches(fights, normal ? 2000 : 1)) {
        ++n;
        // Looked up again on each pass, because the battle or its stage may be gone after a wait.
        // Lines are paid out only after the last batch.
        StartBattle* b = Battle();
        if (!b || !b->cMap) co_return;
        const auto started = std::chrono::steady_clock::now();
        RollFights(*b, normal, size, lines);
        // A final 0 from Batches has nothing to time, so it takes the other branch and does not
        // wait.
        if (size > 0) {
            // Measured on the real clock for the player's information only.
            const float seconds =
                std::chrono::duration<float>(std::chrono::steady_clock::now() - started).count();
            Toast("第" + std::to_string(n) + "次扫荡完毕，用时" + TwoDecimals(seconds) + "秒");
            co_await engine::WaitSeconds{0.07};
        } else {
            Toast("正在扫荡中。。。");
        }
    }
    GrantLines(lines);
    cover.reset();
    // Released last, so the save that ends the batch already includes the granted items.
    hold.reset();
}

// --- The continuous sweep -------------------------------------------------------------------

void Sweeps::QuickClear(int32_t num) { StartCoroutine(Continuous(num)); }

// Repeats MoppingUp num times behind a waiting dialog, calling QuickEat before each round.
// MoppingUp(false) needs no confirming click. The hold taken here stays open across the rounds, so
// the holds of the single sweeps are nested within it.
engine::Task Sweeps::Continuous(int32_t num) {
    ++running_;
    struct Count {
        int& n;
        ~Count() { --n; }
    } counted{running_};
    std::optional<BatchHold> hold;
    hold.emplace(holds_, false, true);
    if (engine::Node* dialog = Dialog(
            "扫荡中请稍候...\n预计耗时" + combat::FloatText(static_cast<float>(num) * 0.25f) +
            "秒\n请不要关闭此窗口，如果时间太久了可以使用神行之后再扫荡，可能会很卡")) {
        // The buttons are disabled so that the player cannot dismiss the window while the rounds
        // run.
        if (auto* root = dialog->GetComponent<engine::Button>()) root->interactable = false;
        combat::SetInteractable(dialog->Find("Return"), false);
        combat::SetInteractable(dialog->Find("Close"), false);
    }
    // The silence begins after the waiting dialog is up.
    BatchHold silence(holds_, true, false);
    for (int32_t i = 0; i < num; ++i) {
        services::Services().quickMenu().QuickEat();
        co_await engine::WaitSeconds{0.03};
        MoppingUp(false);
        co_await engine::WaitSeconds{0.03};
    }
    co_await engine::WaitSeconds{0.06};
    // The silence has to end before the closing dialog, or the player might not be shown that the
    // sweep is over.
    silence.EndSilence();
    hold.reset();
    Dialog("扫荡完毕");
    if (StartBattle* b = Battle()) combat::SetActive(b->At("ClearUp"), false);
}

// --- One-key sweeps ------------------------------------------------------------------------

void Sweeps::OneKeyMopping(int32_t mt, float enery) {
    // Walks the stages of one kind and sweeps them through MoppingUp_1, except floors in the fixed
    // ranges that qualify for bulk settlement: the loop only counts those, and they are paid
    // together afterwards.
    StartBattle* battle = Battle();
    core::Player* role = Role();
    if (!battle || !role) return;
    StartBattle& b = *battle;
    core::Player& p = *role;
    combat::SetActive(b.At("Tip"), false);
    // Level 80.6 is cut to 80 and gives a limit of 105; kind 3 reaches further by the skill's
    // level.
    float m = std::trunc(p.level) + 25;
    if (mt == 3) m += static_cast<float>(p.heart5.skill2.Level());

    std::vector<std::string> floors;
    float mg = 0;
    float me = 0;
    for (const core::Map& stage : StagesOf(mt, m)) {
        core::LogCopy* lc = StartBattle::FindCopy(p, stage.id);
        if (!lc) continue;  // never entered
        b.cMap = stage;
        if (mt == 3 && combat::InFloorRanges(stage.id) && Remaining(*lc) > 0 && lc->addcount >= 1) {
            // Uses up one attempt on this floor, however many are left, and puts off its reward.
            lc->addcount += 1;
            lc->AlreadyCount(lc->AlreadyCount() + 1);
            floors.push_back(stage.id);
            continue;
        }
        // Asks for all remaining attempts at once. If the energy covers only some of them,
        // MoppingUp_1 refuses the stage and the loop goes on to the next.
        MoppingUp_1(enery, Remaining(*lc), true, &mg, &me);
    }
    if (!floors.empty()) {
        float gold = 0;
        float exp = 0;
        for (const std::string& id : floors) {
            if (std::optional<combat::FloorReward> r = combat::FloorTable(id)) {
                gold += combat::FloorUnits(r->gold);
                exp += combat::FloorUnits(r->experience);
            }
        }
        const int32_t n = static_cast<int32_t>(floors.size());
        p.AddExp(exp, 209);
        p.AddGold(gold, 210);
        // Kills are credited per floor: 3 floors add 300 with the flag false and 60 with it true.
        p.AddKillCount(static_cast<int64_t>(n) * 100, false);
        p.AddKillCount(static_cast<int64_t>(n) * 20, true);
        for (const combat::FloorItem& item : combat::FloorItems(n)) {
            if (item.count < 1) continue;
            if (std::optional<core::Item> def =
                    services::Services().catalogue().GetItem(item.name, 0))
                AddItemTo(*def, item.count, item.source);
        }
    }
    services::Services().screen().UpdateTopUI(false, true);
    if (b.sav) combat::Save();
}

void Sweeps::Closing() { services::Services().hub().AdjustmentLog(*this, "扫荡完毕"); }

// Sweeps kind 2 at 1200 energy a fight, silently when tip is false. The silence ends after
// ExitFight and before Closing, so the closing report and the refresh dialog can appear, while
// hold itself lives to the end of the method.
void Sweeps::OneKeyCopy(bool tip) {
    StartBattle* b = Battle();
    if (!b) return;
    // Pressed on the list, the caller saves once itself (sav cleared for the call).
    BatchHold hold(holds_, !tip, b->sav);
    OneKeyMopping(2, 1200);
    b->ExitFight();
    hold.EndSilence();
    Closing();
    if (ToggleOn("Other/Set/Viewport/Content/AutoEjectRefreshCopy/Toggle"))
        AutoEjectRefresh("副本重置卡");
}

// Keeps the same order of steps as OneKeyCopy, for kind 3. The price of 0 means that MoppingUp_1
// spends no energy.
void Sweeps::OneKeyFam(bool tip) {
    StartBattle* b = Battle();
    if (!b) return;
    BatchHold hold(holds_, !tip, b->sav);
    OneKeyMopping(3, 0);
    b->ExitFight();
    hold.EndSilence();
    Closing();
    if (ToggleOn("Other/Set/Viewport/Content/AutoEjectRefreshFam/Toggle"))
        AutoEjectRefresh("秘境刷新卡");
}

// Sends each boss stage with a counted entry through EnterFight rather than MoppingUp_1, so the
// fight itself settles the result. Other stages in the list are passed over.
void Sweeps::OneKeyBOSS(bool tip) {
    StartBattle* battle = Battle();
    core::Player* role = Role();
    if (!battle || !role) return;
    StartBattle& b = *battle;
    core::Player& p = *role;
    BatchHold hold(holds_, !tip, b.sav);
    for (const core::Map& stage : StagesOf(4, p.level + 25)) {
        b.cMap = stage;
        const core::LogCopy* lc = StartBattle::FindCopy(p, stage.id);
        if (lc && lc->addcount >= 1) {
            b.EnterFight(true);
            // Computed and rewarded at once: no playback of a swept boss.
            b.StopAllCoroutines();
        }
        // Tested after each stage in the list, fought or not, and ends the sweep early. The
        // silence is lifted first so that the dialog can be seen.
        if (p.Energy() < 1500.23f) {
            hold.EndSilence();
            Dialog("挑战需要" + std::to_string(1500) + "点精力");
            return;  // the batch ends here: saving back on, one save
        }
    }
    b.ExitFight();
    hold.EndSilence();
    Closing();
    if (ToggleOn("Other/Set/Viewport/Content/AutoEjectRefreshBoss/Toggle"))
        AutoEjectRefresh("BOSS刷新卡");
}

// Offers to use one refresh card and does nothing when the bag holds none. Below 30% energy, such
// as 2900 of 10000, it first offers a refill and then calls itself again, which brings the player
// to the card question once the energy is high enough.
void Sweeps::AutoEjectRefresh(const std::string& stateid) {
    core::Player* role = Role();
    if (!role) return;
    core::Item* card = services::Services().bag().GetBagItem(stateid);
    if (!card || BagCount(card) < 1) return;
    if (role->Energy() < 0.3f * role->Maxenergy()) {
        const std::string text = "精力低于30%是否要快速补充";
        Toast(text);
        if (engine::Node* dialog = Dialog(text)) {
            // The callback runs after this method has returned, so stateid is copied and the
            // dialog is kept as a NodeHandle, which is tested before use because the node may be
            // gone.
            combat::Rebind(dialog->Find("Return"),
                           [this, stateid, dialog = engine::NodeHandle(dialog)] {
                               if (engine::Node* d = dialog.get()) d->runtime()->Destroy(d);
                               services::Services().quickMenu().QuickEat();
                               AutoEjectRefresh(stateid);
                           });
        }
        return;
    }
    const std::string coloured = ui::ScreenHub::GetQualityColor(*card);
    engine::Node* dialog = Dialog("在此页面扫荡不会显示日志\n\n是否要使用" + coloured);
    if (!dialog) return;
    combat::Rebind(dialog->Find("Return"), [this, stateid, dialog = engine::NodeHandle(dialog)] {
        if (engine::Node* d = dialog.get()) d->runtime()->Destroy(d);
        StartBattle* b = Battle();
        // Fetched again at the click, since the card may have been used up while the dialog was
        // open.
        core::Item* now = services::Services().bag().GetBagItem(stateid);
        if (!b || !now) return;
        if (auto* field =
                combat::Widget<engine::InputField>(b->Canvas("ShowObject/Content/InputField"))) {
            field->SetText("1");
        }
        // Copied before UseItem, which may change or remove the bag's entry, because the toast
        // still needs the item.
        const core::Item used = *now;
        services::Services().bag().UseItem(*now, 1);
        core::Item* left = services::Services().bag().GetBagItem(stateid);
        Toast("使用成功" + ui::ScreenHub::GetQualityColor(used) +
              "剩余数量:" + std::to_string(BagCount(left)) + "\n在此页面扫荡不会显示日志");
        // The first two cards reopen their list and sweep it silently. Those sweeps can end in
        // AutoEjectRefresh again, so cards are spent one confirmed click at a time. The 副本重置卡 only
        // opens its list.
        if (stateid == "秘境刷新卡") {
            b->WaitSelect("Fam");
            OneKeyFam(false);
        } else if (stateid == "BOSS刷新卡") {
            b->WaitSelect("BOSS");
            OneKeyBOSS(false);
        } else if (stateid == "副本重置卡") {
            b->WaitSelect("Copy");
        }
    });
}

// Can be called repeatedly: a type that is already registered is left alone.
void RegisterSweeps() {
    engine::ComponentRegistry& registry = engine::ComponentRegistry::Instance();
    if (!registry.Has(Sweeps::kTypeName)) registry.Register<Sweeps>();
}

}  // namespace combat
