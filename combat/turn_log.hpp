// The turn-log core shared by every turn-based fight of the game. A fight is computed
// whole, in one call, into two parallel lists that are read afterwards:
//   log       one text per line to be shown;
//   logvalue  the hit points of the side that was just attacked, one per attack.
// The rules every engine keeps (and this core enforces):
//   - line 0 announces the fight and carries no value;
//   - the role attacks first, then the two sides take turns; every attack adds exactly
//     one line and then exactly one value, so line 2k-1 is the role's k-th attack and
//     carries the monster's hit points, line 2k the monster's k-th attack carrying the
//     role's, and line i (i >= 1) belongs to value i-1;
//   - the fight ends as soon as an attack leaves its defender down, or when the round
//     counter passes the round limit (a loss);
//   - closing lines come after the last value and carry none.
// A fight mode plugs in its own rules (who hits how hard, what the lines say, when a
// side is down) and its own number type (the stage fight counts in 32-bit floats, other
// modes in doubles). Every fight is bounded: whatever limit a mode asks for, no fight
// runs past kHardRoundLimit rounds.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace combat {

// No mode needs more than a few hundred rounds; this bounds a fight whose rules would
// never let either side fall (zero damage on both sides, endless revives).
inline constexpr int kHardRoundLimit = 10000;

// A broken rule set is a programming fault: stop the same way in every build.
[[noreturn]] inline void ContractFailure(const char* what) {
    std::fprintf(stderr, "turn log: %s\n", what);
    std::abort();
}

template <class Number>
struct Log {
    using value_type = Number;
    std::vector<std::string> log;
    std::vector<Number> logvalue;

    // The lines' buffers serve the next fight's lines, and the lists keep their room.
    // Each line's buffer goes back to the place it was handed out from; a line past
    // every place adds one, so the buffers are as many as the longest fight so far had
    // lines, and one line's buffer mostly serves the same line of every fight.
    void Clear() {
        for (std::size_t i = 0; i < log.size(); ++i) {
            if (i < next_) {
                spare_[i] = std::move(log[i]);
            } else if (i >= spare_.size()) {
                spare_.push_back(std::move(log[i]));
            }
        }
        next_ = 0;
        log.clear();
        logvalue.clear();
    }
    // Takes the buffers of lines handed out earlier (a shown log being replaced) for the
    // next lines, in their order, so a line of a kind mostly gets the room of a line of
    // the same kind; the buffers kept before are let go.
    void Keep(std::vector<std::string>&& lines) {
        spare_ = std::move(lines);
        next_ = 0;
    }
    // A text to build the next line in: an earlier line's, still holding that line's
    // bytes to be written over, when one is left, else an empty one.
    std::string NewText() {
        if (next_ >= spare_.size()) return {};
        return std::move(spare_[next_++]);
    }
    // The text of the next line, already at the end of the list: an earlier line's
    // buffer, still holding that line's bytes to be written over, when one is left. The
    // line is then ended by Announced, Blown or Closed, before any other line is added.
    [[gnu::always_inline]] std::string& NextLine() {
        if (next_ < spare_.size()) {
            log.push_back(std::move(spare_[next_++]));
        } else {
            log.emplace_back();
        }
        return log.back();
    }
    void Announced() {
        if (log.size() != 1) ContractFailure("the announcement must be the first line");
    }
    [[gnu::always_inline]] void Blown(Number defenderHp) {
        if (log.size() != logvalue.size() + 2)
            ContractFailure("an attack line must follow a valued line");
        logvalue.push_back(defenderHp);
    }
    void Closed() {
        if (log.size() < 2) ContractFailure("a closing line needs the announcement first");
    }
    // Line 0.
    void Announce(std::string line) {
        if (!log.empty()) ContractFailure("the announcement must be the first line");
        log.push_back(std::move(line));
    }
    // One attack: its line, then the defender's hit points after it.
    void Blow(std::string line, Number defenderHp) {
        if (log.size() != logvalue.size() + 1)
            ContractFailure("an attack line must follow a valued line");
        log.push_back(std::move(line));
        logvalue.push_back(defenderHp);
    }
    // A line after the last attack; it carries no value.
    void Close(std::string line) {
        if (log.empty()) ContractFailure("a closing line needs the announcement first");
        log.push_back(std::move(line));
    }
    // The value shown before line i (i >= 1), when there is one.
    const Number* ValueBefore(std::size_t i) const {
        return i >= 1 && logvalue.size() >= i ? &logvalue[i - 1] : nullptr;
    }

private:
    std::vector<std::string> spare_;
    std::size_t next_ = 0;  // spare_ from here on is still to be handed out
};

// What an attack did to its defender.
enum class Blow { Continue, Down };

enum class Outcome { Won, Lost, TimedOut };

struct Result {
    Outcome outcome = Outcome::Lost;
    // The round counter at the end: the round of the deciding blow, or the limit + 1
    // after a time-out (the counter has passed the limit).
    int roundNum = 1;
    bool won() const { return outcome == Outcome::Won; }
};

// Runs the rounds of a fight whose announcement is already logged. `Rules` provides
//   Blow RoleAttack(int round, Log<Number>&)     adds exactly one Blow
//   Blow MonsterAttack(int round, Log<Number>&)  adds exactly one Blow
// Round 1 is always fought; after each monster attack the counter moves on and the
// fight stops once it passes `roundLimit` (never more than kHardRoundLimit).
template <class Rules, class Number>
Result Run(Rules& rules, Log<Number>& log, int roundLimit) {
    if (log.log.size() != 1 || !log.logvalue.empty())
        ContractFailure("a fight starts after its announcement");
    const int limit = std::clamp(roundLimit, 1, kHardRoundLimit);
    for (int round = 1;; ++round) {
        std::size_t before = log.logvalue.size();
        Blow b = rules.RoleAttack(round, log);
        if (log.logvalue.size() != before + 1 || log.log.size() != log.logvalue.size() + 1)
            ContractFailure("the role's attack must add one line and one value");
        if (b == Blow::Down) return {Outcome::Won, round};
        before = log.logvalue.size();
        b = rules.MonsterAttack(round, log);
        if (log.logvalue.size() != before + 1 || log.log.size() != log.logvalue.size() + 1)
            ContractFailure("the monster's attack must add one line and one value");
        if (b == Blow::Down) return {Outcome::Lost, round};
        if (round + 1 > limit) return {Outcome::TimedOut, round + 1};
    }
}

}  // namespace combat
