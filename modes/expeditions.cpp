/*
 * Runs one timed expedition at a time from a panel of three entries and pays its loot when it ends
 * or is called off. A press opens a prompt; CR2 turns the typed hours into a record with a start
 * and an end time, stored on the player. INI2 compares that end with the clock on each enable and
 * wires either Collect or NM2, and both hand a time span to CStone. The loot depends on the span
 * alone, not on the place. The helpers in `expedition` hold the time texts, the draw table and the
 * bonus rule.
 */
#include "modes/expeditions.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "core/records/item.hpp"
#include "core/records/live_role.hpp"
#include "core/records/log_copy.hpp"
#include "core/records/player.hpp"
#include "data/services/game_calendar.hpp"
#include "engine/node.hpp"
#include "engine/runtime.hpp"
#include "engine/services/random.hpp"
#include "engine/widgets.hpp"
#include "modes/realm_kit.hpp"

namespace modes::expedition {

namespace {

// Reads an unsigned number at `at`, moving past it; none without a digit.
std::optional<int> Number(std::string_view text, std::size_t& at) {
    int v = 0;
    auto [end, ec] = std::from_chars(text.data() + at, text.data() + text.size(), v);
    // A number too large for int gives none as well, and `at` stays put on failure. ReadTime sends
    // text with a '-' elsewhere, so no minus sign reaches this from there.
    if (ec != std::errc()) return std::nullopt;
    at = static_cast<std::size_t>(end - text.data());
    return v;
}

// Moves `at` on a match and leaves it otherwise, which lets Clock use it to test for the optional
// seconds.
bool Skip(std::string_view text, std::size_t& at, char c) {
    if (at >= text.size() || text[at] != c) return false;
    ++at;
    return true;
}

std::optional<Time> Make(int y, int mo, int d, int h, int mi, int s) {
    using namespace std::chrono;
    const year_month_day ymd{year{y}, month{static_cast<unsigned>(mo)},
                             day{static_cast<unsigned>(d)}};
    // `ok()` refuses days the month does not have, such as 31 April, so the callers need no
    // calendar checks of their own.
    if (!ymd.ok() || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59) return std::nullopt;
    return local_days{ymd} + hours{h} + minutes{mi} + seconds{s};
}

// "H:mm[:ss]" from `at`.
bool Clock(std::string_view text, std::size_t& at, int& h, int& mi, int& s) {
    // Ranges are not checked here: Make does that, and ReadTime checks the 12-hour form. `at`
    // stops behind the last digit, so for "7:05 PM" the caller finds " PM" as the rest.
    auto hh = Number(text, at);
    if (!hh || !Skip(text, at, ':')) return false;
    auto mm = Number(text, at);
    if (!mm) return false;
    h = *hh;
    mi = *mm;
    s = 0;
    if (Skip(text, at, ':')) {
        auto ss = Number(text, at);
        if (!ss) return false;
        s = *ss;
    }
    return true;
}

// Both ends belong to the range. `item` is a view of a string literal, so LootOf can return it
// without a lifetime concern.
struct Range {
    int32_t from, to;
    std::string_view item;
};

// The ranges do not overlap, so their order does not change a result; the last one is out of
// numeric order. An item may have two ranges, as "五级原石" does, and Tally still counts it as one
// stack.
constexpr Range kLoot[] = {
    {1200001, 1201249, "七级原石"}, {25001, 27499, "六级原石"},   {2500001, 2504999, "五级原石"},
    {3600001, 3603749, "五级原石"}, {4800001, 4805999, "强化石"}, {6000001, 6004999, "重铸石"},
    {6500001, 6518999, "绿松石"},   {7400001, 7406999, "空冥石"}, {8880001, 8882999, "极冰石胆"},
    {9500001, 9513999, "小魔石"},   {9980001, 9984598, "龙鳞"},   {3840001, 3844598, "龙血石"},
};

}  // namespace

std::string WriteTime(Time t) {
    using namespace std::chrono;
    // Flooring, not truncating, keeps the time of day from going negative for dates before 1970.
    const auto day = floor<days>(t);
    const year_month_day ymd{day};
    const hh_mm_ss<seconds> clock{t - day};
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u %02d:%02d:%02d", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                  static_cast<int>(clock.hours().count()),
                  static_cast<int>(clock.minutes().count()),
                  static_cast<int>(clock.seconds().count()));
    return buf;
}

std::optional<Time> ReadTime(std::string_view text) {
    // WriteTime's own output has dashes and takes this way; the code below handles the two slash
    // forms, "2024/3/5 7:05" and "3/5/2024 7:05:00 PM".
    if (text.find('-') != std::string_view::npos) return services::calendar::ReadDate(text);
    std::size_t at = 0;
    auto a = Number(text, at);
    if (!a || !Skip(text, at, '/')) return std::nullopt;
    auto b = Number(text, at);
    if (!b || !Skip(text, at, '/')) return std::nullopt;
    auto c = Number(text, at);
    if (!c || !Skip(text, at, ' ')) return std::nullopt;
    int h = 0, mi = 0, s = 0;
    if (!Clock(text, at, h, mi, s)) return std::nullopt;
    const std::string_view rest = text.substr(at);
    // The size of the first number tells the forms apart: 1000 or more can be a year but not a
    // month.
    if (*a >= 1000) {  // year first, 24-hour clock
        if (!rest.empty()) return std::nullopt;
        return Make(*a, *b, *c, h, mi, s);
    }
    // month first, 12-hour clock
    if (rest != " AM" && rest != " PM") return std::nullopt;
    if (h < 1 || h > 12) return std::nullopt;
    // The modulo comes first so that 12 counts as 0: "12:30 AM" is 0:30, "12:30 PM" is 12:30 and
    // "7:05 PM" is 19:05.
    h = h % 12 + (rest == " PM" ? 12 : 0);
    return Make(*c, *a, *b, h, mi, s);
}

std::string SpanText(std::chrono::seconds span) {
    // The sign is taken off first so that the divisions work on a positive total: -5400 gives
    // "-01:30:00". Days appear only when there are some: 93784 gives "1.02:03:04".
    const bool negative = span.count() < 0;
    long long total = negative ? -span.count() : span.count();
    const long long d = total / 86400;
    total %= 86400;
    char buf[48];
    if (d > 0) {
        std::snprintf(buf, sizeof buf, "%s%lld.%02lld:%02lld:%02lld", negative ? "-" : "", d,
                      total / 3600, total / 60 % 60, total % 60);
    } else {
        std::snprintf(buf, sizeof buf, "%s%02lld:%02lld:%02lld", negative ? "-" : "", total / 3600,
                      total / 60 % 60, total % 60);
    }
    return buf;
}

std::optional<float> ReadHours(std::string_view text) {
    float h = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), h);
    // Trailing text voids the number, so "1.5h" is refused. The 0 falls below the lower bound,
    // which leaves one exit for bad text and bad values.
    if (ec != std::errc() || end != text.data() + text.size()) h = 0;
    // Written as a negated "in range" so that a parsed NaN, for which both comparisons are false,
    // is refused too.
    if (!(h >= 0.5f && h <= 24.f)) return std::nullopt;
    return h;
}

std::string_view LootOf(int32_t r) {
    // An `r` outside the table falls through to the filler item, so each draw yields something.
    for (const Range& range : kLoot)
        if (r >= range.from && r <= range.to) return range.item;
    return "碎石头";
}

int64_t DrawsOf(double seconds) {
    // Time past one day earns nothing more. Each full five seconds is one draw: 3600 seconds give
    // 720, and a whole day gives 17280.
    const double s = std::min(seconds, 86400.0);
    if (!(s > 0)) return 0;
    return static_cast<int64_t>(std::floor(s)) / 5;
}

std::vector<Stack> Tally(double seconds, engine::Random& random) {
    std::vector<Stack> out;
    // Stacks come out in the order their items were first drawn. The table and the filler have
    // twelve distinct names between them, so the linear search stays short.
    for (int64_t k = DrawsOf(seconds); k > 0; --k) {
        const std::string_view item = LootOf(random.Range(0, 10800000));
        auto it =
            std::find_if(out.begin(), out.end(), [&](const Stack& s) { return s.name == item; });
        if (it == out.end()) {
            out.push_back({std::string(item), 1});
        } else {
            ++it->count;
        }
    }
    return out;
}

int32_t Bonus(double seconds, int32_t g) {
    // `g` is the number of "极冰石胆" drawn, and the bonus tops it up to 6, 4 or 2 by duration. At
    // 70000 seconds g = 2 gives 4, while g = 3 fails all three tests and gives 0; at 50000 seconds
    // g = 1 gives 3.
    const double s = std::min(seconds, 86400.0);
    if (s > 64000 && g < 3) return 6 - g;
    if (s > 43000 && g <= 1) return 4 - g;
    if (s > 21000 && g == 0) return 2;
    return 0;
}

}  // namespace modes::expedition

namespace modes {

using kit::S;
namespace ex = expedition;
namespace cal = services::calendar;

namespace {

// Indexed by entry, in step with `ex::kPlaces`, which Prompt reads with the same index.
constexpr const char* kPrompts[3] = {"你要挖矿多久呢(小时)", "你要采集多久呢(小时)",
                                     "你要钓鱼多久呢(小时)"};

std::string Entry(int i) { return "CopyItem" + std::to_string(i); }

std::string Label(engine::Node* panel, int i) {
    engine::Node* n = panel ? panel->Find(Entry(i) + "/Text") : nullptr;
    auto* t = n ? n->GetComponent<engine::Text>() : nullptr;
    // A missing node or component reads as an empty label, which Of can never match.
    return t ? t->text : std::string();
}

int Year(ex::Time t) { return cal::Year(t); }

// A tally's block on the buttons, lifted on every way out of the press.
struct Busy {
    bool& flag;
    explicit Busy(bool& f) : flag(f) { flag = true; }
    // Clears the flag without restoring an earlier value, so the users test it before making a
    // Busy; a nested one would lift the block too soon.
    ~Busy() { flag = false; }
};

}  // namespace

void CollectionR::OnEnabled() {
    if (!bound_) Init();
    // A finished expedition stays until it is collected: the enable step no longer drops
    // one that was seen finished, so its loot is never lost to a second visit.
    for (int i = 0; i < 3; ++i) kit::SetActive(node()->Find(Entry(i)), false);
    INI2();
}

void CollectionR::Init() {
    bound_ = true;
    // The handlers capture a handle, not `this`, and look the component up at each press; a press
    // that finds none does nothing.
    engine::NodeHandle self(node());
    for (int i = 0; i < 3; ++i) {
        kit::Rebind(node()->Find(Entry(i)), [self, i] {
            engine::Node* at = self.get();
            if (CollectionR* c = at ? at->GetComponent<CollectionR>() : nullptr) c->Prompt(i);
        });
    }
    // The way back closes the tab and its duration prompt.
    kit::Rebind(node()->Find("Return"), [self] {
        engine::Node* panel = self.get();
        if (!panel) return;
        kit::SetActive(panel->parent() ? panel->parent()->Find("ClearUp") : nullptr, false);
        kit::SetActive(panel, false);
        kit::Redraw();
    });
}

// Finds the record whose id occurs in the entry's label, so the "(Loading...)" suffix does not
// disturb the match. The pointer leads into `logcollection` and must not be used after that list
// changes. An empty id is skipped because it would match every label.
core::LogCopy* CollectionR::Of(int entry) {
    core::Player* p = core::LiveRole::Find();
    if (!p) return nullptr;
    const std::string label = Label(node(), entry);
    for (core::LogCopy& log : p->logcollection)
        if (!log.id.empty() && label.find(log.id) != std::string::npos) return &log;
    return nullptr;
}

void CollectionR::Prompt(int entry) {
    engine::Node* dialog = node()->parent() ? node()->parent()->Find("ClearUp") : nullptr;
    if (!dialog) return;
    kit::SetText(dialog->Find("Text"), kPrompts[entry]);
    if (engine::Node* in = dialog->Find("InputField")) {
        if (auto* f = in->GetComponent<engine::InputField>()) {
            f->placeholder = "0.5-24小时";
            f->SetTextWithoutNotify("");
        }
        kit::SetText(in->Find("Placeholder"), "0.5-24小时");
    }
    dialog->SetActive(true);
    engine::NodeHandle self(node());
    const std::string place = ex::kPlaces[entry];
    // The three entries share this dialog, so the confirm button is bound anew at each prompt to
    // carry the place just chosen.
    kit::Rebind(dialog->Find("Sure"), [self, place] {
        engine::Node* at = self.get();
        if (CollectionR* c = at ? at->GetComponent<CollectionR>() : nullptr) c->CR2(place);
    });
    kit::Redraw();
}

void CollectionR::CR2(const std::string& place) {
    core::Player* p = core::LiveRole::Find();
    if (!p) return;
    const ex::Time now = cal::Now();
    // A clock before 2018 is taken as not set, since the start and end written below would be
    // useless. The refusals here leave the dialog open for another try.
    if (Year(now) < 2018) {
        S().hub().ShowRollTip("请检查网络连接再尝试！");
        return;
    }
    engine::Node* dialog = node()->parent() ? node()->parent()->Find("ClearUp") : nullptr;
    std::string typed;
    if (engine::Node* in = dialog ? dialog->Find("InputField") : nullptr)
        if (auto* f = in->GetComponent<engine::InputField>()) typed = f->text();
    const std::optional<float> hours = ex::ReadHours(typed);
    if (!hours) {
        S().hub().ShowTip("只能输入数字且必须大于等于0.5小于等于24");
        return;
    }
    // One expedition at a time, and an uncollected one still counts: its loot waits.
    if (!p->logcollection.empty()) {
        S().hub().ShowRollTip("你以为你会影分身嘛！");
        return;
    }
    core::LogCopy log;
    log.id = place;
    // `dietime` holds the start and `birthtime` the planned end, the reverse of what the names
    // suggest; INI2, Collect and NM2 rely on this.
    log.dietime = ex::WriteTime(now);
    // Rounding absorbs the float's error: 0.7 hours comes to just under 2520 seconds, and
    // truncation would lose one.
    log.birthtime = ex::WriteTime(
        now + std::chrono::seconds(static_cast<int64_t>(std::llround(*hours * 3600.0))));
    // 1 marks the expedition as running. INI2 sets it to 0 once the end has passed, and an entry
    // is pressable only at 0.
    log.AlreadyCount(1);
    p->logcollection.push_back(log);
    S().hub().ShowRollTip("开始工作！");
    S().saves().SaveGame(false);
    kit::SetActive(dialog, false);
    kit::SetActive(node(), false);
    kit::Redraw();
}

void CollectionR::INI2() {
    core::Player* p = core::LiveRole::Find();
    // Comes before the player check because OnEnabled has just hidden the entries.
    for (int i = 0; i < 3; ++i) kit::SetActive(node()->Find(Entry(i)), true);
    if (!p) return;
    if (p->logcollection.empty()) {
        for (int i = 0; i < 3; ++i) kit::SetActive(node()->Find(Entry(i) + "/Cancel"), false);
        kit::Redraw();
        return;
    }
    const ex::Time now = cal::Now();
    engine::NodeHandle self(node());
    for (int i = 0; i < 3; ++i) {
        engine::Node* entry = node()->Find(Entry(i));
        core::LogCopy* log = Of(i);
        if (!log) {
            kit::SetActive(node()->Find(Entry(i) + "/Cancel"), false);
            continue;
        }
        const std::optional<ex::Time> end = ex::ReadTime(log->birthtime);
        // An end that cannot be read counts as finished, which leads to Collect, where it is
        // reported and the record kept. At the exact end second the expedition is still running.
        if (!end || now > *end) {
            log->AlreadyCount(0);
            kit::SetActive(node()->Find(Entry(i) + "/Button"), true);
            kit::Rebind(node()->Find(Entry(i) + "/Button"), [self, i] {
                engine::Node* at = self.get();
                if (CollectionR* c = at ? at->GetComponent<CollectionR>() : nullptr) c->Collect(i);
            });
            kit::SetText(node()->Find(Entry(i) + "/Text"), log->id);
            kit::SetActive(node()->Find(Entry(i) + "/Cancel"), false);
        } else {
            kit::SetText(
                node()->Find(Entry(i) + "/Text"),
                log->id + "(Loading...)" +
                    ex::SpanText(std::chrono::duration_cast<std::chrono::seconds>(now - *end)));
            kit::SetActive(node()->Find(Entry(i) + "/Cancel"), true);
            kit::Rebind(node()->Find(Entry(i) + "/Cancel"), [self, i] {
                engine::Node* at = self.get();
                if (CollectionR* c = at ? at->GetComponent<CollectionR>() : nullptr) c->NM2(i);
            });
        }
        kit::SetInteractable(entry, log->AlreadyCount() == 0);
    }
    kit::Redraw();
}

void CollectionR::Collect(int i) {
    if (finish) {
        S().hub().ShowRollTip("请重新进入游戏");
        return;
    }
    Busy busy(finish);
    core::Player* p = core::LiveRole::Find();
    core::LogCopy* log = Of(i);
    if (!p || !log) return;
    const std::optional<ex::Time> start = ex::ReadTime(log->dietime);
    const std::optional<ex::Time> end = ex::ReadTime(log->birthtime);
    if (!end || !start || Year(*end) < 2000) {
        S().hub().QuestionLog(44, "时间异常，尝试重新进入游戏解决\n" +
                                      (end ? cal::MinuteText(*end) : log->birthtime) + "\n" +
                                      (start ? cal::MinuteText(*start) : log->dietime));
        return;
    }
    // Matching by address removes this record alone. `log` is unusable afterwards, which is why
    // both times were read out before.
    std::erase_if(p->logcollection, [&](const core::LogCopy& l) { return &l == log; });
    kit::SetActive(node()->Find(Entry(i) + "/Button"), false);
    kit::SetInteractable(node()->Find(Entry(i)), true);
    // Pays the planned duration, however long the finished expedition has waited.
    CStone(std::chrono::duration_cast<std::chrono::seconds>(*end - *start));
    kit::Redraw();
}

void CollectionR::NM2(int i) {
    if (finish) {
        S().hub().ShowRollTip("请重新进入游戏");
        return;
    }
    {
        Busy busy(finish);
        core::Player* p = core::LiveRole::Find();
        core::LogCopy* log = Of(i);
        if (!p || !log) return;
        const ex::Time now = cal::Now();
        const std::optional<ex::Time> start = ex::ReadTime(log->dietime);
        if (Year(now) < 2018 || !start) {
            S().hub().QuestionLog(43, "时间异常，尝试重新进入游戏解决\n" + cal::MinuteText(now) +
                                          "\n" + (start ? cal::MinuteText(*start) : log->dietime));
            return;
        }
        // The label goes back to the place name: the part before "(Loading...)".
        const std::string title = Label(node(), i);
        const std::size_t cut = title.find("(Loading...)");
        // INI2 returns early on an empty list without touching texts or interactability, so both
        // are restored here.
        kit::SetText(node()->Find(Entry(i) + "/Text"),
                     cut == std::string::npos ? title : title.substr(0, cut));
        kit::SetInteractable(node()->Find(Entry(i)), true);
        std::erase_if(p->logcollection, [&](const core::LogCopy& l) { return &l == log; });
        kit::SetActive(node()->Find(Entry(i) + "/Cancel"), false);
        // A cancelled expedition pays for the time elapsed since its start. The record is already
        // gone, so the save at the end of CStone follows both the removal and the grants.
        CStone(std::chrono::duration_cast<std::chrono::seconds>(now - *start));
    }
    OnEnabled();
}

bool CollectionR::CStone(std::chrono::seconds span) {
    core::Player* p = core::LiveRole::Find();
    engine::Runtime* rt = engine::Runtime::Current();
    engine::Random* random = rt ? rt->services().random : nullptr;
    if (!p || !random) return false;
    // A negative span, from a clock set back after the start, ends here too.
    if (span < std::chrono::minutes(10)) {
        S().hub().ShowRollTip("什么都没有挖到");
        return false;
    }
    S().hub().ShowRollTip("挖矿结束，开始统计战利品");
    // The cap feeds the draws and the bonus, while the closing message shows the uncapped hours: a
    // span of 30 hours reports "30.00" but 17280 draws.
    const double s = std::min<double>(static_cast<double>(span.count()), 86400.0);
    const std::vector<ex::Stack> loot = ex::Tally(s, *random);
    int32_t g = 0;
    for (const ex::Stack& st : loot) {
        if (kit::Grant(st.name, st.count, 3))
            S().hub().ShowRollTip("挖矿获得 " + kit::ColouredName(st.name) + "*" +
                                  std::to_string(st.count));
        if (st.name == "极冰石胆") {
            // The drawn count is kept even if the grant failed, since Bonus judges the luck of the
            // draws.
            g = st.count;
            if (p->level >= 300 && kit::Grant("神器の碎片", st.count, 3))
                S().hub().ShowRollTip("挖矿获得 " + kit::ColouredName("神器の碎片") + "*" +
                                      std::to_string(st.count));
        }
    }
    if (const int32_t b = ex::Bonus(s, g); b >= 1) {
        for (const char* name : {"极冰石胆", "龙纹黑金"})
            if (kit::Grant(name, b, 179))
                S().hub().ShowRollTip("欧气十足 特此奖励 " + kit::ColouredName(name) + "*" +
                                      std::to_string(b));
    }
    // Looked up after the grants, so freshly mined turquoise counts too. Nine become one: 31 in
    // the bag give 3 stones, use up 27 and leave 4.
    if (core::Item* turquoise = S().bag().GetBagItem("绿松石");
        turquoise && turquoise->count >= 9 && p->equipmentlist.size() > 11 &&
        p->equipmentlist[11].use) {
        const int32_t d = static_cast<int32_t>(static_cast<int64_t>(turquoise->count) / 9);
        // Copied so that nothing after the grant reads through a pointer into the bag, which the
        // grant may change.
        const core::Item spent = *turquoise;
        // The stones first: without them granted the turquoise is not taken.
        if (kit::Grant("空冥石", d, 5)) {
            S().bag().AddItem(&spent, false, 9 * d, 4);
            S().hub().ShowRollTip("成功将" + std::to_string(9 * d) + "个绿松石升级为" +
                                  std::to_string(d) + "个空冥石");
        }
    }
    int64_t draws = ex::DrawsOf(s);
    char hours[32];
    std::snprintf(hours, sizeof hours, "%.2f", static_cast<double>(span.count()) / 3600.0);
    S().hub().ShowRollTip(std::string("本次挖矿") + hours + "小时，获得物品" +
                          std::to_string(draws) + "件");
    S().saves().SaveGame(false);
    return true;
}

}  // namespace modes
