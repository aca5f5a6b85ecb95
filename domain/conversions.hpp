// The forge page's five conversions on the live role and bag, each asking in the main
// dialog first: the weekly recycling of nine materials into ingots (`Clear`), ingot
// vouchers into ice gallstones (`Clear2`), food into stones (`Clear3`, then `C3`), star
// stones into ice gallstones (`Clear4`) and the 5:1 rebalancing of star stones and ice
// gallstones (`Clear5`, then `NewMethod3`). The rules are in domain/conversion_rules.hpp.
#pragma once

namespace domain {

void Clear();
void Clear2();
void Clear3();
void Clear4();
void Clear5();
// The rebalancing without a dialog; the Other panel's one-key blessing runs it too.
void NewMethod3();
// The food conversion without a dialog; the cornucopia runs it too.
void C3();

}  // namespace domain
