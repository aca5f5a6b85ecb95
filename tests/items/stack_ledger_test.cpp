// The shared grant and spend path over a plain stack record, with rules that record
// which of their steps ran: the steps are the same for every bag.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "items/stack_ledger.hpp"

namespace {

// Runs items::AddToStacks over bare id-and-count records, with a rule object in place of a real
// bag's rules. Apart from the emptiness check, its callbacks append a word to a log, so one table
// of cases can compare the result, the order of steps and the counts left behind. Stacks and rules
// are rebuilt for each case, so no case sees another's changes.
struct Stack {
    std::string id;
    int count = 0;
};

struct Rules {
    int count = 0;
    // Empty lets the change go on to Grant or Take. A held value settles it: in the last case
    // false is returned and no grant is logged.
    std::optional<bool> divert;  // what Divert answers
    std::vector<std::string> steps;

    bool MissingSpend() {
        steps.push_back("missing");
        return false;
    }
    bool NewStack(std::vector<Stack>& stacks) {
        steps.push_back("new");
        stacks.push_back({"n", count});
        return true;
    }
    std::optional<bool> Divert(std::vector<Stack>&, std::size_t) {
        steps.push_back("divert");
        return divert;
    }
    bool Grant(Stack& s) {
        steps.push_back("grant");
        s.count += count;
        return true;
    }
    bool Take(Stack& s) {
        steps.push_back("take");
        // Refuses before subtracting, so a spend of 6 from 5 leaves 5. The step is already logged
        // by then, hence "take" without "removed" in that case.
        if (count > s.count) return false;
        s.count -= count;
        return true;
    }
    // Leaves no log entry, so the expected steps say nothing about when it is asked.
    bool Emptied(const Stack& s) const { return s.count <= 0; }
    void Removed() { steps.push_back("removed"); }
};

TEST(StackLedger, EachChangeRunsItsSteps) {
    struct Case {
        const char* name;
        std::string id;
        bool add;
        int count;
        std::optional<bool> divert;
        bool result;
        std::vector<std::string> steps;
        std::vector<int> counts;  // the stacks' counts afterwards
    };
    // The bag holds "a" 5 (twice: the first receives every change) and "b" 2.
    const std::vector<Case> cases = {
        {"grant into a stack", "a", true, 3, {}, true, {"divert", "grant"}, {8, 1, 2}},
        {"grant of a new item", "z", true, 4, {}, true, {"new"}, {5, 1, 2, 4}},
        {"spend covered", "a", false, 2, {}, true, {"divert", "take"}, {3, 1, 2}},
        {"spend of the whole stack",
         "b",
         false,
         2,
         {},
         true,
         {"divert", "take", "removed"},
         {5, 1}},
        {"spend not covered", "a", false, 6, {}, false, {"divert", "take"}, {5, 1, 2}},
        {"spend of what is not held", "z", false, 1, {}, false, {"missing"}, {5, 1, 2}},
        {"a grant the rules settle", "a", true, 3, false, false, {"divert"}, {5, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Stack> stacks = {{"a", 5}, {"a", 1}, {"b", 2}};
        Rules rules{c.count, c.divert, {}};
        EXPECT_EQ(items::AddToStacks(stacks, c.id, c.add, rules), c.result);
        EXPECT_EQ(rules.steps, c.steps);
        std::vector<int> counts;
        for (const Stack& s : stacks) counts.push_back(s.count);
        EXPECT_EQ(counts, c.counts);
    }
}

}  // namespace
