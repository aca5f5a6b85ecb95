// The one grant and spend path of a bag's item stacks, over any stack record matched by
// its `id`: the main bag's stacks and the partner bag's run the same steps, and only what a
// bag's rules say differs (the amounts' arithmetic, what a grant or spend also counts, what
// the player is told, the bag's own limits).
//
// The steps: the first stack of the item's id is looked up. Without one, a spend is
// refused and a grant makes a new stack (the rules decide how, and may refuse it). With
// one, the rules may first divert the change (a limit of that bag) and settle it; else a
// grant adds to the stack, and a spend the stack does not cover is refused with nothing
// taken. A stack the change leaves empty (by the bag's rule) goes from the list.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace items {

// What the rules of one bag give the ledger, for one change of one item:
//   bool MissingSpend()                   a spend of an item the bag holds none of: tells
//                                         the refusal, answers false
//   bool NewStack(std::vector<Stack>&)    a grant of an item the bag holds none of
//   std::optional<bool> Divert(std::vector<Stack>&, std::size_t index)
//                                         a change the bag settles its own way (a limit);
//                                         none to go on
//   bool Grant(Stack&)                    adds to the stack
//   bool Take(Stack&)                     takes from the stack; false, with the stack as it
//                                         was and the refusal told, when it does not cover it
//   bool Emptied(const Stack&)            whether the stack is to leave the list after the
//                                         grant or spend
//   void Removed()                        after an emptied stack left the list
template <class Stack, class Rules>
bool AddToStacks(std::vector<Stack>& stacks, std::string_view id, bool add, Rules& rules) {
    std::size_t index = 0;
    while (index < stacks.size() && stacks[index].id != id) ++index;
    if (index == stacks.size()) return add ? rules.NewStack(stacks) : rules.MissingSpend();
    if (std::optional<bool> settled = rules.Divert(stacks, index)) return *settled;
    if (!(add ? rules.Grant(stacks[index]) : rules.Take(stacks[index]))) return false;
    if (rules.Emptied(stacks[index])) {
        stacks.erase(stacks.begin() + static_cast<std::ptrdiff_t>(index));
        rules.Removed();
    }
    return true;
}

}  // namespace items
