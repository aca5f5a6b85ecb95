/*
 * Enters roles into three sects, plays a whole match between them in one call, and turns the
 * outcome into rewards, bet settlements and display texts. The `ZhaTianBang` record carries it
 * all: `PlaceMember` fills the sign-up lists, `RunMatch` fights on copies of them and writes the
 * scored copies to `first`, `second` and `third`, which the place lookup, the summary and the
 * match-day ranking read. `StoreResult` empties the sign-up lists, so it has to come after
 * `RunMatch`. Chance enters only in the first placements; the same lists and orders give the same
 * match.
 */
#include "guild/brawl_rules.hpp"

#include <algorithm>
#include <cmath>

#include "engine/services/random.hpp"
#include "ui/ui_manager.hpp"

namespace guild::brawl {

namespace {

std::string Num(double value) { return ui::UIManager::ConvertNum2(value); }

// A sect's fighting order: its `sortType`, stable, so equal keys keep the sign-up order.
std::vector<core::SanGuoPerson> FightingList(const core::SanGuo& sect) {
    // Sorting works on a copy, so the record keeps its sign-up order. A `sortType` that matches
    // none of the four keys leaves the copy in that order too.
    std::vector<core::SanGuoPerson> list = sect.numberlist;
    using P = core::SanGuoPerson;
    if (sect.sortType == "ce_up")
        std::stable_sort(list.begin(), list.end(),
                         [](const P& a, const P& b) { return a.ce < b.ce; });
    else if (sect.sortType == "ce_down")
        std::stable_sort(list.begin(), list.end(),
                         [](const P& a, const P& b) { return a.ce > b.ce; });
    else if (sect.sortType == "level_up")
        std::stable_sort(list.begin(), list.end(),
                         [](const P& a, const P& b) { return a.level < b.level; });
    else if (sect.sortType == "level_down")
        std::stable_sort(list.begin(), list.end(),
                         [](const P& a, const P& b) { return a.level > b.level; });
    return list;
}

// Joins the nicknames of the first three members whose score is exactly 20, which is what ten wins
// at 2 points bring from 0. A list without such a member still yields the line, with nothing after
// the label.
std::string Mvp(const std::vector<core::SanGuoPerson>& list,
                const std::vector<std::string>& names) {
    std::string joined;
    int found = 0;
    for (const core::SanGuoPerson& p : list) {
        if (p.score != 20) continue;
        if (found++ > 0) joined += "、";
        joined += p.nick;
        if (found == 3) break;
    }
    return "\n" + Last(names) + "MVP：" + joined;
}

// The own row wraps the whole line in a red tag, so its closing tag must follow the inner coloured
// parts.
std::string Row(const core::SanGuoPerson& p, std::size_t k, bool own) {
    std::string line = (own ? "\n<color=red>第" : "\n第") + std::to_string(k) + "名 <color=red>" +
                       std::to_string(p.area) + "区</color>Lv." + std::to_string(p.level) +
                       "<color=purple> " + p.nick + "</color>:" + std::to_string(p.score) +
                       "分<color=red>" + Num(p.ce) + "</color>" + p.gang;
    return own ? line + "</color>" : line;
}

}  // namespace

bool IsStake(int32_t stake) {
    return std::find(std::begin(kStakes), std::end(kStakes), stake) != std::end(kStakes);
}

// An index other than 0 and 1 lands on `tang`, here and in `SectName`, so the list and the name
// always match.
core::SanGuo& Sect(core::ZhaTianBang& z, int index) {
    return index == 0 ? z.zha : index == 1 ? z.yun : z.tang;
}
const core::SanGuo& Sect(const core::ZhaTianBang& z, int index) {
    return index == 0 ? z.zha : index == 1 ? z.yun : z.tang;
}
const char* SectName(int index) { return index == 0 ? kZha : index == 1 ? kYun : kTang; }

// Reads the sign-up lists, so right after `StoreResult` it finds nobody; `PlaceOf` still does.
std::optional<int> SectOf(const core::ZhaTianBang& z, const std::string& id) {
    for (int s = 0; s < 3; ++s)
        for (const core::SanGuoPerson& p : Sect(z, s).numberlist)
            if (p.id == id) return s;
    return std::nullopt;
}

std::string AlreadySignedText(int index) {
    // This table has no fallback as `SectName` has: `index` must be 0 to 2, as `SectOf` returns
    // it.
    static const char* kColoured[] = {"<color=red>炸天帮</color>", "<color=#ee0099>云岚宗</color>",
                                      "<color=green>唐门</color>"};
    return std::string("无需重复报名\n你当前所在帮派为：") + kColoured[index] +
           "\n领取奖励后可重新加入";
}

double SignUpCe(double ce2, bool testBuild) {
    double ce = testBuild ? ce2 / 100 : ce2;
    constexpr double kBound = static_cast<double>(5e20f);  // 5.000000100204387e20
    // Powers above the bound are squeezed rather than cut off, so a clearly stronger role still
    // ranks higher: 1e30 becomes 1e20 + 5e20, about 6e20. The test build's division comes first
    // and can bring a value back under the bound.
    if (ce > kBound) ce = ce / 1e10 + kBound;
    return ce;
}

int PlaceMember(core::ZhaTianBang& z, core::SanGuoPerson person, engine::Random& random) {
    // A new sign-up makes `MatchDue` true again after a stored match, unless the record has
    // `error` set.
    z.alreadyReset = false;
    const std::size_t total =
        z.zha.numberlist.size() + z.yun.numberlist.size() + z.tang.numberlist.size();
    int index = 0;
    if (total < 3) {
        index = random.Range(0, 3);
    } else {
        double best = 0;
        for (int s = 0; s < 3; ++s) {
            double sum = 0;
            for (const core::SanGuoPerson& p : Sect(z, s).numberlist) sum += p.ce;
            // An equal sum does not replace the best, so ties go to the lower index: sums of 500,
            // 300 and 300 choose index 1. An empty sect sums to 0 and so is filled before one with
            // positive power.
            if (s == 0 || sum < best) {
                best = sum;
                index = s;
            }
        }
    }
    // The sect's name travels with the person, because `Row` and the ten-win line print `gang`
    // without knowing a sect index.
    person.gang = SectName(index);
    Sect(z, index).numberlist.push_back(std::move(person));
    return index;
}

// `StoreResult` sets the flag, which stops a second run over the same match. While `num` is
// negative the flag does not count.
bool MatchDue(const core::ZhaTianBang& z) { return !z.error && !(z.alreadyReset && z.num >= 0); }

// Plays two phases. First the sects rotate, two fighting while one sits out, until one has nobody
// left and is third; then the other two fight until one is spent. `ptr[s]` marks the member now
// fighting for sect `s`, and those before it are out.
bool RunMatch(core::ZhaTianBang& z) {
    std::vector<core::SanGuoPerson> lists[3] = {FightingList(z.zha), FightingList(z.yun),
                                                FightingList(z.tang)};
    const std::size_t total = lists[0].size() + lists[1].size() + lists[2].size();
    if (total == 0) return false;  // nobody to decide anything: nothing named, num kept
    std::size_t ptr[3] = {0, 0, 0};
    bool in[3] = {true, true, true};
    auto done = [&](int s) { return ptr[s] >= lists[s].size(); };
    std::string text;
    int32_t r = 1;
    std::vector<std::string> names[3];  // appended below only when a champion comes out
    std::vector<core::SanGuoPerson>* placed[3] = {nullptr, nullptr, nullptr};
    int thirdSect = -1;

    // Both pointers must stand on a member; the callers move them afterwards. Equal `ce` gives the
    // win to `b`, the second side, because the test is strictly greater. Starting from 0, nine
    // wins and then a loss end at 19.
    auto bout = [&](int s1, int s2) -> int {
        core::SanGuoPerson& a = lists[s1][ptr[s1]];
        core::SanGuoPerson& b = lists[s2][ptr[s2]];
        const bool firstWins = a.ce > b.ce;
        core::SanGuoPerson& w = firstWins ? a : b;
        core::SanGuoPerson& l = firstWins ? b : a;
        w.score += 2;
        l.score += 1;
        text += "第" + std::to_string(r) + "回合：" + w.nick + "战胜了" + l.nick + "\n";
        return firstWins ? s1 : s2;
    };
    auto leave = [&](int s) {
        in[s] = false;
        thirdSect = s;
        text += std::string("<color=green>") + SectName(s) + "已经无力再战，退出了赛场</color>\n";
    };

    // A sect without members leaves before the first bout: it is ranked last.
    for (int s = 0; s < 3 && thirdSect < 0; ++s)
        if (lists[s].empty()) leave(s);
    // Only the first empty sect has left so far. If a second one is empty too, the two-sect phase
    // finds it spent and ranks it second without a bout.
    if (thirdSect < 0) {
        int side1 = 0, side2 = 1, out = 2;
        // Each bout spends at least the loser, so some list must run out within `total` bouts.
        for (std::size_t bouts = 0; bouts < total; ++bouts) {
            const int winner = bout(side1, side2);
            const int loser = winner == side1 ? side2 : side1;
            core::SanGuoPerson& w = lists[winner][ptr[winner]];
            // From a start of 0, nine wins make 18 and the member stays; the tenth makes 20 and
            // retires it unbeaten, so the sect's next member steps up.
            if (w.score >= 19) {
                if (w.score == 20)
                    text += "<color=purple>【" + w.gang + "】</color><color=red>" + w.nick +
                            "连胜10场，已经无力再战</color>\n";
                else
                    text += w.nick + "已经连胜10场\n";
                ++ptr[winner];
            }
            ++ptr[loser];
            // The winner keeps its side; the sect that sat out takes the loser's.
            if (loser == side1)
                side1 = out;
            else
                side2 = out;
            // This has to follow the swap, which still needs the old `out`. With 0 against 1 and 2
            // waiting, a win by 0 leads to 0 against 2, with 1 waiting.
            out = loser;
            ++r;
            for (int s = 0; s < 3; ++s)
                if (done(s)) {
                    // One bout can end two lists, when the retiring winner and the loser were both
                    // the last of their sects. Only the lower index leaves here; the other is
                    // found spent in the next phase and becomes second.
                    leave(s);
                    break;
                }
            if (thirdSect >= 0) break;
        }
    }
    if (thirdSect < 0) return false;
    // The two-sect phase; a sect that has no member left to send is second at once.
    int s1 = -1, s2 = -1;
    for (int s = 0; s < 3; ++s)
        if (in[s]) (s1 < 0 ? s1 : s2) = s;
    int champion = -1, second = -1;
    // The lists are checked before each bout, so `bout` never reads past an end. The one extra
    // pass lets the last bout's outcome be seen.
    for (std::size_t bouts = 0; bouts <= total; ++bouts) {
        if (done(s1)) {
            second = s1;
            champion = s2;
        } else if (done(s2)) {
            second = s2;
            champion = s1;
        }
        if (champion >= 0 || bouts == total) break;
        const int winner = bout(s1, s2);
        const int loser = winner == s1 ? s2 : s1;
        ++ptr[loser];
        // Scores from the first phase count on: a member arriving with 16 retires after two more
        // wins.
        if (lists[winner][ptr[winner]].score > 18) ++ptr[winner];
        ++r;
    }
    if (champion < 0) {
        z.pk = text;
        z.round = r;
        return false;
    }
    text += std::string("比赛结束，") + SectName(champion) + "成为了本次帮派大乱斗的霸主";
    placed[0] = &lists[champion];
    placed[1] = &lists[second];
    placed[2] = &lists[thirdSect];
    // The name lists grow by one entry per decided match, and `num` rises with them. Counted from
    // -1 and empty lists, entry `num` is the latest champion, which `Champion` relies on.
    z.FirstStr.push_back(SectName(champion));
    z.SecondStr.push_back(SectName(second));
    z.ThirdStr.push_back(SectName(thirdSect));
    // The scores exist only in these copies; the sign-up lists in the record never receive them.
    z.first = *placed[0];
    z.second = *placed[1];
    z.third = *placed[2];
    z.pk = text;
    z.num += 1;
    z.round = r;
    return true;
}

// Leaves `first`, `second` and `third` in place, so rewards can be looked up until the next
// decided match overwrites them.
void StoreResult(core::ZhaTianBang& z) {
    z.alreadyReset = true;
    z.zha.numberlist.clear();
    z.yun.numberlist.clear();
    z.tang.numberlist.clear();
}

std::string TitleText(const core::ZhaTianBang& z) {
    return "第" + std::to_string(z.num + 1) + "届帮派大乱斗";
}

std::string NumberCountText(const core::ZhaTianBang& z) {
    if (z.zha.numberlist.empty() || z.yun.numberlist.empty() || z.tang.numberlist.empty())
        return {};
    // Each head begins with the unit of the number before it: "人" closes the total, "战力" the
    // previous sect's sum. The last "战力" is therefore added after the loop.
    static const char* kHeads[] = {"人\n炸天帮帮主<color=red>", "战力\n云岚宗宗主<color=red>",
                                   "战力\n唐门门主<color=red>"};
    const std::size_t all =
        z.zha.numberlist.size() + z.yun.numberlist.size() + z.tang.numberlist.size();
    std::string text = "已报名人数：" + std::to_string(all);
    for (int s = 0; s < 3; ++s) {
        const std::vector<core::SanGuoPerson>& list = Sect(z, s).numberlist;
        const core::SanGuoPerson* lead = &list.front();
        double sum = 0;
        for (const core::SanGuoPerson& p : list) {
            sum += p.ce;
            // Among equal powers the earliest sign-up stays leader.
            if (p.ce > lead->ce) lead = &p;
        }
        text += kHeads[s] + lead->nick + "</color>带领" + std::to_string(list.size()) + "人 共" +
                Num(sum);
    }
    return text + "战力";
}

std::string Last(const std::vector<std::string>& names) {
    return names.empty() ? std::string() : names.back();
}

std::string Champion(const core::ZhaTianBang& z) {
    if (z.num >= 0 && static_cast<std::size_t>(z.num) < z.FirstStr.size())
        return z.FirstStr[static_cast<std::size_t>(z.num)];
    return Last(z.FirstStr);
}

std::string SummaryText(const core::ZhaTianBang& z) {
    return "\n\n本次战斗共持续" + std::to_string(z.round) + "回合，最终由" + Last(z.FirstStr) +
           "成为了帮派霸主" + Mvp(z.first, z.FirstStr) + Mvp(z.second, z.SecondStr) +
           Mvp(z.third, z.ThirdStr);
}

// With `num` 0 and 唐门 as champion the key is "第1届唐门". The number keeps keys apart when the same
// sect wins again.
std::string RewardKey(const core::ZhaTianBang& z) {
    return "第" + std::to_string(z.num + 1) + "届" + Champion(z);
}

std::optional<Place> PlaceOf(const core::ZhaTianBang& z, const std::string& id) {
    const std::vector<core::SanGuoPerson>* lists[3] = {&z.first, &z.second, &z.third};
    for (int i = 0; i < 3; ++i)
        for (const core::SanGuoPerson& p : *lists[i])
            if (p.id == id) return Place{i + 1, p.score};
    return std::nullopt;
}

Reward RewardOf(int place, int32_t score, float level) {
    Reward out;
    // Every full 50 levels above 200 are worth 300: level 320 gives 120 / 50 = 2 steps, so 600.
    // First place turns that into 720, third into 480, and second keeps 600. Level 249 gives 0.
    int32_t b = (static_cast<int32_t>(std::trunc(level)) - 200) / 50 * 300;
    std::string ending = "</color></size> 奖励如下\n";
    int32_t s = score;
    if (place == 3) {
        b = static_cast<int32_t>(std::trunc(b * 0.8));
        ending = "</color></size> 奖励如下";
    } else if (place == 1) {
        s += 10;
        b = static_cast<int32_t>(std::trunc(b * 1.2));
        ending = "</color></size> 积分额外获得10，奖励如下";
    }
    out.head =
        "本次帮派大乱斗，你所在的帮派排名第 <size=50><color=red>" + std::to_string(place) + ending;
    // Tests the raw score and not `s`, so first place's ten extra points cannot cause a refusal:
    // 25 is paid as 35. A refused reward still has its head text, with both counts at 0.
    if (score > 30) {
        out.refused = true;
        return out;
    }
    out.dishes = b;
    out.gold = s;
    return out;
}

Bet SettleBet(int32_t stake, const std::string& betOn, const std::string& champion, float factor) {
    Bet out;
    // No bet counts as settled, with no text and nothing paid, whereas an amount outside the
    // stakes leaves `settles` false.
    if (stake == 0) {
        out.settles = true;
        return out;
    }
    if (!IsStake(stake)) return out;
    out.settles = true;
    // Filled for a lost bet too; `won` and `granted` tell the outcomes apart.
    out.payout = 2 * stake;
    // The champion's name only has to occur within `betOn`. The empty check is needed because an
    // empty string is found in every string and would turn each bet into a win.
    if (!champion.empty() && betOn.find(champion) != std::string::npos) {
        out.won = true;
        // A stake of 5000 with a factor of 1.5 has a payout of 10000 and grants 15000; the text
        // names the difference of 5000 as the bonus.
        out.granted = static_cast<int32_t>(std::trunc(factor * static_cast<float>(out.payout)));
        out.text = "\n恭喜你猜中了本次帮派大乱斗的霸主\n获得双倍竞猜奖励：" +
                   std::to_string(out.payout) + "灵石\n会员和爵位额外加成获得：" +
                   std::to_string(out.granted - out.payout) + "灵石";
    } else {
        out.text = "\n很遗憾你没有猜中本次的帮派大乱斗霸主\n<color=red>损失" +
                   std::to_string(stake) + "灵石</color>";
    }
    return out;
}

std::string RankText(const core::ZhaTianBang& z, bool matchDay, const std::string& ownId) {
    std::vector<core::SanGuoPerson> rows;
    if (matchDay) {
        rows = z.first;
        rows.insert(rows.end(), z.second.begin(), z.second.end());
        rows.insert(rows.end(), z.third.begin(), z.third.end());
        // The stable sort keeps equal scores in the order champion, second, third sect.
        std::stable_sort(rows.begin(), rows.end(),
                         [](const core::SanGuoPerson& a, const core::SanGuoPerson& b) {
                             return a.score > b.score;
                         });
        // The cut comes before the own row is looked for, so a role ranked 101st gets the "百名之外"
        // text. Sign-up lists are shown uncut.
        if (rows.size() > 100) rows.resize(100);
    } else {
        rows = z.zha.numberlist;
        rows.insert(rows.end(), z.yun.numberlist.begin(), z.yun.numberlist.end());
        rows.insert(rows.end(), z.tang.numberlist.begin(), z.tang.numberlist.end());
        std::stable_sort(
            rows.begin(), rows.end(),
            [](const core::SanGuoPerson& a, const core::SanGuoPerson& b) { return a.ce > b.ce; });
    }
    std::string all, own;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const bool mine = rows[k].id == ownId;
        all += Row(rows[k], k + 1, mine);
        if (mine && own.empty()) own = Row(rows[k], k + 1, true);
    }
    const std::string header = matchDay
                                   ? "<color=blue><size=45>本次帮派大乱斗比赛结果</size></color>"
                                   : "<color=blue><size=45>本次帮派大乱斗参赛名单</size></color>";
    if (!own.empty()) return header + own + "\n---" + all;
    return header + "\n<color=red>你本次没有参赛或者排名在百名之外</color>\n---" + all;
}

std::string PkText(const core::ZhaTianBang& z, const std::string& nick) {
    // An empty name would be found again and again without moving `at`, and the loop below would
    // not end.
    if (nick.empty()) return z.pk;
    const std::string marked = "<color=orange>我的回合</color>" + nick;
    std::string out;
    std::size_t at = 0;
    // Searches the stored text and not `out`, so the name inside an inserted mark is not matched
    // again.
    for (std::size_t hit = z.pk.find(nick); hit != std::string::npos; hit = z.pk.find(nick, at)) {
        out.append(z.pk, at, hit - at);
        out += marked;
        at = hit + nick.size();
    }
    out.append(z.pk, at, std::string::npos);
    return out;
}

std::string NewMethod3(const std::vector<core::SanGuoPerson>& list) {
    std::string out;
    for (std::size_t i = 0; i < list.size() && i < 3; ++i) {
        if (i > 0) out += "、";
        out += list[i].nick;
    }
    if (list.size() > 3) out += "、";
    return out;
}

std::string BetLabel(const std::string& gangstate, int32_t stake) {
    return "押注" + gangstate + std::to_string(stake) + "灵石";
}

// The promised sum is `SettleBet`'s payout before its factor, 10000 for a stake of 5000; the two
// must change together.
std::string BetQuestion(const std::string& gangstate, int32_t stake) {
    return "是否押注" + gangstate + std::to_string(stake) + " 灵石\n当" + gangstate +
           "获得帮派霸主后，你可获得" + std::to_string(2 * stake) +
           "灵石，失败则不会返还，会员和爵位加成可叠加。\n押注之后不能变更不能撤销";
}

}  // namespace guild::brawl
