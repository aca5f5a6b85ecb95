/*
 * Carries one faction war from sign-up to payout, with the FengYun record as the shared state.
 * SignFengYun2 takes the sums made by Totals and appends an entry to pb.player; Resolve turns that
 * list into a log, a winner and the top three, then empties it. From then on the log is both
 * display text and the record of who fought, since PayDaily and LogView look a player up in it by
 * nickname. The tags and separators that Resolve and Survivors write around a name must therefore
 * stay in step with StartsName and EndsName.
 */
#include "core/progression/faction_war.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "core/text/number_format.hpp"

namespace core::faction_war {

namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

// Casting a NaN or an out-of-range double to int32_t is undefined, so those cases are settled
// before the cast. NaN needs its own test because it fails both comparisons. In range the fraction
// is dropped: 2.9 gives 2 and -2.9 gives -2.
int32_t Saturated(double v) {
    if (std::isnan(v)) return 0;
    if (v >= static_cast<double>(kMax)) return kMax;
    if (v <= static_cast<double>(kMin)) return kMin;
    return static_cast<int32_t>(std::trunc(v));
}

// The sum is formed in double, where it cannot wrap, and Saturated then holds it at the 32-bit
// bounds.
int32_t Plus(int32_t a, int64_t b) { return Saturated(static_cast<double>(a) + b); }

// A fighter who enters after the first of a camp, with the camp's luck factor.
void Enter(FengYunPlayer& fighter, float factor) {
    // Power goes through single precision even at factor 1, so large values can shift: 16777217
    // enters as 16777216.
    const float product = static_cast<float>(fighter.ce) * factor;
    fighter.ce = Saturated(product);
}

// The level a sacrifice shows: the factor's hundredths above 0.99, in single precision.
int32_t LuckLevel(float factor) {
    // The first sacrifice raises the factor from 1 to 1.01, which gives 101 - 99, so the first
    // level shown is 2.
    const float scaled = factor * 100.0f;
    const float level = scaled - 99.0f;
    return Saturated(level);
}

// How many times over the winner's power passes the loser's, in whole times (0 when the
// loser has none).
int64_t Ratio(int32_t winner, int32_t loser) {
    if (loser == 0) return 0;
    // Widened before subtracting, since a negative loser could push the difference past 32 bits.
    // 300 against 100 gives 2, 200 gives 1 and 199 gives 0.
    return (static_cast<int64_t>(winner) - loser) / loser;
}

std::string Survivors(const std::vector<FengYunPlayer>& camp, std::size_t from) {
    std::string line = "\n";
    for (std::size_t i = from; i < camp.size(); ++i) {
        // The leading line break, this separator and the closing "：" are marks that StartsName and
        // EndsName accept, so each survivor can be found as a whole name.
        if (i > from) line += "、";
        line += camp[i].nick;
    }
    return line + "：这场战斗只是开始，我们还有更多的敌人需要对付。";
}

std::vector<FengYunPlayer> ByKills(std::vector<FengYunPlayer> list) {
    // The sort is stable, so fighters with equal kills keep the order they came in; Resolve relies
    // on this to rank the camps on a tie.
    std::stable_sort(list.begin(), list.end(), [](const FengYunPlayer& x, const FengYunPlayer& y) {
        return x.kill > y.kill;
    });
    return list;
}

// A place of the top three the war left empty.
FengYunPlayer Blank() {
    FengYunPlayer p;
    p.id = 0;
    return p;
}

bool StartsName(std::string_view line, std::size_t at) {
    if (at == 0) return true;
    const std::string_view before = line.substr(0, at);
    return before.ends_with(">") || before.ends_with("\n") || before.ends_with("、");
}

bool EndsName(std::string_view line, std::size_t end) {
    const std::string_view after = line.substr(end);
    return after.empty() || after.starts_with("<") || after.starts_with("、") ||
           after.starts_with("：");
}

}  // namespace

const char* CampName(int32_t camp) { return camp == 1 ? "云岚宗" : "炸天帮"; }

std::string DayMark(unsigned dayOfMonth) { return "-" + std::to_string(dayOfMonth) + "-"; }

int32_t SignUpCe(double ce2) { return Saturated(ce2); }

std::string ConvertNum2(float num) { return MyriadText(num, 1e4f, 2); }

CampTotals Totals(const FengYun& pb, int32_t mid) {
    CampTotals t;
    for (const FengYunPlayer& p : pb.player) {
        if (p.sign == 2) t.zhatianCE += p.ce;
        if (p.sign == 1) t.yunlanCE += p.ce;
        // This pointer leads into pb.player, so it is valid only until that list grows or is
        // emptied, as SignFengYun2 and Resolve do. An entry of camp 0 adds to neither sum but can
        // still be found here.
        if (p.id == mid) t.mine = &p;
    }
    return t;
}

int32_t ChooseCamp(int64_t zhatianCE, int64_t yunlanCE,
                   const std::function<int32_t()>& randomCamp) {
    // 32-bit float divisions: x / 0 with x > 0 is infinite, 0 / 0 is NaN and never
    // reaches the threshold.
    if (zhatianCE < yunlanCE) {
        // The lead is measured against the weaker camp: 100 against 120 gives 20 / 100 = 0.2 and
        // sends the newcomer to camp 2, while 900 against 1000 gives about 0.11 and is left to
        // randomCamp.
        const float q = static_cast<float>(yunlanCE - zhatianCE) / static_cast<float>(zhatianCE);
        return q >= 0.2f ? 2 : randomCamp();
    }
    const float q = static_cast<float>(zhatianCE - yunlanCE) / static_cast<float>(yunlanCE);
    return q >= 0.2f ? 1 : randomCamp();
}

FengYunPlayer Entrant(const Player& role, int32_t roleId, int32_t areaId) {
    FengYunPlayer p;
    p.lv = Saturated(role.level);
    p.id = roleId;
    p.ce = SignUpCe(role.ce2);
    p.nick = role.nickName;
    p.kill = 0;
    p.server = Plus(areaId, -20000);
    p.sign = 0;
    p.icon = std::to_string(role.iconpath);
    return p;
}

void SignFengYun2(FengYun& pb, FengYunPlayer entry, int32_t mid, int64_t zhatianCE,
                  int64_t yunlanCE, int32_t& signsign, const std::function<int32_t()>& randomCamp) {
    // The sums come from the caller and must be taken before the newcomer is appended, or its own
    // power would count in the choice.
    signsign = ChooseCamp(zhatianCE, yunlanCE, randomCamp);
    entry.id = mid;
    entry.sign = signsign;
    pb.player.push_back(std::move(entry));
}

void Resolve(FengYun& pb) {
    pb.reset = true;
    // Counts every entry, including those of no camp, and is kept because upCount needs it after
    // the fighting.
    const std::size_t n = pb.player.size();
    if (n == 0) return;  // nobody to fight: the last war's log stands
    // The fight works on copies: power and kills change in a and b, while pb.player stays as
    // signed up until it is cleared.
    std::vector<FengYunPlayer> a, b;
    for (const FengYunPlayer& p : pb.player) {
        if (p.sign == 1) a.push_back(p);
        if (p.sign == 2) b.push_back(p);
    }
    pb.log.clear();
    if (a.empty() && b.empty()) {
        // Only entries of no camp: nobody fights.
    } else if (a.empty() || b.empty()) {
        // An uncontested war: the camp that came wins it whole.
        pb.win = a.empty() ? 2 : 1;
        pb.log.push_back(std::string("\n") + CampName(pb.win) + "取得了最后的胜利");
        pb.log.push_back(Survivors(a.empty() ? b : a, 0));
    } else {
        // The two camps, each with its fighters, the one now fighting and its luck factor.
        struct Side {
            int32_t camp;
            const char* colour;
            std::vector<FengYunPlayer>& fighters;
            std::size_t at = 0;
            float luck = 1;
        };
        Side one{1, "#0B99B4", a};
        Side two{2, "orange", b};
        std::size_t counter = 0;
        // Each round knocks out exactly one fighter and the winner stays on, so camps of 2 and 3
        // are decided in at most 4 rounds.
        for (;;) {
            ++counter;
            // Equal power goes to camp 1.
            const bool oneWins = one.fighters[one.at].ce >= two.fighters[two.at].ce;
            Side& won = oneWins ? one : two;
            Side& lost = oneWins ? two : one;
            FengYunPlayer& w = won.fighters[won.at];
            FengYunPlayer& l = lost.fighters[lost.at];
            std::string line = "\n" + std::to_string(counter) + "." + CampName(lost.camp) +
                               "的 <color=" + lost.colour + ">" + l.nick + "</color> ";
            const int64_t ratio = Ratio(w.ce, l.ce);
            if (ratio >= 2) {
                // The factor belongs to the camp and keeps growing, but it is applied once to each
                // later fighter on entry. After one sacrifice the next fighter with 1000 enters
                // with 1010.
                lost.luck += 0.01f;
                line += "在被 <color=black>" + w.nick +
                        "</color> 击败时献祭了自己的全部，触发本帮<color=#B5000B>血色气运</"
                        "color>Lv." +
                        std::to_string(LuckLevel(lost.luck));
            } else if (ratio == 1) {
                // A ratio of 1 means the winner has at least twice the loser's power, so something
                // is always left: 250 against 100 goes on with 150.
                w.ce -= l.ce;
                line += "自知不敌对手，使出<color=green>舍命一击</color>对<color=" +
                        std::string(won.colour) + ">" + w.nick + "</color>造成" +
                        ConvertNum2(static_cast<float>(l.ce)) + "伤害";
            } else {
                // Reached when the winner has less than twice the loser's power, and also when the
                // loser's power is 0 or negative. The winner keeps its full power.
                line += "被 <color=red>" + w.nick + "</color> 秒杀";
            }
            pb.log.push_back(std::move(line));
            w.kill = Plus(w.kill, 1);
            if (++lost.at == lost.fighters.size()) {
                pb.win = won.camp;
                // The winner line and the survivors line must stay the last two of the log, in
                // this order, because LogView takes the second to last for its title.
                pb.log.push_back(std::string("\n") + CampName(won.camp) + "取得了最后的胜利");
                // Starts at the fighter still standing. Those before it were named in the rounds
                // they lost, so everyone who fought with a non-empty nickname appears in the log
                // and can be paid.
                pb.log.push_back(Survivors(won.fighters, won.at));
                break;
            }
            // Only the newcomer is scaled; the winner keeps the power it has left, so a factor is
            // never applied twice.
            Enter(lost.fighters[lost.at], lost.luck);
            if (counter >= n) break;
        }
    }
    // An empty log here means that no camp had fighters, so there is no result to record.
    if (!pb.log.empty()) pb.logWin.push_back(pb.win);
    // The top three: camp 2's best four ahead of camp 1's on equal kills.
    std::vector<FengYunPlayer> best = ByKills(b);
    // Four from each camp are enough to fill three places. With kills 3 and 1 in camp 2 and 3 and
    // 2 in camp 1, the places go to camp 2's 3, camp 1's 3 and camp 1's 2.
    if (best.size() > 4) best.resize(4);
    std::vector<FengYunPlayer> bestA = ByKills(a);
    if (bestA.size() > 4) bestA.resize(4);
    best.insert(best.end(), bestA.begin(), bestA.end());
    best = ByKills(std::move(best));
    pb.first = best.size() > 0 ? best[0] : Blank();
    pb.second = best.size() > 1 ? best[1] : Blank();
    pb.third = best.size() > 2 ? best[2] : Blank();
    pb.upCount = static_cast<int32_t>(std::min<std::size_t>(n, static_cast<std::size_t>(kMax)));
    // With the list empty, a second call returns early and leaves the log and the winner
    // untouched.
    pb.player.clear();
}

bool HasWholeName(std::string_view line, std::string_view nick) {
    // An empty nick would be found at every position, so it is refused first.
    if (nick.empty()) return false;
    // One failed hit does not end the search: for "Li" in "\nLiu、Li：" the first hit runs on into
    // "u" and the second one counts.
    for (std::size_t at = line.find(nick); at != std::string_view::npos;
         at = line.find(nick, at + 1))
        if (StartsName(line, at) && EndsName(line, at + nick.size())) return true;
    return false;
}

bool TookPart(const FengYun& pb, std::string_view nick) {
    return std::any_of(pb.log.begin(), pb.log.end(),
                       [&](const std::string& line) { return HasWholeName(line, nick); });
}

std::optional<std::string> PayDaily(const FengYun& pb, Player& role, int32_t mid,
                                    const std::string& dayMark) {
    FengYunLocalPlayer& ff = role.log.ff;
    // Both checks come before any change, so a refused call leaves the role as it was.
    if (!TookPart(pb, role.nickName) || ff.getReward == dayMark) return std::nullopt;
    const std::string camp = CampName(ff.sign);
    std::string text;
    // The camp is read from the role's own state, because Resolve has already emptied the sign-up
    // list.
    if (ff.sign == pb.win) {
        text =
            "本次风云争霸中你所在的【" + camp + "】获得最终<color=red>胜利</color>，获得500荣誉值";
        ff.list.push_back(1);
        ff.score = Plus(ff.score, 500);
        role.rongyu = Plus(role.rongyu, 500);
    } else {
        text =
            "本次风云争霸中你所在的【" + camp + "】未取得<color=blue>胜利</color>，获得300荣誉值";
        ff.list.push_back(0);
        ff.score = Plus(ff.score, 300);
        role.rongyu = Plus(role.rongyu, 300);
    }
    ff.getReward = dayMark;
    for (const FengYunPlayer* top : {&pb.first, &pb.second, &pb.third}) {
        // A blank place has id 0 and so matches no player with another id. The break below limits
        // the bonus to one place, making 800 in all for a winner and 600 for a loser.
        if (top->id != mid) continue;
        role.rongyu = Plus(role.rongyu, 300);
        ff.mvp = Plus(ff.mvp, 1);
        ff.score = Plus(ff.score, 300);
        text += "\n恭喜你获得本次风云争霸的MVP，共击杀" + std::to_string(top->kill) +
                "，额外获得300荣誉值";
        break;
    }
    return text;
}

View RankView(const FengYun& pb, int32_t mid) {
    std::vector<const FengYunPlayer*> order;
    for (const FengYunPlayer& p : pb.player) order.push_back(&p);
    // Pointers are sorted instead of entries, so pb keeps its sign-up order, and equal power ranks
    // the earlier sign-up first.
    std::stable_sort(order.begin(), order.end(),
                     [](const FengYunPlayer* x, const FengYunPlayer* y) { return x->ce > y->ce; });
    View v;
    int32_t rank = 9999;
    for (std::size_t i = 0; i < order.size(); ++i) {
        const FengYunPlayer& p = *order[i];
        const std::string place = std::to_string(i + 1);
        v.list += "\n第" + place + "名 <color=red>" + std::to_string(p.server) + "区 </color>Lv." +
                  std::to_string(p.lv) + " <color=purple>" + p.nick + "</color><color=red>" +
                  ConvertNum2(static_cast<float>(p.ce)) + "</color>" +
                  (p.sign == 1 ? "<color=green>[云岚宗]</color>" : "[炸天帮]");
        if (p.id == mid) rank = static_cast<int32_t>(i + 1);
    }
    v.title = "第 " + std::to_string(pb.lv) + " 届<color=red>风云争霸</color>已有 " +
              std::to_string(pb.player.size()) + " 名玩家报名";
    v.footer = "当前战力排行第<color=red> " + std::to_string(rank) + " </color>名";
    return v;
}

std::optional<View> LogView(const FengYun& pb, std::string_view nick) {
    if (pb.log.size() <= 1 && pb.lv <= 1) return std::nullopt;
    View v;
    std::size_t place = 0;
    for (std::size_t i = 0; i < pb.log.size(); ++i) {
        const std::string& line = pb.log[i];
        if (HasWholeName(line, nick)) {
            v.list += "<color=red>" + line + "</color>";
            // Overwritten at each match, so the footer shows the last line that names the player,
            // counted from 1, or 0 when none does.
            place = i + 1;
        } else {
            v.list += line;
        }
    }
    v.title = "第 " + std::to_string(pb.lv) + " 届<color=red>风云争霸</color>共有 " +
              std::to_string(pb.upCount) + " 名玩家参与战斗";
    // The line naming the winning camp; a log of one line has none.
    if (pb.log.size() >= 2) v.title += pb.log[pb.log.size() - 2];
    v.footer = "本次战斗出手顺序为第<color=red>" + std::to_string(place) + "</color>位";
    return v;
}

std::string AlreadyMemberText(int32_t camp) {
    return std::string("你已是") + (camp == 1 ? " 云岚宗 " : " 炸天帮 ") + "的一员";
}

std::string SignedUpText(int32_t camp) {
    return std::string("报名成功，你已成功加入") + (camp == 1 ? " 云岚宗 " : " 炸天帮 ");
}

}  // namespace core::faction_war
